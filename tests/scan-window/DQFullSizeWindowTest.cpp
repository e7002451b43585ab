// What the full-size main window does differently: its holder view, its title bar over the
// content, and the title bar following the full-screen bar.

#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQMainWindowTestSupport.h"
#include "scan-window/DQTitleBarTrackingView.h"
#include "scan-window/DQTitleBarTrackingViewController.h"
#include "scan-window/DQWindowButton.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using dqtest::MainWindowRig;
using dqtest::WindowKind;

namespace {

class FullSizeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { dqtest::forgetStoredWindowGeometry(); }
    void TearDown() override { dqtest::forgetStoredWindowGeometry(); }

    DQFullSizeWindow *window() const { return static_cast<DQFullSizeWindow *>(rig.window.get()); }

    // Enters full screen from the results and waits until the transition is over.
    void enterFullScreenFromTheResults()
    {
        rig.show();
        rig.showResults();
        rig.window->toggleFullScreen();
        ASSERT_TRUE(dqtest::spinUntil([this] { return window()->shouldRespondToMenuBarChanges(); }));
    }

    // A frame of the full-screen bar whose top lies `below` points under the top of the screen.
    QRect barFrame(int below) const
    {
        const QRect screen = window()->screen()->geometry();
        return QRect(screen.left(), screen.top() + below, screen.width(), 22);
    }

    void track(int below)
    {
        window()->titleBarTrackingViewController(window()->trackingViewController(), barFrame(below));
    }

    bool lightsShown() const
    {
        return rig.window->titleBarView()->trafficLightsView()->pos() ==
               rig.window->titleBarView()->trafficLightsFrame(true).topLeft();
    }

    bool settled() const
    {
        const auto *lights = rig.window->titleBarView()->trafficLightsView();
        const QPoint shown = rig.window->titleBarView()->trafficLightsFrame(true).topLeft();
        const QPoint hidden = rig.window->titleBarView()->trafficLightsFrame(false).topLeft();
        return (lights->pos() == shown || lights->pos() == hidden) && (rig.back->x() == 20 || rig.back->x() == 80);
    }

    MainWindowRig rig{WindowKind::FullSize};
};

} // namespace

TEST_F(FullSizeWindowTest, theContentFillsTheWindowUnderTheTitleBarAndIsNeverTheHolder)
{
    rig.show();
    EXPECT_EQ(rig.window->contentView(), rig.content);
    EXPECT_NE(rig.window->contentView(), window()->holderView());
    EXPECT_EQ(rig.content->geometry(), QRect(QPoint(0, 0), rig.window->size()));
    EXPECT_EQ(rig.window->contentRectForFrameRect(QRect(5, 6, 300, 200)), QRect(5, 6, 300, 200));

    // Replacing the content hands the old one back and keeps the title bar on top.
    auto *replacement = new QWidget;
    QWidget *previous = rig.window->setContentView(replacement);
    EXPECT_EQ(previous, rig.content);
    EXPECT_EQ(previous->parent(), nullptr);
    delete previous;
    EXPECT_EQ(rig.window->contentView(), replacement);
    EXPECT_EQ(rig.window->childAt(495, 50), rig.window->titleBarView());
    EXPECT_EQ(rig.window->childAt(495, 200), replacement);
    rig.window->resize(640, 480);
    EXPECT_EQ(replacement->geometry(), QRect(0, 0, 640, 480));
}

TEST_F(FullSizeWindowTest, theTitleBarIs22HighUntilFirstShown)
{
    EXPECT_DOUBLE_EQ(rig.window->titleBarHeight(), 22);
    rig.show();
    EXPECT_DOUBLE_EQ(rig.window->titleBarHeight(), 55);
}

TEST_F(FullSizeWindowTest, theTitleBarsOwnLightsLoseTheirCloseButtonWhileASheetIsUp)
{
    rig.owner.state = DQWindowStateScanningWithFound;
    rig.show();
    DQWindowButton *ownClose = rig.window->titleBarView()->trafficLightsView()->closeButton();
    ASSERT_TRUE(ownClose->isEnabled());
    rig.window->close();
    ASSERT_NE(rig.sheet(), nullptr);
    EXPECT_FALSE(ownClose->isEnabled());
    // A redisplay of the title bar keeps it off while the sheet is attached.
    rig.window->titleBarView()->updateGraphics();
    EXPECT_FALSE(ownClose->isEnabled());
    rig.sheet()->reject();
    EXPECT_TRUE(ownClose->isEnabled());
}

TEST_F(FullSizeWindowTest, inFullScreenTheTitleBarFollowsTheSlidingBar)
{
    enterFullScreenFromTheResults();
    EXPECT_TRUE(rig.window->standardWindowButtons()->isHidden());
    EXPECT_FALSE(lightsShown());
    EXPECT_EQ(rig.back->x(), 20);

    // Part of the way down: the bar moves with it, the lights and the back button wait.
    track(10);
    EXPECT_EQ(rig.window->titleBarView()->geometry(), QRect(0, 10, rig.window->width(), 55));
    dqtest::spinFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(lightsShown());
    EXPECT_EQ(rig.back->x(), 20);

    track(22);
    EXPECT_EQ(rig.window->titleBarView()->y(), 22);
    ASSERT_TRUE(dqtest::spinUntil([this] { return lightsShown() && rig.back->x() == 80; }));

    // Back above the top of the screen: all the way up, lights hidden, back button at 20.
    track(-30);
    EXPECT_EQ(rig.window->titleBarView()->y(), 0);
    EXPECT_TRUE(dqtest::spinUntil([this] { return !lightsShown() && rig.back->x() == 20 && settled(); }));
}

TEST_F(FullSizeWindowTest, withTheCollectorOpenOrAfterTheCleanUpTheTitleBarStays)
{
    enterFullScreenFromTheResults();
    for (const DQWindowState state :
         {DQWindowStateCollectorOpen, DQWindowStateRemoving, DQWindowStateCleanupComplete}) {
        rig.owner.state = state;
        track(22);
        EXPECT_EQ(rig.window->titleBarView()->y(), 0) << state;
        dqtest::spinFor(std::chrono::milliseconds(20));
        EXPECT_FALSE(lightsShown()) << state;
        EXPECT_EQ(rig.back->x(), 20) << state;
    }
}

TEST_F(FullSizeWindowTest, outsideFullScreenTheSlidingBarIsIgnored)
{
    rig.show();
    rig.showResults();
    track(40);
    EXPECT_EQ(rig.window->titleBarView()->y(), 0);
    EXPECT_EQ(rig.back->x(), 80);
}

TEST_F(FullSizeWindowTest, thePointerAtTheTopEdgeSlidesTheBarDownAndLeavingSlidesItUp)
{
    enterFullScreenFromTheResults();
    DQTitleBarTrackingView *tracking = window()->trackingViewController()->view();
    EXPECT_EQ(tracking->sizeHint(), QSize(0, 18));
    EXPECT_EQ(tracking->window(), rig.window.get());

    tracking->reveal();
    ASSERT_TRUE(dqtest::spinUntil([&] { return tracking->revealOffset() == DQTitleBarTrackingView::kRevealedOffset; }));
    EXPECT_EQ(rig.window->titleBarView()->y(), 22);
    EXPECT_TRUE(dqtest::spinUntil([this] { return lightsShown() && rig.back->x() == 80; }));

    tracking->conceal();
    ASSERT_TRUE(dqtest::spinUntil([&] { return tracking->revealOffset() == 0; }));
    EXPECT_EQ(rig.window->titleBarView()->y(), 0);
    EXPECT_TRUE(dqtest::spinUntil([this] { return !lightsShown() && rig.back->x() == 20; }));

    // Leaving full screen puts the window buttons back and the title bar at the top.
    rig.window->toggleFullScreen();
    EXPECT_TRUE(dqtest::spinUntil([this] { return !rig.window->standardWindowButtons()->isHidden(); }));
    EXPECT_FALSE(window()->shouldRespondToMenuBarChanges());
    EXPECT_EQ(rig.back->x(), 80);
}
