// The seasonal banner: the robot's bob and its hover speed, a click that ends the speed-up first,
// the fade that keeps the banner in place, the window that makes it only when the delegate allows
// it and takes it away for the results, and the page a click opens.

#include "scan-window/DQCyberMonView.h"

#include "DQMainWindowTestSupport.h"
#include "SWTestAnimationClock.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/DQTallTitleBarWindow.h"

#include <QDir>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

TEST(DQCyberMonViewTest, theRobotsHalvesBobApartAndTogetherTheTopHalfLater)
{
    SWTestAnimationClock clock;
    DQCyberMonView banner;
    EXPECT_EQ(banner.size(), QSize(DQCyberMonView::kWidth, DQCyberMonView::kHeight));
    EXPECT_EQ(banner.robotView()->geometry(), QRect(19, 2, 70, 57));
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty())
        banner.grab().save(QDir(folder).filePath(QStringLiteral("seasonal-banner.png")));
    const QPoint bottomRest = banner.robotBottom()->pos();
    const QPoint topRest = banner.robotTop()->pos();

    // One fly period takes the bottom half to its lowest point, kFlyDistance below rest. The top
    // half moves the other way but starts kTopHalfDelayMilliseconds later, so at this moment it is
    // still short of its highest point.
    clock.advanceBy(DQCyberMonView::kFlyMilliseconds);
    EXPECT_EQ(banner.robotBottom()->pos(), bottomRest + QPoint(0, DQCyberMonView::kFlyDistance)) << "sunk";
    EXPECT_NE(banner.robotTop()->pos(), topRest - QPoint(0, DQCyberMonView::kFlyDistance)) << "not yet risen";
    clock.advanceBy(DQCyberMonView::kTopHalfDelayMilliseconds);
    EXPECT_EQ(banner.robotTop()->pos(), topRest - QPoint(0, DQCyberMonView::kFlyDistance)) << "risen, later";
    // The two previous steps used one fly period plus the delay. Advancing by a period minus the
    // delay brings the total to exactly two periods, when the bottom half has gone down and come
    // back.
    clock.advanceBy(DQCyberMonView::kFlyMilliseconds - DQCyberMonView::kTopHalfDelayMilliseconds);
    EXPECT_EQ(banner.robotBottom()->pos(), bottomRest) << "and back";
}

TEST(DQCyberMonViewTest, thePointerSpeedsTheRobotUpAndAClickEndsThatBeforeItIsActedOn)
{
    DQCyberMonView banner;
    EXPECT_EQ(banner.cursor().shape(), Qt::PointingHandCursor);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&banner, &enter);
    EXPECT_DOUBLE_EQ(banner.robotSpeed(), DQCyberMonView::kHoverSpeed);

    // Zero is a speed the banner is not expected to have, so reading 1.0 afterwards proves both
    // that the slot ran and that the hover speed had ended by then.
    double speedSeenByTheAction = 0;
    QObject::connect(&banner, &QAbstractButton::clicked, [&] { speedSeenByTheAction = banner.robotSpeed(); });
    // The signal reaches the lambda directly within click(), so the recorded value is the speed at
    // the moment of the action, not after the click has finished.
    banner.click();
    EXPECT_DOUBLE_EQ(speedSeenByTheAction, 1.0);

    // The click has already put the speed back to 1.0. Entering again raises it, so that the leave
    // event has something to undo.
    QCoreApplication::sendEvent(&banner, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&banner, &leave);
    EXPECT_DOUBLE_EQ(banner.robotSpeed(), 1.0);
}

TEST(DQCyberMonViewTest, hidingFadesTheBannerButLeavesItInItsParent)
{
    SWTestAnimationClock clock;
    QWidget parent;
    auto *banner = new DQCyberMonView(&parent);
    banner->setBannerHidden(true);
    // The fade runs on the test clock, so its end is reached by advancing the time rather than by
    // waiting.
    clock.advanceBy(300);
    EXPECT_EQ(banner->parentWidget(), &parent);
    // The banner itself stays a shown child at opacity 0 and so keeps its place in the parent.
    // Only the robot view inside it is really hidden, and it has to come back when the banner
    // does.
    EXPECT_FALSE(banner->isHidden());
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(banner->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
    EXPECT_TRUE(banner->robotView()->isHidden());
    banner->setBannerHidden(false);
    clock.advanceBy(300);
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);
    EXPECT_FALSE(banner->robotView()->isHidden());
}

// The seasonal set-up runs once per process for a window class; this window runs it afresh.
class FreshTallWindow : public DQTallTitleBarWindow
{
public:
    using DQTallTitleBarWindow::DQTallTitleBarWindow;

protected:
    // Handing out a reference lets the base class both read and set the flag, which here lives in
    // the object, so each new window starts with the set-up still to do.
    bool &seasonalSetupDone() override { return m_done; }

private:
    bool m_done = false;
};

class BannerOwner : public dqtest::FakeMainWindowOwner
{
public:
    bool shouldShowCyberMonPromos() override { return allowed; }
    QWidget *makeCyberMonView(QWidget *parent) override
    {
        // Counting the calls shows that a refused banner is never requested, and that an allowed
        // one is made once and not again when the results open.
        ++made;
        return new DQCyberMonView(parent);
    }
    bool allowed = false;
    int made = 0;
};

TEST(DQCyberMonViewTest, theWindowMakesTheBannerOnlyWhenAllowedAndTakesItAwayForTheResults)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        BannerOwner owner;
        owner.allowed = allowed;
        // A new window for each pass keeps the refused pass from using up the set-up that the
        // allowed pass depends on.
        FreshTallWindow window(QSize(520, 400));
        window.setWindowOwner(&owner);
        window.setContentView(new QWidget);
        window.makeKeyAndOrderFront();
        dqtest::spinUntil([&] { return window.isVisible(); });
        // The results are prepared in both passes, so the refused case also covers a window that
        // has no banner to take away.
        window.prepareWindowForResults(true);
        if (!allowed) {
            EXPECT_EQ(owner.made, 0);
            EXPECT_EQ(window.cyberView(), nullptr);
            continue;
        }
        ASSERT_EQ(owner.made, 1);
        auto *banner = qobject_cast<DQCyberMonView *>(window.cyberView());
        ASSERT_NE(banner, nullptr);
        // Hiding takes effect at once as a state, but the banner leaves its parent only later, so
        // the detachment is awaited while events are processed. Without a parent, the banner must
        // still stay alive, because it is used again below.
        EXPECT_TRUE(banner->isBannerHidden());
        EXPECT_TRUE(dqtest::spinUntil([&] { return banner->parentWidget() == nullptr; }));
        // Going back from the results puts the same banner object into the window again and shows
        // it; the pointer taken earlier is the one checked.
        window.prepareWindowForResults(false);
        EXPECT_NE(banner->parentWidget(), nullptr);
        EXPECT_FALSE(banner->isBannerHidden());
    }
}

TEST(DQCyberMonViewTest, aClickOpensTheSeasonalPageWithTheSiteArguments)
{
    DQScanWindowController controller;
    QList<QUrl> opened;
    DQScanWindowServices services;
    // The replaced service records the address instead of opening a browser, and reports success
    // to its caller.
    services.openURL = [&](const QUrl &url) {
        opened.append(url);
        return true;
    };
    controller.setServices(services);
    QWidget parent;
    auto *banner = qobject_cast<DQCyberMonView *>(controller.makeCyberMonView(&parent));
    ASSERT_NE(banner, nullptr);
    banner->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened.first().path(), QStringLiteral("/index.php"));
    // Looking arguments up by name in the parsed query leaves their order, and any further
    // arguments, out of the test.
    const QUrlQuery query(opened.first());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("action")), QStringLiteral("dupliqa_cybmon_home"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("product")), QStringLiteral("Dupliqa"));
}

} // namespace
