#include "shell/kit/DQScroller.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A red backdrop with a scroll bar over its right edge.
struct Backdrop
{
    explicit Backdrop(QScrollBar *bar)
    {
        window.resize(60, 200);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::red);
        window.setPalette(palette);
        bar->setParent(&window);
        bar->setGeometry(40, 0, 16, 200);
        bar->setRange(0, 100);
        bar->setPageStep(10);
        window.show();
    }
    QWidget window;
};

TEST(DQScroller, drawsItsKnobOverATransparentTrack)
{
    auto *scroller = new DQScroller(Qt::Vertical);
    Backdrop backdrop(scroller);
    const QImage image = kittest::snapshot(&backdrop.window, QStringLiteral("DQScroller"), 1);
    kittest::snapshot(&backdrop.window, QStringLiteral("DQScroller"), 2);
    // Far below the knob the backdrop shows through.
    EXPECT_EQ(image.pixelColor(48, 180), QColor(Qt::red));
    // The knob itself is drawn near the top, below the room the style keeps for an arrow.
    EXPECT_NE(image.pixelColor(48, 25), QColor(Qt::red));

    // A plain scroll bar paints its track there.
    auto *plain = new QScrollBar(Qt::Vertical);
    Backdrop plainBackdrop(plain);
    EXPECT_NE(kittest::render(&plainBackdrop.window, 1).pixelColor(48, 180), QColor(Qt::red));
}

TEST(DQScroller, withNothingToScrollItDrawsNothing)
{
    auto *scroller = new DQScroller(Qt::Vertical);
    Backdrop backdrop(scroller);
    scroller->setRange(0, 0);
    const QImage image = kittest::snapshot(&backdrop.window, QStringLiteral("DQScroller-empty"), 1);
    for (const int y : {2, 10, 100, 198})
        EXPECT_EQ(image.pixelColor(48, y), QColor(Qt::red)) << y;
}

} // namespace
