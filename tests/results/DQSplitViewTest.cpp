#include "results/DQSplitView.h"

#include "DQSplitTestSupport.h"
#include "platform/ui/DQNamedImages.h"
#include "shell/kit/KitTestSupport.h"

#include <QPalette>

#include <gtest/gtest.h>

using kittest::sample;

namespace {

QWidget *whitePane()
{
    auto *pane = new QWidget;
    pane->setAutoFillBackground(true);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pane->setPalette(palette);
    return pane;
}

// The preview above, the files below, 300 wide, the divider's top at 120.
struct FilesSplit
{
    FilesSplit()
    {
        view.addWidget(whitePane());
        view.addWidget(whitePane());
        view.resize(300, 120 + view.dividerThickness() + 100);
        view.setSizes({120, 100});
    }
    int dividerTop() const { return view.handle(1)->y(); }

    DQSplitView view;
};

int grey(const QColor &colour)
{
    return qGray(colour.rgb());
}

TEST(DQSplitView, theDividerIsTheGripImagesHeightPlusFourThick)
{
    FilesSplit split;
    EXPECT_EQ(split.view.orientation(), Qt::Vertical);
    const int gripHeight = DQNamedImages::naturalSize(QStringLiteral("SplitViewDividerImage")).height();
    EXPECT_EQ(gripHeight, 6);
    EXPECT_EQ(split.view.dividerThickness(), 10);
    split.view.show();
    EXPECT_EQ(split.view.handle(1)->height(), 10);
    EXPECT_EQ(split.view.widget(1)->y(), split.view.widget(0)->height() + 10);
}

TEST(DQSplitView, drawsItsDividerOverTheNoiseLaidFromItsOrigin)
{
    FilesSplit split;
    split.view.show();
    const QImage drawn = kittest::snapshot(&split.view, QStringLiteral("DQSplitView"));
    kittest::snapshot(&split.view, QStringLiteral("DQSplitView"), 2);
    const int top = split.dividerTop();
    ASSERT_EQ(top, 120);

    // Away from the grip and the shadows the divider is the noise tile, in phase with the view's
    // own corner, so it runs on into a pane that lays the same tile from the same corner.
    const QImage tile = split.view.patternColor().texture().toImage();
    ASSERT_FALSE(tile.isNull());
    for (const QPoint at : {QPoint(100, top + 3), QPoint(250, top + 1), QPoint(70, top + 5)})
        EXPECT_EQ(drawn.pixelColor(at), tile.pixelColor(at.x() % tile.width(), at.y() % tile.height()))
            << at.x() << "," << at.y();

    // The grip, 20 wide, centred, at the top: its first groove is darker than the noise.
    const int gripLeft = (300 - 20) / 2;
    EXPECT_LT(grey(sample(drawn, gripLeft + 10, top + 1)), 180);
    EXPECT_GT(grey(sample(drawn, gripLeft - 2, top + 1)), 210);

    // The preview's left shadow runs on through the divider at x 1 to 5, darkest at its start.
    EXPECT_LT(grey(sample(drawn, 1, top + 3)), grey(sample(drawn, 4, top + 3)));
    EXPECT_LT(grey(sample(drawn, 1, top + 3)), 200);
    // The shadow across the divider starts 7 points down; the pane below it stays white.
    EXPECT_LT(grey(sample(drawn, 100, top + 7)), grey(tile.pixelColor(100 % tile.width(), (top + 7) % tile.height())));
    EXPECT_EQ(sample(drawn, 100, top + 10), QColor(Qt::white));
    EXPECT_EQ(sample(drawn, 100, top - 1), QColor(Qt::white));
}

} // namespace
