/*
 * Covers three sets of small helpers: centring one window on another, copying a colour with its
 * model intact, and rendering a named image for a screen's scale. Each is called with plain values
 * and judged by its result or by the window it moved.
 */
#include "shell/kit/DQWindowAdditions.h"

#include "platform/ui/DQNamedImages.h"
#include "shell/kit/DQColorAdditions.h"
#include "shell/kit/DQImageAdditions.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(DQWindowAdditions, centresOnTheOtherWindowKeepingItsSize)
{
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    QWidget other;
    other.setGeometry(100, 100, 800, 600);
    DQWindowAdditions::centerRelativeToWindow(&window, &other);
    // The other window's centre is (500, 400); taking off half of 400 x 300 gives (300, 250).
    EXPECT_EQ(window.frameGeometry(), QRect(300, 250, 400, 300));

    // A larger window goes up and to the left of the other one.
    other.setGeometry(500, 400, 200, 100);
    DQWindowAdditions::centerRelativeToWindow(&window, &other);
    EXPECT_EQ(window.frameGeometry(), QRect(400, 300, 400, 300));
    // Without another window the position is left as it was.
    DQWindowAdditions::centerRelativeToWindow(&window, nullptr);
    EXPECT_EQ(window.pos(), QPoint(400, 300));
}

TEST(DQColorAdditions, aCopyKeepsTheModelAndTheComponents)
{
    const QColor colours[] = {QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f), QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f, 1),
                              QColor::fromHsvF(0.5f, 0.5f, 0.5f, 0.25f)};
    for (const QColor &colour : colours) {
        const QColor copy = DQColorAdditions::getCGColorRef(colour);
        EXPECT_EQ(copy.spec(), colour.spec());
        EXPECT_EQ(DQColorAdditions::components(copy), DQColorAdditions::components(colour));
    }
    // RGB gives three components plus alpha, CMYK four plus alpha, with alpha last.
    EXPECT_EQ(DQColorAdditions::components(colours[0]).size(), 4);
    EXPECT_EQ(DQColorAdditions::components(colours[1]).size(), 5);
    EXPECT_FLOAT_EQ(DQColorAdditions::components(colours[0])[3], 0.8f);
    // An invalid colour comes back as transparent, not as another invalid one.
    EXPECT_EQ(DQColorAdditions::getCGColorRef(QColor()), QColor(Qt::transparent));
}

TEST(DQImageAdditions, layerContentsAreRenderedAtTheBackingScale)
{
    const QString dot = QStringLiteral("LimeDot");
    const QPixmap retina = DQImageAdditions::contentsForLayerWithWindowBackingScaleFactor(dot, QSize(10, 10), 2);
    EXPECT_EQ(retina.devicePixelRatio(), 2);
    // The size asked for is logical: 10 x 10 at scale 2 needs 20 x 20 device pixels.
    EXPECT_EQ(retina.size(), QSize(20, 20));
    EXPECT_EQ(DQImageAdditions::contentsForLayerWithWindowBackingScaleFactor(dot, QSize(10, 10), 1).size(),
              QSize(10, 10));
    EXPECT_TRUE(DQImageAdditions::contentsForLayerWithWindowBackingScaleFactor(QString(), QSize(10, 10), 2).isNull());
}

} // namespace
