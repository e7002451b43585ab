/*
 * Runs the application delegate through launch, tutorial hand-over, quitting, opened folders and
 * menu commands while its outside effects are only recorded. The fixture fills the delegate's
 * environment with lambdas that append to shared lists; a test writes its settings, launches the
 * delegate, provokes something and compares the recorded steps, events and log lines, often in
 * exact order. The delegate points at the fixture's settings and its lambdas capture the fixture,
 * so it must be destroyed before them. Some results arrive only through the event loop, and those
 * tests spin it before they look. A few tests call static helpers without a delegate.
 */
#include "shell/DupliqaAppDelegate.h"

#include "DQHandOverTestSupport.h"
#include "DQWebTestSupport.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQScanLock.h"
#include "engine/services/BRABTester.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQPreferences.h"
#include "engine/services/DQSeasonalDates.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQTestNotificationBus.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/SWScanItemControl.h"
#include "scan-window/SWTestAnalyticsRecorder.h"
#include "shell/DQAboutPanelController.h"
#include "shell/DQApplication.h"
#include "shell/DQEmailSubscriber.h"
#include "shell/DQExportSavePanel.h"
#include "shell/DQInstallController.h"
#include "shell/DQMainMenu.h"
#include "shell/DQQuitSequence.h"
#include "shell/DQServiceProvider.h"
#include "shell/DQTutorialWindow.h"
#include "shell/DQTutorialWindowController.h"
#include "shell/preferences/DQPreferencesWindow.h"
#include "shell/preferences/DQPreferencesWindowController.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Builds the complete parameter map, so one comparison covers category, action, label and value
// together, and an additional or absent key fails it too. The default value of 1 suits events that
// carry no count; the launch total passes its own, for example 4 on a fourth launch.
QVariantMap event(const QString &category, const QString &action, const QString &label, qint64 value = 1)
{
    return {{BRAnalyticsEventCategory, category},
            {BRAnalyticsEventAction, action},
            {BRAnalyticsEventLabel, label},
            {BRAnalyticsEventValue, value}};
}

// Counted by quitEvents(), so a quit that reports twice is caught as well as one that reports
// nothing.
const QVariantMap kQuitEvent = event(QStringLiteral("Statistics"), QStringLiteral("Quit"), QStringLiteral("Quit"));

// Sets an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    // The old state is read in the initialiser list, before the body overwrites the variable.
    // Whether it was set is kept apart from its value, because a variable that is unset and one
    // that is set to nothing both read back as an empty array.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // A variable that did not exist before is removed, not set to an empty value, so that
        // later code testing for its presence gets the same answer as before.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, and the destructor still reads it, so the name must outlive the
    // object. A string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Each test gets its own settings file in a temporary tree, a fixed clock and empty recorders.
// Settings that steer the launch have to be in defaults before start() is called, because the
// launch acts on what it finds there.
class DupliqaAppDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is process-wide and captures this fixture, so TearDown has to take it out again
        // before the fixture goes away.
        DQLog::setSinkForTesting([this](const QString &line) { logged.append(line); });
    }

    void TearDown() override
    {
        // The delegate goes first, while the sink and the recorders it may still write to are
        // alive. Only then is the sink removed.
        delegate.reset();
        DQLog::setSinkForTesting(nullptr);
        // The quitting flag belongs to the process, not to the delegate. A test that went through
        // a quit would otherwise leave the next one starting in a program that is already ending.
        DQMainThread::resetQuittingForTesting();
        dqtest::spinFor(20ms);
        // Spinning the event loop by hand need not carry out deleteLater() requests, so they are
        // delivered explicitly here. Objects released by this test are then gone before the next
        // one begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returned by value, so a test can replace single entries before it builds a delegate, as the
    // session bus test does with servicesBus. The lambdas capture the fixture and look up delegate
    // when they run, not when they are made.
    DupliqaAppDelegate::Environment environment()
    {
        DupliqaAppDelegate::Environment env;
        env.defaults = &defaults;
        env.preferences = preferences.get();
        // Reads the member at each call. The gate date in the settings can thus be placed before
        // or after a known moment: 30 days after the fixed 14 March 2025 is 13 April 2025, still
        // ahead, while a date in 2016 has long passed.
        env.now = [this] { return now; };
        env.arguments = QStringList{QStringLiteral("dupliqa")};
        env.startAnalytics = [this] { steps << QStringLiteral("analytics"); };
        env.analyticsLaunchFinished = [this] { steps << QStringLiteral("analytics launch finished"); };
        env.trackEvent = [this](const QVariantMap &parameters) { events.append(parameters); };
        env.trackView = [this](const QString &screen) { views.append(screen); };
        env.saveCampaign = [this] { steps << QStringLiteral("campaign"); };
        env.startNotifications = [this] { steps << QStringLiteral("notifications"); };
        env.makeScanWindowController = [this] {
            steps << QStringLiteral("scan window");
            return std::make_unique<DQScanWindowController>();
        };
        env.makeTutorial = [this](const DQWellcomeTutorialViewModel &model) {
            steps << QStringLiteral("tutorial");
            DQTutorialWindowController::Environment tutorial;
            tutorial.trackEvent = [this](const QVariantMap &parameters) { events.append(parameters); };
            tutorial.trackView = [this](const QString &screen) { views.append(screen); };
            return std::make_unique<DQTutorialWindowController>(model, std::move(tutorial));
        };
        // Records the attempt and hands back null, so that the launch has no subscriber to look
        // after. The explicit return type is needed because nullptr alone would not give the
        // lambda a unique_ptr result.
        env.retryPendingSubscription = [this]() -> std::unique_ptr<DQEmailSubscriber> {
            steps << QStringLiteral("sign-up retry");
            return nullptr;
        };
        // The recorded text says whether the scan window was already visible when the check was
        // made, which lets a plain comparison of steps prove that order. The tests of delegate and
        // controller cover a call that comes before either exists. The completion runs inside the
        // call, not later.
        env.checkForMajorUpdate = [this](const std::function<void(int)> &completion) {
            const bool shown =
                delegate && delegate->scanWindowController() && delegate->scanWindowController()->window()->isVisible();
            steps << (shown ? QStringLiteral("upgrade check, scan window shown") : QStringLiteral("upgrade check"));
            completion(5);
        };
        env.updateConfigurationFile = [this] { steps << QStringLiteral("compatibility check"); };
        env.rescheduleExistingReminder = [this] { steps << QStringLiteral("reminder"); };
        // Records nothing on purpose for the comparisons: a call here does not show up in the
        // steps that the tests compare exactly.
        env.scheduleCleanReminder = [] {};
        env.isApplicationInstalled = [this](const QString &identifier) { return installed.contains(identifier); };
        // A connection name that was never opened yields a connection that is not connected, so a
        // launch under test does not offer its service on the session bus of the person running
        // the tests.
        env.servicesBus = QDBusConnection(QStringLiteral("no-bus-for-the-delegate-tests"));
        env.saveExclusionRules = [this] { steps << QStringLiteral("exclusion rules saved"); };
        env.installOffer = [this] { steps << QStringLiteral("install offer"); };
        // Records the exit and returns, so the test goes on running after the program has
        // supposedly ended. The three flags are taken at this very moment, because looking at the
        // quitting flag, the log or the worker afterwards would not show what held when the exit
        // was asked for. With no scan window there is no worker, which counts as gone.
        env.exitApplication = [this](int code) {
            steps << QStringLiteral("exit %1").arg(code);
            quittingAtExit = DQMainThread::isQuitting();
            terminatedLoggedAtExit = logged.contains(QStringLiteral("Dupliqa terminated."));
            workerGoneAtExit = !delegate || !delegate->scanWindowController() ||
                               !delegate->scanWindowController()->scanWorkerRunning();
        };
        // The link is recorded before the result is chosen, so a test can look at what was
        // requested even when openUrlSucceeds makes the opening fail.
        env.openUrl = [this](const QUrl &url) {
            openedUrls.append(url);
            return openUrlSucceeds;
        };
        env.showAnalyticsWindow = [this] { steps << QStringLiteral("analytics window"); };
        return env;
    }

    // The delegate is stored in the member before the two launch callbacks run, since the upgrade
    // check reads that member during the launch. When called again without a reset, the new
    // delegate would be constructed while the old one is still alive; the loops below therefore
    // reset it at the end of each round.
    DupliqaAppDelegate &start()
    {
        delegate = std::make_unique<DupliqaAppDelegate>(environment());
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    // A later run: the tutorial was shown before.
    DupliqaAppDelegate &startWithScanWindow()
    {
        defaults.setBool(DupliqaAppDelegate::WelcomeTutorialWasShownKey, true);
        defaults.setBool(DupliqaAppDelegate::SubscriptionStepWasShownKey, true);
        // Three launches are on record, so the one started here counts itself as the fourth. The
        // value is written again on each call, which keeps a loop of launches at 4 instead of
        // letting it climb.
        defaults.setInteger(DupliqaAppDelegate::LaunchCountKey, 3);
        return start();
    }

    // Used by the tests that bring up the tutorial window. The reason is stored for the caller,
    // because GTEST_SKIP returns only from the function it stands in and so has to be written in
    // the test body itself.
    bool webPagesWork()
    {
        QString why;
        if (webtest::webEngineWorks(&why))
            return true;
        skipReason = why.toStdString();
        return false;
    }

    // Dereferences without a check, so it may be used only once the delegate has a scan window
    // controller. After a launch that could have chosen the tutorial, the tests assert the pointer
    // first. sheet() goes through here and has the same condition.
    DQScanWindowController &scanWindow() { return *delegate->scanWindowController(); }
    QDialog *sheet() { return scanWindow().window()->attachedSheet(); }
    int quitEvents() const { return int(events.count(kQuitEvent)); }
    // Counts exits with code 0 only; an exit with another code would be recorded under a different
    // text and show up in the comparisons of steps.
    int exits() const { return int(steps.count(QStringLiteral("exit 0"))); }
    // Clicks a button of the open question by its object name. The assertions inside end just this
    // helper, not the calling test, so callers follow it with a check of their own on what the
    // click should bring about.
    void answerSheet(const char *buttonName)
    {
        QDialog *question = sheet();
        ASSERT_NE(question, nullptr);
        auto *button = question->findChild<QPushButton *>(QString::fromLatin1(buttonName));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // The order of these members matters. The preferences are created from defaults, tester and
    // campaigns, which therefore come before them, and the tree that holds the settings file comes
    // before everything. Members are destroyed in reverse, so nothing outlives what it refers to.
    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};
    std::unique_ptr<BRABTester> tester = BRABTester::createForTesting(defaults);
    // The path names a file that the fixture never writes, so no campaign data gets into the
    // preferences.
    std::unique_ptr<BROrvaneCampaignManager> campaigns =
        BROrvaneCampaignManager::createForTesting(defaults, tree.filePath(QStringLiteral("no-campaign")));
    std::unique_ptr<DQPreferences> preferences = DQPreferences::createForTesting(defaults, *tester, *campaigns);
    QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(10, 0), QTimeZone::utc());
    QStringList installed;

    std::unique_ptr<DupliqaAppDelegate> delegate;
    QStringList steps;
    QList<QVariantMap> events;
    QStringList views;
    QStringList logged;
    QList<QUrl> openedUrls;
    bool openUrlSucceeds = true;
    bool quittingAtExit = false;
    bool terminatedLoggedAtExit = false;
    bool workerGoneAtExit = false;
    std::string skipReason;
};

// --- start-up ------------------------------------------------------------------------------------

TEST_F(DupliqaAppDelegateTest, theFirstLaunchBeforeTheGateDateShowsTheTutorialAndNoScanWindow)
{
    if (!webPagesWork())
        GTEST_SKIP() << skipReason;
    // Places the gate 30 days after the fixed clock. Together with settings that record no earlier
    // launch, this is what makes the delegate choose the tutorial.
    defaults.setDate(DupliqaAppDelegate::UpgradeNotificationDateKey, now.addDays(30));
    installed << QStringLiteral("com.orvane.Brisora3");
    start();

    // The scan window, the sign-up retry and the upgrade check are absent because the tutorial
    // takes their place, and the compatibility check is left to the hand-over. The reminder is
    // dealt with whichever window opens.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("campaign"), QStringLiteral("notifications"),
                                  QStringLiteral("analytics"), QStringLiteral("tutorial"), QStringLiteral("reminder"),
                                  QStringLiteral("analytics launch finished")}));
    ASSERT_NE(delegate->tutorialController(), nullptr);
    EXPECT_EQ(delegate->scanWindowController(), nullptr);
    EXPECT_EQ(views, QStringList{QStringLiteral("Intro Tutorial")});
    // The tutorial's own event comes first, since the window is opened before the launch
    // statistics are sent. No count was stored before, so the total is reported as 1.
    EXPECT_EQ(
        events,
        (QList<QVariantMap>{
            event(QStringLiteral("Tutorial"), QStringLiteral("Tutorial Started"), QString()),
            event(QStringLiteral("Statistics"), QStringLiteral("OS"), DupliqaAppDelegate::systemVersionString()),
            event(QStringLiteral("Statistics"), QStringLiteral("First Launch"), QStringLiteral("First Launch")),
            event(QStringLiteral("Statistics"), QStringLiteral("First Launch"), QStringLiteral("Brisora Detected")),
            event(QStringLiteral("Statistics"), QStringLiteral("App Launch Total"), QString(), 1),
        }));
    EXPECT_TRUE(defaults.boolForKey(DupliqaAppDelegate::WelcomeTutorialWasShownKey));
    EXPECT_TRUE(defaults.boolForKey(DupliqaAppDelegate::SubscriptionStepWasShownKey));
    EXPECT_EQ(defaults.integerForKey(DupliqaAppDelegate::LaunchCountKey), 1);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("FinderService")));
    // The registered defaults.
    EXPECT_TRUE(defaults.boolForKey(BRAnalyticsTrackAppKey));
    // The expected line chooses its version by the same rule in both surroundings: the
    // application's version if the test program has set one, otherwise the version built in. The
    // arguments are the single entry given in environment().
    EXPECT_TRUE(logged.contains(QStringLiteral("Dupliqa Site v. %1 (dev) started with arguments dupliqa.")
                                    .arg(QCoreApplication::applicationVersion().isEmpty()
                                             ? QStringLiteral(DUPLIQA_VERSION)
                                             : QCoreApplication::applicationVersion())));
}

TEST_F(DupliqaAppDelegateTest, pastTheGateDateEvenTheFirstLaunchGoesStraightToTheScanWindow)
{
    // The gate lies years before the fixed clock, so this is a first launch that still gets no
    // tutorial. The flag for the tutorial is nevertheless set afterwards, and a later launch does
    // not bring it up either.
    defaults.setDate(DupliqaAppDelegate::UpgradeNotificationDateKey,
                     QDateTime(QDate(2016, 5, 10), QTime(8, 0), QTimeZone::utc()));
    start();

    // Compared with a later launch only the compatibility check is absent. The text of the upgrade
    // step shows that the scan window was visible before the check was made.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("campaign"), QStringLiteral("notifications"),
                                  QStringLiteral("analytics"), QStringLiteral("scan window"),
                                  QStringLiteral("sign-up retry"), QStringLiteral("upgrade check, scan window shown"),
                                  QStringLiteral("reminder"), QStringLiteral("analytics launch finished")}));
    EXPECT_EQ(delegate->tutorialController(), nullptr);
    ASSERT_NE(delegate->scanWindowController(), nullptr);
    EXPECT_TRUE(scanWindow().window()->isVisible());
    EXPECT_EQ(scanWindow().windowState(), 0);
    EXPECT_TRUE(views.isEmpty());
    // Without a tutorial event in front, the order is system version at 0, first launch at 1 and
    // the detection at 2. value() gives an empty map if there are fewer events, so a short list
    // fails the comparison instead of ending the run.
    EXPECT_EQ(events.value(2), event(QStringLiteral("Statistics"), QStringLiteral("First Launch"),
                                     QStringLiteral("Brisora Not Detected")));
    EXPECT_TRUE(defaults.boolForKey(DupliqaAppDelegate::WelcomeTutorialWasShownKey));
    EXPECT_EQ(defaults.integerForKey(DupliqaAppDelegate::LaunchCountKey), 1);
}

TEST_F(DupliqaAppDelegateTest, aLaterLaunchShowsTheScanWindowRunsTheChecksAndCountsItself)
{
    startWithScanWindow();

    EXPECT_EQ(steps,
              (QStringList{QStringLiteral("campaign"), QStringLiteral("notifications"), QStringLiteral("analytics"),
                           QStringLiteral("scan window"), QStringLiteral("sign-up retry"),
                           QStringLiteral("upgrade check, scan window shown"), QStringLiteral("compatibility check"),
                           QStringLiteral("reminder"), QStringLiteral("analytics launch finished")}));
    // No first-launch events here, only the system version and the total, which is the stored 3
    // plus this launch.
    EXPECT_EQ(events,
              (QList<QVariantMap>{
                  event(QStringLiteral("Statistics"), QStringLiteral("OS"), DupliqaAppDelegate::systemVersionString()),
                  event(QStringLiteral("Statistics"), QStringLiteral("App Launch Total"), QString(), 4),
              }));
    EXPECT_EQ(defaults.integerForKey(DupliqaAppDelegate::LaunchCountKey), 4);
    EXPECT_EQ(delegate->applicationLaunchCount(), 4u);
    // The scan window's first-scan event reads the same count.
    ASSERT_TRUE(scanWindow().services().applicationLaunchCount);
    EXPECT_EQ(scanWindow().services().applicationLaunchCount(), 4u);
    // The launch count reached the file.
    DQUserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.integerForKey(DupliqaAppDelegate::LaunchCountKey), 4);
}

TEST_F(DupliqaAppDelegateTest, theFrameworkVersionDecidesWhetherTheReminderIsRescheduled)
{
    // The two versions sit on either side of the limit: 1138.9 is just below it and leaves the
    // reminder alone, while 1139.0 is already enough. The limit itself is therefore included.
    const struct
    {
        const char *version;
        bool rescheduled;
    } cases[] = {{"1138.9", false}, {"1139.0", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        // Has to be in place before the launch reads it. It lives for one round of the loop, and
        // the delegate is reset before it goes out of scope, so each delegate sees a single
        // version throughout its life.
        ScopedEnvironment version("DUPLIQA_APPKIT_VERSION", c.version);
        steps.clear();
        startWithScanWindow();
        EXPECT_EQ(steps.contains(QStringLiteral("reminder")), c.rescheduled);
        delegate.reset();
    }
}

TEST_F(DupliqaAppDelegateTest, theDebugMenuAppearsOnlyWhenAskedFor)
{
    startWithScanWindow();
    EXPECT_EQ(delegate->debugMenu(), nullptr);
    delegate.reset();

    // The setting is written between two launches, so that the second delegate finds it during its
    // own start-up.
    defaults.setBool(DupliqaAppDelegate::ShowDebugMenuKey, true);
    startWithScanWindow();
    QMenu *debug = delegate->debugMenu();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->title(), QStringLiteral("Debug"));
    ASSERT_EQ(debug->actions().size(), 1);
    EXPECT_EQ(debug->actions().first()->text(), QStringLiteral("Analytics"));
    QAction *analytics = debug->actions().first();
    EXPECT_TRUE(analytics->isEnabled());
    analytics->trigger();
    EXPECT_TRUE(steps.contains(QStringLiteral("analytics window")));
}

TEST_F(DupliqaAppDelegateTest, theSpringIconIsSetOnlyOnItsDatesUnlessTurnedOff)
{
    // The window icon belongs to the whole application. It is put back before each case, to give
    // every launch the same starting point, and once more at the end for the tests that follow.
    const QIcon original = QApplication::windowIcon();
    // The 20th changes the icon and the 22nd does not. The 21st is run with the switch set, which
    // shows that the setting keeps the icon as it was.
    const struct
    {
        QDate date;
        bool turnedOff;
        bool changed;
    } cases[] = {
        {QDate(2014, 4, 20), false, true},
        {QDate(2014, 4, 21), true, false},
        {QDate(2014, 4, 22), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        QApplication::setWindowIcon(original);
        // Two icons cannot be compared directly, but the cache key changes when another icon is
        // put in place, so comparing keys tells whether the launch touched it.
        const qint64 before = QApplication::windowIcon().cacheKey();
        DQSeasonalDates::setCurrentDateTimeForTesting([&c] { return QDateTime(c.date, QTime(12, 0)); });
        defaults.setBool(DupliqaAppDelegate::DontShowEasterEggsKey, c.turnedOff);
        startWithScanWindow();
        EXPECT_EQ(QApplication::windowIcon().cacheKey() != before, c.changed);
        delegate.reset();
    }
    // The clock hook is process-wide and refers to an element of the local table, so it must be
    // emptied before the table goes away with the end of the test.
    DQSeasonalDates::setCurrentDateTimeForTesting({});
    QApplication::setWindowIcon(original);
}

// --- the tutorial's hand-over ---------------------------------------------------------------------

TEST_F(DupliqaAppDelegateTest, theTutorialHandsOverToTheScanWindow)
{
    if (!webPagesWork())
        GTEST_SKIP() << skipReason;
    defaults.setDate(DupliqaAppDelegate::UpgradeNotificationDateKey, now.addDays(30));
    start();
    ASSERT_NE(delegate->tutorialController(), nullptr);
    // Forgets the launch, so the comparison at the end sees just what the hand-over does.
    steps.clear();

    // Sent in the name of the tutorial controller itself. That controller may still exist when the
    // call returns, hence the wait for the pointer to become null before anything else is checked.
    DQNotificationCenter::defaultCenter().post(DQTutorialWindowController::ShowScanWindowNotification,
                                               delegate->tutorialController());
    ASSERT_TRUE(dqtest::spinUntil([&] { return delegate->tutorialController() == nullptr; }, 10s));
    ASSERT_NE(delegate->scanWindowController(), nullptr);
    EXPECT_TRUE(scanWindow().window()->isVisible());
    // The hand-over makes the scan window and then runs the compatibility check that the first
    // launch had left out. The sign-up retry and the upgrade check are not made up for here.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("scan window"), QStringLiteral("compatibility check")}));
}

TEST_F(DupliqaAppDelegateTest, theSignUpWindowOfAScanStartIsOnlyClosedWhenItEnds)
{
    if (!webPagesWork())
        GTEST_SKIP() << skipReason;
    startWithScanWindow();
    steps.clear();

    // From the second launch on, a user whose sign-up never ended is offered it once a scan starts.
    DQNotificationCenter::defaultCenter().post(DQDuplicatesLocator::scanStartedNotification());
    ASSERT_TRUE(dqtest::spinUntil([&] { return delegate->tutorialController() != nullptr; }, 5s));
    // Separate mode is what tells this window from the tutorial of a first launch. The same
    // closing notification must then end the window without starting a hand-over.
    EXPECT_TRUE(delegate->tutorialController()->runningInSeparateMode());

    DQNotificationCenter::defaultCenter().post(DQTutorialWindowController::ShowScanWindowNotification,
                                               delegate->tutorialController());
    ASSERT_TRUE(dqtest::spinUntil([&] { return delegate->tutorialController() == nullptr; }, 5s));
    // The window is already gone here. The additional time lets a mistaken hand-over, which could
    // come a little later, leave its mark in the steps before they are checked.
    dqtest::spinFor(50ms);
    // No hand-over: the scan window was there all along.
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(DupliqaAppDelegateTest, aLateHandOverWithoutATutorialRunsTheScanWindowSetUpAgain)
{
    startWithScanWindow();
    steps.clear();
    DQNotificationCenter::defaultCenter().post(DQTutorialWindowController::ShowScanWindowNotification);
    ASSERT_TRUE(dqtest::spinUntil([&] { return !steps.isEmpty(); }, 5s));
    // No scan window step appears, because the existing controller is kept and only its set-up is
    // repeated.
    EXPECT_EQ(steps, QStringList{QStringLiteral("compatibility check")});
    EXPECT_TRUE(scanWindow().window()->isVisible());
}

// --- quitting -------------------------------------------------------------------------------------

TEST_F(DupliqaAppDelegateTest, theQuitQuestionIsAskedOnlyWhileAScanRunsAndNothingWasChosen)
{
    enum Outcome { Ask, Cancel, Quit };
    const int states[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10};
    for (const int state : states) {
        for (const int status : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", status " << status);
            // Reads from left to right. State 1 with status 0 asks; state 1 with status 1 cancels
            // and with status 2 quits, since a choice has been made already. Outside states 1 and
            // 2 status 0 quits at once, but status 1 still cancels, as in state 0 with status 1.
            const Outcome expected = (state == 1 || state == 2) && status == 0 ? Ask : status == 1 ? Cancel : Quit;
            events.clear();
            startWithScanWindow();
            scanWindow().setWindowState(DQWindowState(state));
            delegate->setTerminationStatus(DQTerminationStatus(status));

            // Calls the decision alone instead of terminate(), so no quit is carried out and each
            // of the 30 combinations can be examined on a fresh delegate.
            const DupliqaAppDelegate::TerminateReply reply = delegate->applicationShouldTerminate();

            // Asking and cancelling give the same reply: while the question is open the quit is
            // held off, and the answer starts it anew. Only the open sheet tells the two apart.
            EXPECT_EQ(reply, expected == Quit ? DupliqaAppDelegate::TerminateNow : DupliqaAppDelegate::TerminateCancel);
            EXPECT_EQ(sheet() != nullptr, expected == Ask);
            if (expected == Ask) {
                EXPECT_EQ(sheet()->objectName(), QStringLiteral("QuitingDupliqaQuestion"));
            }
            EXPECT_EQ(quitEvents(), expected == Quit ? 1 : 0);
            // A cancel is used up by the request it stops: status 1 falls back to 0, so that the
            // next quit is judged afresh. The other outcomes leave the status as it was.
            EXPECT_EQ(delegate->terminationStatus(), expected == Cancel ? 0 : status);
            delegate.reset();
        }
    }
}

TEST_F(DupliqaAppDelegateTest, continuingTheScanCancelsTheQuitAndTheNextQuitAsksAgain)
{
    startWithScanWindow();
    scanWindow().setWindowState(DQWindowStateScanningWithFound);

    EXPECT_FALSE(delegate->terminate(nullptr));
    answerSheet("ContinueScanButton");
    // The status is 0 before the answer as well, so the closing of the sheet is the part that
    // shows the click was handled. The short spin after it gives a wrong exit time to be recorded.
    ASSERT_TRUE(dqtest::spinUntil([&] { return !sheet() && delegate->terminationStatus() == 0; }, 5s));
    dqtest::spinFor(20ms);
    EXPECT_EQ(exits(), 0);
    EXPECT_EQ(quitEvents(), 0);

    EXPECT_FALSE(delegate->terminate(nullptr));
    EXPECT_NE(sheet(), nullptr);
}

TEST_F(DupliqaAppDelegateTest, choosingToQuitEndsTheProgramAfterTheLastSteps)
{
    startWithScanWindow();
    scanWindow().setWindowState(DQWindowStateScanStarted);
    steps.clear();

    EXPECT_FALSE(delegate->terminate(nullptr));
    answerSheet("QuitDupliqaButton");
    ASSERT_TRUE(dqtest::spinUntil([&] { return exits() == 1; }, 10s));

    EXPECT_EQ(delegate->terminationStatus(), 2);
    EXPECT_EQ(quitEvents(), 1);
    // The rules are saved before the offer is made and before the exit, so whatever happens in the
    // offer, they have been stored. The list is compared whole, which also rules out a repeated
    // step.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("exclusion rules saved"), QStringLiteral("install offer"),
                                  QStringLiteral("exit 0")}));
    EXPECT_TRUE(quittingAtExit);
    EXPECT_TRUE(terminatedLoggedAtExit);
    // A second request while quitting does not start over.
    EXPECT_TRUE(delegate->terminate(nullptr));
    EXPECT_EQ(exits(), 1);
}

TEST_F(DupliqaAppDelegateTest, aQuitDuringARealScanFinishesItsStepsInOrderOnceTheWorkerHasLetGo)
{
    // Spreads 400 files of equal content over 20 folders, 12.5 MiB in all. The number is added to
    // the name after the folder is chosen: file 45 goes to folder 5 and is called file.bin45, so
    // files in one folder do not overwrite each other.
    for (int i = 0; i < 400; ++i)
        tree.write(QStringLiteral("scan/%1/file.bin").arg(i % 20) + QString::number(i), QByteArray(32 * 1024, 'x'));
    startWithScanWindow();
    // Holding the scan lock keeps the worker from ending (it waits for the lock before its first
    // step), so the quit is sure to find it running.
    std::unique_lock<std::mutex> otherScan = DQScanLock::acquire();
    // Must come after the lock is taken, or the worker could run to its end before the quit is
    // requested.
    scanWindow().scanControl()->addFoldersForScan({tree.filePath(QStringLiteral("scan"))}, true);
    // The window's own question chose to quit (or the scan is already over): no question here.
    delegate->setTerminationStatus(DQTerminationStatusQuit);
    steps.clear();

    // True means that the quit is accepted, not that it is finished. With a worker still running,
    // none of the last steps has happened when this returns.
    EXPECT_TRUE(delegate->terminate(nullptr));
    // The quit goes on from the event loop. Requests that arrive meanwhile, from a timer or a
    // delayed call, find it under way and start nothing.
    int lateRequests = 0;
    DQMainThread::runAfter(delegate.get(), 0, [&] {
        ++lateRequests;
        EXPECT_TRUE(delegate->terminate(nullptr));
    });
    DQMainThread::runAfter(delegate.get(), 20, [&] {
        ++lateRequests;
        delegate->terminateWithoutQuestions();
    });
    // Both delayed requests write to a local counter, so the test waits until they have run. The
    // further 50 ms would reveal a quit that one of them had started on its own.
    ASSERT_TRUE(dqtest::spinUntil([&] { return lateRequests == 2; }, 5s));
    dqtest::spinFor(50ms);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(DQMainThread::isQuitting()) << "the worker's requests are still served";
    ASSERT_NE(delegate->quitSequence(), nullptr);
    // In this phase the quit waits for the worker and goes on answering it. The process-wide
    // quitting flag is raised only later, since the worker's requests have to be served until it
    // ends.
    EXPECT_EQ(delegate->quitSequence()->phase(), DQQuitSequence::Phase::ServingWorker);

    // Lets the worker take the lock and come to its end, which is what the waiting quit needs to
    // go on.
    otherScan.unlock();
    ASSERT_TRUE(dqtest::spinUntil([&] { return exits() == 1; }, 10s));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("exclusion rules saved"), QStringLiteral("install offer"),
                                  QStringLiteral("exit 0")}));
    EXPECT_TRUE(workerGoneAtExit);
    EXPECT_TRUE(quittingAtExit);
    EXPECT_TRUE(terminatedLoggedAtExit);
    // This line would mean that the quit had given up waiting. Its absence, together with
    // workerGoneAtExit, shows that the steps ran because the worker had really ended.
    EXPECT_FALSE(logged.contains(QStringLiteral("The scan did not end in time; quitting while it winds down.")));
    dqtest::spinFor(50ms);
    // Three requests to quit were made in all, and one exit is recorded.
    EXPECT_EQ(exits(), 1);
}

TEST_F(DupliqaAppDelegateTest, theInstallOfferRunsOnAnAskedQuitUnlessSuppressed)
{
    for (const bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed);
        steps.clear();
        defaults.setBool(DQInstallController::SuppressAppShouldBeMovedKey, suppressed);
        startWithScanWindow();
        steps.clear();
        // No scan is running, so the last steps are carried out inside this call and can be
        // checked without spinning the event loop.
        EXPECT_TRUE(delegate->terminate(nullptr));
        EXPECT_EQ(steps.contains(QStringLiteral("install offer")), !suppressed);
        delegate.reset();
    }
}

TEST_F(DupliqaAppDelegateTest, aTerminationSignalQuitsAtOnceWithoutQuestionsOrOffer)
{
    // Setting the window state makes the delegate believe that a scan is under way without
    // starting a worker. An ordinary quit would ask here; this one must neither ask nor wait, so
    // the steps are complete as soon as the call returns. The rules are saved all the same.
    startWithScanWindow();
    scanWindow().setWindowState(DQWindowStateScanStarted);
    steps.clear();

    delegate->terminateWithoutQuestions();

    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("exclusion rules saved"), QStringLiteral("exit 0")}));
    EXPECT_TRUE(terminatedLoggedAtExit);
}

TEST_F(DupliqaAppDelegateTest, theSessionEndAsksWhileScanningAndLetsTheAnswerDecideAfterwards)
{
    const QString saved = QStringLiteral("exclusion rules saved");
    const QStringList quitSteps{saved, QStringLiteral("install offer"), QStringLiteral("exit 0")};
    // One way for the session to end. goesOn is what commitData() returns at once, whereas
    // statusAfter and stepsAfter are checked after the answer, if there is one, has been dealt
    // with.
    struct Case
    {
        const char *name;
        DQWindowState state;
        // The reply of the callback given to commitData(), which says whether the program may put
        // a question to the user now. interactionRequests is how often the callback is expected to
        // be called.
        bool interaction;
        bool otherSheetUp;
        bool goesOn;
        const char *answer; // the button clicked in the question that opened, or null for none
        DQTerminationStatus statusAfter;
        QStringList stepsAfter;
        int interactionRequests;
    };
    // When idle there is nothing to ask, so the rules are saved and the session goes on. While
    // scanning with no way to ask, because interaction is refused or another sheet is up, the
    // status becomes quit and the session goes on too. Only an open question holds the session
    // back: continuing then saves nothing, and quitting runs the complete quit including the exit.
    const Case cases[] = {
        {"idle", DQWindowStateDropZone, true, false, true, nullptr, DQTerminationStatusNone, {saved}, 0},
        {"scanning, no interaction",
         DQWindowStateScanStarted,
         false,
         false,
         true,
         nullptr,
         DQTerminationStatusQuit,
         {saved},
         1},
        {"scanning, another sheet up",
         DQWindowStateScanStarted,
         true,
         true,
         true,
         nullptr,
         DQTerminationStatusQuit,
         {saved},
         1},
        {"scanning, continue",
         DQWindowStateScanningWithFound,
         true,
         false,
         false,
         "ContinueScanButton",
         DQTerminationStatusNone,
         {},
         1},
        {"scanning, quit", DQWindowStateScanningWithFound, true, false, false, "QuitDupliqaButton",
         DQTerminationStatusQuit, quitSteps, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startWithScanWindow();
        scanWindow().setWindowState(c.state);
        if (c.otherSheetUp) {
            // Opens the folder sheet, which occupies the window's one place for a sheet. The
            // question therefore cannot be shown even though interaction is allowed.
            scanWindow().addScanPath(scanWindow().plusButton());
            ASSERT_NE(sheet(), nullptr);
        }
        steps.clear();
        int requests = 0;
        const bool goesOn = delegate->commitData([&] {
            ++requests;
            return c.interaction;
        });
        // Answered at once: the question, when there is one, is still open.
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(requests, c.interactionRequests);
        // The object name is needed because in one case a sheet is up that is not the question.
        const bool asked = sheet() && sheet()->objectName() == QStringLiteral("QuitingDupliqaQuestion");
        EXPECT_EQ(asked, c.answer != nullptr);
        if (c.answer && asked) {
            answerSheet(c.answer);
            ASSERT_TRUE(dqtest::spinUntil([&] { return !sheet(); }, 5s));
            dqtest::spinFor(50ms);
        }
        EXPECT_EQ(delegate->terminationStatus(), c.statusAfter);
        EXPECT_EQ(steps, c.stepsAfter);
        // Here commitData() has saved the rules but not quit. When scanning, it is the status set
        // there that keeps this request from asking; when idle, the state alone does.
        if (c.goesOn) {
            // The quit that follows the session's end is not asked about again.
            EXPECT_TRUE(delegate->terminate(nullptr));
            EXPECT_EQ(steps.count(QStringLiteral("exit 0")), 1);
        }
        delegate.reset();
    }
}

// --- folders from outside -------------------------------------------------------------------------

TEST_F(DupliqaAppDelegateTest, foldersOpenedWithTheProgramJoinTheDropZoneWithoutStartingAScan)
{
    const QString photos = tree.mkdir(QStringLiteral("Photos"));
    const QString music = tree.mkdir(QStringLiteral("Music"));
    // A plain file and a symbolic link to a folder are handed over beside a real folder. Neither
    // may reach the drop zone, not even the link, although what it points to is a folder.
    const QString file = tree.write(QStringLiteral("notes.txt"), "text");
    const QString link = tree.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(music, link));
    const QVariantMap iconDrop =
        event(QStringLiteral("Dropzone"), QStringLiteral("Add Items"), QStringLiteral("Drag and Drop \u2013 Icon"));

    startWithScanWindow();
    events.clear();
    // The event is sent at once and describes the drop, not its outcome: one for three paths, and
    // also one further down where only a file is dropped and nothing is added.
    delegate->openFiles({photos, file, link});
    EXPECT_EQ(events, QList<QVariantMap>{iconDrop});
    // Taken 0.7 s later, not at once.
    EXPECT_TRUE(scanWindow().droppedItemsArray().isEmpty());
    ASSERT_TRUE(dqtest::spinUntil([&] { return !scanWindow().droppedItemsArray().isEmpty(); }, 10s));
    EXPECT_EQ(scanWindow().droppedItemsArray(), QStringList{photos});
    EXPECT_EQ(scanWindow().windowState(), 0);

    // Merged with the folders already there.
    delegate->checkAndAddFoldersForScan({music, photos});
    // Photos is given a second time together with Music, and the result is two folders, not three.
    EXPECT_EQ(scanWindow().droppedItemsArray().size(), 2);
    EXPECT_TRUE(scanWindow().droppedItemsArray().contains(music));

    // Only files: the event, then the log line.
    logged.clear();
    events.clear();
    delegate->openFiles({file});
    EXPECT_EQ(events, QList<QVariantMap>{iconDrop});
    ASSERT_TRUE(dqtest::spinUntil([&] { return !logged.isEmpty(); }, 10s));
    EXPECT_EQ(logged, QStringList{QStringLiteral("Nothing to scan in %1").arg(file)});
}

TEST_F(DupliqaAppDelegateTest, foldersArrivingOutsideTheDropZoneAreDropped)
{
    const QString photos = tree.mkdir(QStringLiteral("Photos"));
    startWithScanWindow();

    // While a scan runs icon drops are not taken at all.
    scanWindow().setWindowState(DQWindowStateScanStarted);
    events.clear();
    delegate->openFiles({photos});
    EXPECT_TRUE(events.isEmpty());

    // The state that counts is the one when the folders arrive, 0.7 s after the drop.
    scanWindow().setWindowState(DQWindowStateDropZone);
    delegate->openFiles({photos});
    EXPECT_EQ(events.size(), 1);
    scanWindow().setWindowState(DQWindowStateResultsShown);
    // A count multiplied by 2ms gives twice the delay, 1.4 s for a delay of 0.7 s. The folders
    // have then surely arrived and been judged by the state in force at that moment, not by the
    // one in which they were dropped.
    dqtest::spinFor(DupliqaAppDelegate::IconDropDelayMilliseconds * 2ms);
    EXPECT_TRUE(scanWindow().droppedItemsArray().isEmpty());

    // The results, or any state but the drop zone: nothing joins.
    for (const int state : {1, 3, 7, 10}) {
        scanWindow().setWindowState(DQWindowState(state));
        delegate->checkAndAddFoldersForScan({photos});
        EXPECT_TRUE(scanWindow().droppedItemsArray().isEmpty()) << state;
    }
}

TEST_F(DupliqaAppDelegateTest, theProcessHomeStandsForTheRealHome)
{
    const QString realHome = tree.mkdir(QStringLiteral("real-home"));
    // The override holds for the whole process, so it is taken back right after the call that
    // needs it. The path given is the process home, yet the drop zone has to name the real one.
    DQUserAccount::setRealHomeDirectoryForTesting(realHome);
    startWithScanWindow();
    delegate->checkAndAddFoldersForScan({DQUserAccount::processHomeDirectory()});
    DQUserAccount::setRealHomeDirectoryForTesting(QString());
    EXPECT_EQ(scanWindow().droppedItemsArray(), QStringList{realHome});
}

TEST_F(DupliqaAppDelegateTest, aSecondStartsFoldersReachTheDropZoneOverTheSessionBus)
{
    // A bus of its own keeps the test away from the user's session. Two connections are opened on
    // it, one for the running program and one for the later start, as two processes would have.
    dqtest::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    const QDBusConnection served = bus.connect(QStringLiteral("running-copy"));
    const QDBusConnection later = bus.connect(QStringLiteral("second-start"));
    const QString photos = tree.mkdir(QStringLiteral("Photos"));

    // start() cannot be used, because the connection has to be in the environment before the
    // delegate is constructed. The settings are written after that but still ahead of the launch
    // callback, in time for the launch to choose the scan window.
    delegate = std::make_unique<DupliqaAppDelegate>([&] {
        DupliqaAppDelegate::Environment env = environment();
        env.servicesBus = served;
        return env;
    }());
    defaults.setBool(DupliqaAppDelegate::WelcomeTutorialWasShownKey, true);
    defaults.setBool(DupliqaAppDelegate::SubscriptionStepWasShownKey, true);
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(delegate->servicesProvider(), nullptr);
    ASSERT_TRUE(delegate->servicesProvider()->isRegistered());

    // The relative path does not spoil the hand-over, which still counts as done, but it is left
    // out on the way: only the absolute folder arrives in the drop zone.
    EXPECT_EQ(dqtest::handOverFromAnotherStart(later, {photos, QStringLiteral("relative")}).result,
              DQServiceProvider::HandOverResult::HandedOver);

    ASSERT_TRUE(dqtest::spinUntil([&] { return !scanWindow().droppedItemsArray().isEmpty(); }, 10s));
    EXPECT_EQ(scanWindow().droppedItemsArray(), QStringList{photos});
    EXPECT_EQ(scanWindow().windowState(), 0);
    // The bus is local to this test and would be gone before TearDown resets the delegate, so the
    // delegate has to let go of its connection here.
    delegate.reset();
}

TEST(DupliqaAppDelegateArgumentsTest, onlyPlainArgumentsAreOpenedPaths)
{
    struct Case
    {
        QStringList arguments;
        QStringList paths;
    };
    // The program's own name is skipped and an option with one dash takes the next argument as its
    // value. For -MinScanSize that is -1, which does not count as an option of its own, or it
    // would swallow the path behind it. -Flag has no value because another option follows, and
    // -Other takes one. A double dash takes no value, and a single dash is not a path.
    const Case cases[] = {
        {{"dupliqa"}, {}},
        {{"dupliqa", "/home/ann/Photos", "/tmp/x"}, {"/home/ann/Photos", "/tmp/x"}},
        {{"dupliqa", "-ShowDebugMenu", "YES", "/tmp/x"}, {"/tmp/x"}},
        {{"dupliqa", "-MinScanSize", "-1", "/tmp/x"}, {"/tmp/x"}},
        {{"dupliqa", "-Flag", "-Other", "value", "relative"}, {"relative"}},
        {{"dupliqa", "--long-option", "/tmp/x", "-"}, {"/tmp/x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(DupliqaAppDelegate::openedPathsFromArguments(c.arguments), c.paths);
    }
}

// --- the main menu ----------------------------------------------------------------------------------

// The states in which each tagged item may be chosen, written out from the menu's rules.
struct TagRule
{
    int tag;
    QSet<int> states;        // with marked files in the collector
    QSet<int> statesIfEmpty; // with none marked
};

const QSet<int> kAllStates{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The two sets differ only for 62 and 251, the items that need marked files: in state 8, tag 62 is
// enabled with files marked and disabled without. A change to a menu rule has to be entered here
// by hand, which is what makes the table an independent check.
const TagRule kTagRules[] = {
    {21, {1, 2, 3, 4, 5, 6, 7, 10}, {1, 2, 3, 4, 5, 6, 7, 10}}, // New Scan
    {22, {0}, {0}},                                             // Add Folder
    {24, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7}},                     // Rescan
    {31, {7}, {7}},                                             // Find
    {51, {2, 3}, {2, 3}},                                       // Show Results
    {52, {7}, {7}},                                             // Back to Scan
    {53, {7, 8, 9, 10}, {7, 8, 9, 10}},                         // Enter Full Screen
    {61, {7}, {7}},                                             // Auto Select
    {62, {7, 8, 10}, {}},                                       // Show Selected Duplicates
    {63, {7, 8}, {7, 8}},                                       // Deselect All
    {64, {7}, {7}},                                             // Select All Duplicates in
    {65, {7}, {7}},                                             // Keep the Oldest
    {66, {7}, {7}},                                             // Keep the Newest
    {231, {0}, {0}},
    {232, {0}, {0}},
    {233, {0}, {0}},
    {234, {0}, {0}},
    {235, {0}, {0}},
    {236, {0}, {0}},
    {237, {0}, {0}},       // the standard folders
    {251, kAllStates, {}}, // Export Selected Duplicates
};

// Returns the first item that carries the tag, or null if there is none; the caller has to check
// before using it.
QAction *itemWithTag(DQMainMenu &menu, int tag)
{
    for (QAction *item : menu.items()) {
        if (DQMainMenu::tag(item) == tag)
            return item;
    }
    return nullptr;
}

TEST_F(DupliqaAppDelegateTest, eachItemIsEnabledInTheStatesOfItsTagAsSoonAsTheStateChanges)
{
    startWithScanWindow();
    DQMainMenu &menu = *delegate->mainMenu();
    // Runs with marked files first and then empties the totals, so the second round also shows
    // that the items forget the earlier marks. With 21 rules and 11 states this makes 462 checks
    // over both rounds.
    for (const bool marked : {true, false}) {
        if (marked)
            scanWindow().collectorTotals()->addDeltas(4096, 2);
        else
            scanWindow().collectorTotals()->reset();
        // Checks the preparation itself. Were the totals not to reach the controller, the table
        // would be compared under the wrong heading.
        ASSERT_EQ(scanWindow().collectorNotEmpty(), marked);
        for (int state = 0; state <= 10; ++state) {
            // Nothing asks the menu: the items must already follow, as a shortcut would find them.
            scanWindow().setWindowState(DQWindowState(state));
            for (const TagRule &rule : kTagRules) {
                SCOPED_TRACE(testing::Message() << "tag " << rule.tag << ", state " << state << ", marked " << marked);
                QAction *item = itemWithTag(menu, rule.tag);
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->isEnabled(), (marked ? rule.states : rule.statesIfEmpty).contains(state));
            }
            // Untagged items do not depend on the state.
            EXPECT_TRUE(menu.item(QStringLiteral("FAQAction"))->isEnabled());
            EXPECT_TRUE(menu.item(QStringLiteral("terminate"))->isEnabled());
        }
    }
}

TEST_F(DupliqaAppDelegateTest, theFolderSheetAndAHiddenWindowTakeTheFolderItemsAway)
{
    startWithScanWindow();
    DQMainMenu &menu = *delegate->mainMenu();
    QAction *home = menu.item(QStringLiteral("scanHomeFolder"));
    QAction *addFolder = menu.item(QStringLiteral("openFile"));
    ASSERT_TRUE(home->isEnabled());
    ASSERT_TRUE(addFolder->isEnabled());

    addFolder->trigger();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(scanWindow().openPanelIsShown());
    EXPECT_FALSE(home->isEnabled());
    EXPECT_FALSE(menu.item(QStringLiteral("scanPictures"))->isEnabled());
    sheet()->reject();
    // The sheet is rejected at once, but the record that the panel is open may be cleared only
    // when its end has been handled, so the test waits for that before looking at the items.
    ASSERT_TRUE(dqtest::spinUntil([this] { return !scanWindow().openPanelIsShown(); }, 5s));
    EXPECT_TRUE(home->isEnabled());

    scanWindow().window()->hide();
    EXPECT_FALSE(addFolder->isEnabled());
    EXPECT_TRUE(home->isEnabled()); // the standard folders do not need the window shown
    scanWindow().window()->show();
    EXPECT_TRUE(addFolder->isEnabled());
}

TEST_F(DupliqaAppDelegateTest, whileTheExportPanelIsOpenEveryItemIsDisabled)
{
    startWithScanWindow();
    DQMainMenu &menu = *delegate->mainMenu();
    menu.setWindowHooks({[] {}, [] {}});
    // Sets the flag without opening a panel, which is enough for the whole menu to be disabled,
    // untagged items included.
    delegate->setExportPanelIsOpened(true);
    for (QAction *item : menu.items()) {
        SCOPED_TRACE(item->objectName().toStdString());
        EXPECT_FALSE(item->isEnabled());
    }
    // The export's end, however it came, gives them back.
    DQNotificationCenter::defaultCenter().post(DQDuplicatesController::exportPanelDidCloseNotification(), this);
    // The notification came from the fixture, not from a duplicates controller, so the delegate
    // has to accept it whoever sends it. Were it missed, the menu would stay disabled for the rest
    // of the run.
    EXPECT_FALSE(delegate->exportPanelIsOpened());
    EXPECT_TRUE(menu.item(QStringLiteral("showPreferences"))->isEnabled());
    EXPECT_TRUE(menu.item(QStringLiteral("scanHomeFolder"))->isEnabled());
}

TEST_F(DupliqaAppDelegateTest, anExportWithoutResultsNeverLeavesTheMenuDisabled)
{
    startWithScanWindow();
    // Marks and state are set by hand, so the item is enabled although no scan has produced
    // results. The export then finds nothing to write, opens no panel and must lower the flag
    // again itself, as no closing of a panel will do it.
    scanWindow().collectorTotals()->addDeltas(10, 1);
    scanWindow().setWindowState(DQWindowStateResultsShown);
    QAction *exportItem = delegate->mainMenu()->item(QStringLiteral("exportSelectedDupes"));
    ASSERT_TRUE(exportItem->isEnabled());
    exportItem->trigger();
    EXPECT_FALSE(delegate->exportPanelIsOpened());
    EXPECT_EQ(delegate->exportPanel(), nullptr);
    EXPECT_TRUE(exportItem->isEnabled());
}

TEST_F(DupliqaAppDelegateTest, itemsTagged12And13AreHiddenAndNeverEnabled)
{
    startWithScanWindow();
    for (const int tag : {12, 13}) {
        // An item outside the menu, carrying only the tag. It is validated twice to show that the
        // item stays hidden and does not switch back on the next check.
        QAction item(QStringLiteral("Hidden"));
        item.setData(tag);
        EXPECT_FALSE(delegate->validateMenuItem(&item));
        EXPECT_FALSE(item.isVisible());
        EXPECT_FALSE(delegate->validateMenuItem(&item));
        EXPECT_FALSE(item.isVisible());
    }
}

TEST_F(DupliqaAppDelegateTest, theCollectorItemIsTitledHideInStates8And10)
{
    startWithScanWindow();
    scanWindow().collectorTotals()->addDeltas(10, 1);
    QAction *item = delegate->mainMenu()->item(QStringLiteral("showCollector"));
    const QString show = QStringLiteral("Show Selected Duplicates");
    const QString hide = QStringLiteral("Hide Selected Duplicates");
    // The wording alternates from row to row, so each change of state has to change the title.
    // State 9 gets its title too although the item is disabled there, as the last lines show.
    const std::pair<DQWindowState, QString> cases[] = {{DQWindowStateResultsShown, show},
                                                       {DQWindowStateCollectorOpen, hide},
                                                       {DQWindowStateRemoving, show},
                                                       {DQWindowStateCleanupComplete, hide}};
    for (const auto &[state, title] : cases) {
        scanWindow().setWindowState(state);
        EXPECT_EQ(item->text(), title) << int(state);
    }
    EXPECT_TRUE(item->isEnabled()); // 10, with files marked
    scanWindow().setWindowState(DQWindowStateRemoving);
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(DupliqaAppDelegateTest, theAboutAndPreferencesWindowsAreMadeOnceAndKept)
{
    startWithScanWindow();
    DQMainMenu &menu = *delegate->mainMenu();
    QAction *about = menu.item(QStringLiteral("showAboutPanel"));
    ASSERT_TRUE(about->isEnabled());
    about->trigger();
    DQAboutPanelController *controller = delegate->aboutPanelController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->window()->isVisible());
    // Hiding the window between the two triggers separates two things: the same controller must be
    // kept, and its window must be shown again.
    controller->window()->hide();
    about->trigger();
    EXPECT_EQ(delegate->aboutPanelController(), controller);
    EXPECT_TRUE(controller->window()->isVisible());

    // The preferences work on the program's settings (here the test's own).
    QAction *preferencesItem = menu.item(QStringLiteral("showPreferences"));
    ASSERT_TRUE(preferencesItem->isEnabled());
    preferencesItem->trigger();
    DQPreferencesWindowController *preferencesWindow = delegate->preferencesWindowController();
    ASSERT_NE(preferencesWindow, nullptr);
    EXPECT_TRUE(preferencesWindow->window()->isVisible());
    preferencesWindow->window()->hide();
    preferencesItem->trigger();
    EXPECT_EQ(delegate->preferencesWindowController(), preferencesWindow);
    EXPECT_TRUE(preferencesWindow->window()->isVisible());
}

TEST_F(DupliqaAppDelegateTest, eachCommandChosenInTheMenuSendsOneEventAndButtonsSendNone)
{
    startWithScanWindow();
    DQMainMenu &menu = *delegate->mainMenu();
    int preferencesShown = 0;
    // The hooks replace the showing of both windows by a counter and an empty function. The
    // commands are thus performed and reported without a window coming up.
    menu.setWindowHooks({[&] { ++preferencesShown; }, [] {}});
    struct Case
    {
        const char *action;
        DQWindowState state;
        const char *label; // none: the command is not reported
    };
    // Each row names a state in which its item is enabled, since a disabled action cannot be
    // triggered. The label is the item's text and is reported as the event's action, with the
    // event's own label left empty.
    const Case cases[] = {
        {"showPreferences", DQWindowStateDropZone, "Preferences\u2026"},
        {"showAboutPanel", DQWindowStateDropZone, "About Dupliqa"},
        {"FAQAction", DQWindowStateDropZone, "Dupliqa Help"},
        {"supportAction", DQWindowStateDropZone, "Contact Support"},
        {"requestFeatureAction", DQWindowStateDropZone, "Suggest a Feature..."},
        {"searchAction", DQWindowStateResultsShown, "Find\u2026"},
        {"keepAllOldestFiles", DQWindowStateResultsShown, "Keep the Oldest Files"},
        {"performMiniaturize", DQWindowStateDropZone, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // A new recorder for each command, so that exactly one event means one for this command
        // and not a remainder of the one before.
        SWTestAnalyticsRecorder recorder;
        scanWindow().setWindowState(c.state);
        QAction *item = menu.item(QString::fromLatin1(c.action));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        if (!c.label) {
            EXPECT_TRUE(recorder.events.isEmpty());
            continue;
        }
        ASSERT_EQ(recorder.events.size(), 1);
        EXPECT_EQ(recorder.events.first(), event(QStringLiteral("Menu Items"), QString::fromUtf8(c.label), QString()));
    }
    scanWindow().setWindowState(DQWindowStateDropZone);

    SWTestAnalyticsRecorder recorder;
    QPushButton button;
    // The same command sent by a button is performed but not reported: the report depends on the
    // sender being a menu item. The counter reaches 2, one from the first row of the table and one
    // from here.
    EXPECT_TRUE(DQApplication::sendAction(QStringLiteral("showPreferences"), delegate.get(), &button));
    EXPECT_EQ(preferencesShown, 2);
    // Nothing performs an unknown command, or one whose window is missing: no report either.
    QAction stray;
    EXPECT_FALSE(DQApplication::sendAction(QStringLiteral("noSuchCommand"), delegate.get(), &stray));
    // Hooks that are not set differ from hooks that do nothing: without one, showPreferences has
    // nobody to perform it, the call returns false and no event is sent.
    menu.setWindowHooks({});
    EXPECT_FALSE(DQApplication::sendAction(QStringLiteral("showPreferences"), delegate.get(), &stray));
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(DupliqaAppDelegateTest, deselectAllUnmarksTheResultsInState7AndPutsTheListBackInTheCollector)
{
    startWithScanWindow();
    QAction *deselect = delegate->mainMenu()->item(QStringLiteral("putAllFilesBack"));
    const QVariantMap resultsDeselect =
        event(QStringLiteral("Scan Results"), QStringLiteral("Remove Selection"), QStringLiteral("All"));
    // The menu event is sent in both states, but the event of the results list only in state 7.
    // Its absence in state 8 shows that the command took the other path there, although the item
    // is the same.
    const std::pair<DQWindowState, bool> cases[] = {{DQWindowStateResultsShown, true},
                                                    {DQWindowStateCollectorOpen, false}};
    for (const auto &[state, fromResults] : cases) {
        SCOPED_TRACE(int(state));
        SWTestAnalyticsRecorder recorder;
        scanWindow().setWindowState(state);
        ASSERT_TRUE(deselect->isEnabled());
        deselect->trigger();
        EXPECT_EQ(recorder.events.contains(resultsDeselect), fromResults);
        EXPECT_TRUE(recorder.events.contains(
            event(QStringLiteral("Menu Items"), QStringLiteral("Deselect All Duplicates"), QString())));
    }
}

TEST_F(DupliqaAppDelegateTest, aShortcutWhoseMomentHasPassedIsDroppedUnsent)
{
    startWithScanWindow();
    SWTestAnalyticsRecorder recorder;
    QAction *rescan = delegate->mainMenu()->item(QStringLiteral("rescan"));
    scanWindow().setWindowState(DQWindowStateDuplicatesFound);
    ASSERT_TRUE(rescan->isEnabled());
    // A change the menu was not told of: the item is still enabled, and the check at the trigger stops it.
    delegate->setExportPanelIsOpened(true);
    // Opening the panel has disabled the item, and triggering a disabled action does nothing at
    // all. Enabling it by hand lets the trigger through to the check being tested, which must stop
    // the command and disable the item again.
    rescan->setEnabled(true);
    rescan->trigger();
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_FALSE(rescan->isEnabled());
}

TEST_F(DupliqaAppDelegateTest, supportLinksCarryTheSiteArgumentsAsTheirQuery)
{
    startWithScanWindow();
    // The host is taken from the settings, so it can be set here and recognised in each link. The
    // expected arguments are read from the same preferences the delegate uses.
    defaults.setString(QStringLiteral("SiteHost"), QStringLiteral("https://support.example.org"));
    const QString arguments = preferences->defaultSiteArguments();
    const std::pair<int, const char *> pages[] = {
        {DupliqaAppDelegate::SupportContact, "/app_help_request/contact_support"},
        {DupliqaAppDelegate::SupportFAQ, "/app_help_request/faq"},
        {DupliqaAppDelegate::SupportSuggestFeature, "/app_help_request/suggest_feature"}};
    for (const auto &[code, path] : pages) {
        SCOPED_TRACE(path);
        openedUrls.clear();
        delegate->goSupportWithAction(code);
        ASSERT_EQ(openedUrls.size(), 1);
        const QUrl &url = openedUrls.first();
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.host(), QStringLiteral("support.example.org"));
        EXPECT_EQ(url.path(), QString::fromLatin1(path));
        // Compared in encoded form, since decoding could make two differently written queries look
        // alike.
        EXPECT_EQ(url.query(QUrl::FullyEncoded), arguments);
    }
    // A code without a page opens nothing and says so in the log.
    openedUrls.clear();
    delegate->goSupportWithAction(7);
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("Failed to create URL object from string ")));

    openUrlSucceeds = false;
    delegate->goSupportWithAction(DupliqaAppDelegate::SupportFAQ);
    // The log line contains the whole link. Only its beginning is compared, up to the question
    // mark, because the arguments after it are checked above.
    EXPECT_TRUE(logged.last().startsWith(
        QStringLiteral("Didn't succeed in opening this url: https://support.example.org/app_help_request/faq?")));
}

TEST_F(DupliqaAppDelegateTest, theMenuBarComesUpOverTheScanWindowWithItsItemsAsTheStateAllows)
{
    startWithScanWindow();
    DQMainWindow *window = scanWindow().window();
    ASSERT_TRUE(dqtest::spinUntil([window] { return window->isVisible(); }, 2s));
    DQMainMenu &menu = *delegate->mainMenu();
    EXPECT_EQ(menu.menuBar()->window(), window);
    menu.revealMenuBar();
    QMenu *file = menu.menus().at(1);
    // Opens the menu as a click would. The drop-down is a window of its own and becomes visible
    // through the event loop, hence the wait.
    menu.menuBar()->setActiveAction(file->menuAction());
    ASSERT_TRUE(dqtest::spinUntil([file] { return file->isVisible(); }, 2s));
    dqtest::spinFor(100ms);
    EXPECT_TRUE(menu.menuBar()->isVisible());
    // The drop zone: folders may be added, nothing found yet may be rescanned.
    EXPECT_TRUE(menu.item(QStringLiteral("openFile"))->isEnabled());
    EXPECT_FALSE(menu.item(QStringLiteral("rescan"))->isEnabled());
    // The picture is made only when the variable names a folder. It checks nothing, so an ordinary
    // run does not depend on it.
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty()) {
        const QImage open = file->grab().toImage();
        // The drop-down is placed in screen coordinates, while the picture begins at the window's
        // corner. With the menu at (130, 84) and the window at (100, 50), it is drawn at (30, 34).
        const QPoint at = file->pos() - window->mapToGlobal(QPoint(0, 0));
        QImage picture = window->grab().toImage();
        QPainter painter(&picture);
        painter.drawImage(at, open);
        painter.end();
        picture.save(QDir(folder).filePath(QStringLiteral("scan-window-menu.png")));
    }
    // An open drop-down holds the mouse and keyboard input, so it is closed before the windows are
    // taken down.
    file->hide();
}

TEST_F(DupliqaAppDelegateTest, exportingTheMarkedCopiesHoldsTheMenuUntilThePanelIsDoneWhicheverWayItEnds)
{
    const QByteArray content(64 * 1024, 'y');
    tree.write(QStringLiteral("scan/a/photo.bin"), content);
    tree.write(QStringLiteral("scan/b/photo copy.bin"), content);
    startWithScanWindow();
    DQMainMenu &menu = *delegate->mainMenu();
    scanWindow().scanControl()->addFoldersForScan({tree.filePath(QStringLiteral("scan"))}, true);
    ASSERT_TRUE(dqtest::spinUntil([this] { return scanWindow().windowState() == DQWindowStateDuplicatesFound; }, 20s));
    menu.item(QStringLiteral("showResultsAction"))->trigger();
    // The state changes before the results have finished moving in, so both are awaited. Marking
    // copies any earlier would act on a list that is not yet in place.
    ASSERT_TRUE(dqtest::spinUntil(
        [this] { return scanWindow().windowState() == DQWindowStateResultsShown && scanWindow().resultsMovedIn(); },
        10s));
    menu.item(QStringLiteral("autoCollect"))->trigger();
    ASSERT_TRUE(dqtest::spinUntil([this] { return scanWindow().collectorNotEmpty(); }, 10s));

    QAction *exportItem = menu.item(QStringLiteral("exportSelectedDupes"));
    // Cancelling comes first, so the written export also proves that a cancelled one leaves
    // everything ready for another try.
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "written" : "cancelled");
        ASSERT_TRUE(exportItem->isEnabled());
        exportItem->trigger();
        EXPECT_TRUE(delegate->exportPanelIsOpened());
        ASSERT_NE(delegate->exportPanel(), nullptr);
        for (QAction *item : menu.items())
            EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        QFileDialog *panel = delegate->exportPanel()->savePanel();
        ASSERT_NE(panel, nullptr);
        if (write) {
            panel->selectFile(tree.filePath(QStringLiteral("marked.txt")));
            // accept() is protected in QFileDialog but public in QDialog. The cast makes it
            // callable, and as the function is virtual, the file dialog's own version still runs.
            static_cast<QDialog *>(panel)->accept();
        } else {
            panel->reject();
        }
        // Checked without spinning: the flag and the items must be back as soon as the panel has
        // ended, both after cancelling and after writing.
        EXPECT_FALSE(delegate->exportPanelIsOpened());
        EXPECT_TRUE(exportItem->isEnabled());
        EXPECT_TRUE(menu.item(QStringLiteral("backToScanAction"))->isEnabled());
    }
    QFile list(tree.filePath(QStringLiteral("marked.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(list.readAll());
    // Of the two identical files only the one in folder b was marked. The search for photo.bin is
    // a true test for the other, because the marked name, photo copy.bin, does not contain that
    // text.
    EXPECT_TRUE(text.startsWith(tree.filePath(QStringLiteral("scan/b/photo copy.bin")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("photo.bin")));
}

TEST(DupliqaAppDelegateSupportLinkTest, aLoginNameWithLinkCharactersStaysOneValueOfTheQuery)
{
    DQPreferences::SiteArgumentValues values;
    values.product = QStringLiteral("Dupliqa");
    // Contains the characters that have a meaning in a link. Left as they are, the ampersand would
    // begin another parameter called cid, and the number sign would cut off the rest as a
    // fragment.
    values.user = QStringLiteral("ann&cid=evil #1?");
    // Strict mode makes a badly encoded link invalid, where the default would quietly repair it
    // and hide the mistake.
    const QUrl url(QStringLiteral("https://example.org/app_help_request/faq?") + DQPreferences::siteArguments(values),
                   QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded), values.user);
    // One cid is expected, the link's own. Two would mean that part of the login name had been
    // read as a parameter.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("cid")).size(), 1);
    EXPECT_TRUE(url.fragment().isEmpty());
}

} // namespace
