/*
 * Checks the close, minimise and zoom buttons of the title bar: where they stand, which image they
 * show, when they are enabled and how they are drawn. Most tests use a view of its own with no
 * window and call its mouse handlers directly. The one about the window's style needs a whole main
 * window, and calls setNeedsDisplay after each change before it looks at the buttons.
 */
#include "scan-window/BRTrafficLightsView.h"

#include "scan-window/DQMainWindowTestSupport.h"
#include "scan-window/DQWindowButton.h"

#include <QImage>

#include <gtest/gtest.h>

using dqtest::MainWindowRig;
using dqtest::WindowKind;

TEST(TrafficLightsView, theButtonsStandSideBySideReachingTwoPointsAboveTheView)
{
    BRTrafficLightsView lights;
    // Three buttons of 14 with gaps of 6 make 54. Each is 16 high and starts at -2, so it ends at
    // the view's bottom edge, 14.
    EXPECT_EQ(lights.size(), QSize(54, 14));
    EXPECT_EQ(lights.closeButton()->geometry(), QRect(0, -2, 14, 16));
    EXPECT_EQ(lights.minimizeButton()->geometry(), QRect(20, -2, 14, 16));
    EXPECT_EQ(lights.zoomButton()->geometry(), QRect(40, -2, 14, 16));
}

TEST(TrafficLightsView, hoveringHighlightsOnlyTheEnabledButtons)
{
    BRTrafficLightsView lights;
    // Disabled before the pointer enters, because entering is what sets the highlights.
    lights.minimizeButton()->setEnabled(false);
    lights.mouseEntered();
    EXPECT_TRUE(lights.closeButton()->isHighlighted());
    EXPECT_FALSE(lights.minimizeButton()->isHighlighted());
    EXPECT_TRUE(lights.zoomButton()->isHighlighted());
    EXPECT_EQ(lights.closeButton()->currentImageName(), QStringLiteral("TitleBarCloseButtonHover"));
    EXPECT_EQ(lights.minimizeButton()->currentImageName(), QStringLiteral("TitleBarButtonDisabled"));
    lights.mouseExited();
    EXPECT_FALSE(lights.closeButton()->isHighlighted());
    EXPECT_EQ(lights.closeButton()->currentImageName(), QStringLiteral("TitleBarCloseButton"));
    // The pointer has left by now, so the pressed image must show without a hover.
    lights.closeButton()->setDown(true);
    EXPECT_EQ(lights.closeButton()->currentImageName(), QStringLiteral("TitleBarCloseButtonPressed"));
}

TEST(TrafficLightsView, theButtonsFollowTheWindowsStyleWhenRedisplayed)
{
    // Geometry stored by an earlier run could change how the window opens. It is forgotten again
    // at the end, so nothing is left for later tests.
    dqtest::forgetStoredWindowGeometry();
    MainWindowRig rig(WindowKind::FullSize);
    rig.show();
    BRTrafficLightsView *lights = rig.window->titleBarView()->trafficLightsView();
    lights->setNeedsDisplay();
    EXPECT_TRUE(lights->closeButton()->isEnabled());
    EXPECT_TRUE(lights->minimizeButton()->isEnabled());
    EXPECT_FALSE(lights->zoomButton()->isEnabled()) << "the scan window is not resizable";

    // Miniaturizable is left out and Resizable added, so both buttons must change over from the
    // state just checked.
    rig.window->setStyleMask(DQMainWindow::Closable | DQMainWindow::Resizable);
    lights->setNeedsDisplay();
    EXPECT_FALSE(lights->minimizeButton()->isEnabled());
    EXPECT_TRUE(lights->zoomButton()->isEnabled());

    // Miniaturizable is back in the mask, so only full screen can account for the disabled
    // minimise button below.
    rig.window->setStyleMask(DQMainWindow::Closable | DQMainWindow::Miniaturizable | DQMainWindow::Resizable);
    rig.showResults();
    rig.window->toggleFullScreen();
    lights->setNeedsDisplay();
    EXPECT_FALSE(lights->minimizeButton()->isEnabled()) << "no minimising in full screen";
    rig.window->toggleFullScreen();
    // Lets events still pending from leaving full screen run first, so that geometry stored by
    // them is forgotten too.
    dqtest::spinFor(std::chrono::milliseconds(20));
    dqtest::forgetStoredWindowGeometry();
}

TEST(TrafficLightsView, theButtonsAreDrawnAsColouredDotsCrispAtTwoX)
{
    BRTrafficLightsView lights;
    lights.zoomButton()->setEnabled(false);
    auto render = [&lights](qreal ratio) {
        QImage image(QSize(54, 14) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the view's background, so the image stays transparent
        // between the buttons, as the last check needs.
        lights.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Drawn afresh for 2x, not the 1x drawing blown up.
    const QImage blownUp = render(1.0).scaled(QSize(108, 28), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // QImage counts images of different formats as unequal, so without the conversion this check
    // could pass on the format alone.
    EXPECT_NE(render(2.0).convertToFormat(blownUp.format()), blownUp);
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = render(ratio);
        // The buttons start at 0, 20 and 40 and are 14 wide, which puts their centres at 7, 27 and
        // 47. pixelColor wants device pixels, hence the ratio.
        auto centre = [&](int x) { return image.pixelColor(int(x * ratio), int(7 * ratio)); };
        const QColor close = centre(7);
        const QColor minimise = centre(27);
        const QColor zoom = centre(47);
        EXPECT_GT(close.red(), close.green() + 60) << ratio;
        EXPECT_GT(minimise.red(), minimise.blue() + 80) << ratio;
        EXPECT_GT(minimise.green(), minimise.blue() + 60) << ratio;
        EXPECT_LT(qAbs(zoom.red() - zoom.blue()), 20) << "a disabled button is grey";
        EXPECT_EQ(image.pixelColor(int(17 * ratio), int(7 * ratio)).alpha(), 0) << "clear between the dots";
    }
}
