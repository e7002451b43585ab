// What the older main-window layout does differently: content below the 22-point strip, sheets
// 33 points lower, and the content making room during a full-screen transition.

#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQMainWindowTestSupport.h"

#include <gtest/gtest.h>

using dqtest::MainWindowRig;
using dqtest::WindowKind;

namespace {

class TallTitleBarWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { dqtest::forgetStoredWindowGeometry(); }
    void TearDown() override { dqtest::forgetStoredWindowGeometry(); }

    MainWindowRig rig{WindowKind::Tall};
};

} // namespace

TEST_F(TallTitleBarWindowTest, theContentStartsBelowTheStandardStripUnderTheTitleBar)
{
    rig.show();
    EXPECT_EQ(rig.window->contentRectForFrameRect(QRect(0, 0, 520, 400)), QRect(0, 22, 520, 378));
    EXPECT_EQ(rig.content->geometry(), QRect(0, 22, 520, 378));
    EXPECT_EQ(rig.window->titleBarView()->geometry(), QRect(0, 0, 520, 55));
    // The bar lies over the content's first 33 points, so its controls stay within reach.
    EXPECT_EQ(rig.window->childAt(495, 50), rig.window->titleBarView());
    EXPECT_EQ(rig.window->childAt(495, 60), rig.content);
    rig.window->resize(600, 420);
    EXPECT_EQ(rig.content->geometry(), QRect(0, 22, 600, 398));
}

TEST_F(TallTitleBarWindowTest, sheetsOpen33PointsLowerAndTheButtonsSitCentredOnTheBar)
{
    rig.show();
    EXPECT_EQ(rig.window->windowWillPositionSheet(nullptr, QRect(0, 22, 520, 0)), QRect(0, 55, 520, 0));
    // Measured from the bar's bottom the buttons stand at floor(55 / 2 - 16 / 2) = 19.
    const QRect lights = rig.window->standardWindowButtons()->geometry();
    EXPECT_EQ(lights.x(), 14);
    EXPECT_EQ(lights.y(), 55 - 19 - 16 + 2);
}

TEST_F(TallTitleBarWindowTest, duringTheFullScreenTransitionTheContentKeepsItsHeightBelowA55PointBar)
{
    rig.show();
    rig.showResults();
    rig.window->toggleFullScreen();
    EXPECT_TRUE(rig.window->shouldUpdateContentView());
    ASSERT_TRUE(dqtest::spinUntil([this] { return !rig.window->shouldUpdateContentView(); }));
    const QRect content = rig.content->geometry();
    EXPECT_EQ(content.top(), 22);
    EXPECT_EQ(content.height(), rig.window->height() - 22);
    rig.window->toggleFullScreen();
}
