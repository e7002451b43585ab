#include "scan-window/TLTitlebarView.h"

#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQWindowButton.h"
#include "support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage render(QWidget &widget, qreal ratio)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Without the window background a top-level widget would get: only what the view draws.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(TitlebarView, theClippingPathRoundsOnlyTheTopCorners)
{
    const QRectF rect(0, 0, 200, 55);
    const QPainterPath path = TLTitlebarView::clippingPathWithRect(rect, 4.0);
    EXPECT_EQ(path.boundingRect(), rect);
    // The very top corners are cut off; just inside the arcs and at the square bottom they are in.
    EXPECT_FALSE(path.contains(QPointF(0.3, 0.3)));
    EXPECT_FALSE(path.contains(QPointF(199.7, 0.3)));
    EXPECT_TRUE(path.contains(QPointF(2.5, 2.5)));
    EXPECT_TRUE(path.contains(QPointF(197.5, 2.5)));
    EXPECT_TRUE(path.contains(QPointF(0.3, 54.7)));
    EXPECT_TRUE(path.contains(QPointF(199.7, 54.7)));
    EXPECT_TRUE(path.contains(QPointF(100, 0.3)));
}

TEST(TitlebarView, theLightsSlideInAndOutAndForgetAnyHover)
{
    TLTitlebarView bar;
    bar.resize(400, 55);
    BRTrafficLightsView *lights = bar.trafficLightsView();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(bar.trafficLightsFrame(true), QRect(12, 55 - 19 - 14, 54, 14));
    EXPECT_EQ(bar.trafficLightsFrame(false), QRect(-54, 22, 54, 14));

    bar.setTrafficLightsVisible(true, false);
    EXPECT_EQ(lights->geometry(), QRect(12, 22, 54, 14));
    lights->mouseEntered();
    ASSERT_TRUE(lights->closeButton()->isHighlighted());

    bar.setTrafficLightsVisible(false, true);
    EXPECT_FALSE(lights->closeButton()->isHighlighted());
    EXPECT_TRUE(dqtest::spinUntil([&] { return lights->pos() == QPoint(-54, 22); }));
}

TEST(TitlebarView, itDrawsTheScanArtworkOrTheResultsArtworkCrisplyAtBothRatios)
{
    TLTitlebarView bar;
    bar.resize(300, 55);
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        bar.setResultsActive(false);
        EXPECT_EQ(bar.backgroundImageName(), QStringLiteral("WelcomeWindowBGTop"));
        const QImage scan = render(bar, ratio);
        bar.setResultsActive(true);
        EXPECT_EQ(bar.backgroundImageName(), QStringLiteral("ResultsWindowBGTop"));
        const QImage results = render(bar, ratio);

        auto at = [ratio](const QImage &image, int x, int y) {
            return image.pixelColor(int(x * ratio), int(y * ratio));
        };
        // Opaque across the bar, light, and the results a little deeper than the scan view.
        EXPECT_EQ(at(scan, 150, 30).alpha(), 255);
        EXPECT_GT(at(scan, 150, 30).lightness(), 200);
        EXPECT_LT(at(results, 150, 30).lightness(), at(scan, 150, 30).lightness());
        // The bottom hairline is darker than the bar just above it, in one crisp row of pixels.
        const int lastRow = int(55 * ratio) - 1;
        const QColor line = scan.pixelColor(150, lastRow);
        const QColor above = scan.pixelColor(150, lastRow - int(ratio));
        EXPECT_LT(line.lightness() + 20, above.lightness());
        // Drawn afresh for 2x, not the 1x drawing blown up.
        if (ratio > 1) {
            bar.setResultsActive(false);
            const QImage blownUp = render(bar, 1.0).scaled(scan.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            EXPECT_NE(scan.convertToFormat(blownUp.format()), blownUp);
        }
        // Rounded top corners leave the very corner pixel clear.
        EXPECT_EQ(scan.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(at(scan, 150, 0).alpha(), 255);
    }
}
