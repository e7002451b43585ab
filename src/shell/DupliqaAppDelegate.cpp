/*
 * Carries the program from launch to exit: it fills in default hooks, shows the first-run tutorial
 * or the scan window, passes folders on for scanning, runs menu commands by name and winds a scan
 * down before leaving. Outside effects such as analytics, notifications and opened links go
 * through functions in m_environment, which a caller may replace. The scan window controller is
 * made on demand, so code that uses it first creates it or tests for it. A quit goes from
 * terminate through applicationShouldTerminate and performTermination to applicationWillTerminate,
 * with m_terminationStatus carrying the user's answer from one attempt to the next.
 */
#include "shell/DupliqaAppDelegate.h"

#include "collector/DQCollectorViewController.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQIgnoreList.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/BRAnalyticsTracker.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQDirectoriesManager.h"
#include "engine/services/DQPreferences.h"
#include "engine/services/DQSeasonalDates.h"
#include "major-upgrade/BRMajorUpdateWindowController.h"
#include "platform/DQApplications.h"
#include "platform/DQFileSystem.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQScheduledNotifications.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQNamedImages.h"
#include "results/DQResultsViewController.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/SWScanItemControl.h"
#include "shell/BRAnalyticsWindowController.h"
#include "shell/DQAboutPanelController.h"
#include "shell/DQApplication.h"
#include "shell/DQEmailSubscriber.h"
#include "shell/DQExportSavePanel.h"
#include "shell/DQInstallController.h"
#include "shell/DQMainMenu.h"
#include "shell/DQMainMenuValidation.h"
#include "shell/DQNotificationController.h"
#include "shell/DQQuitSequence.h"
#include "shell/DQScheduler.h"
#include "shell/DQServiceProvider.h"
#include "shell/DQStatisticsController.h"
#include "shell/DQTutorialWindow.h"
#include "shell/DQTutorialWindowController.h"
#include "shell/DQWellcomeTutorialViewModel.h"
#include "shell/DQiAppsVersionChecker.h"
#include "shell/PVAnalyticsApprovalPanel.h"
#include "shell/kit/DQWindowAdditions.h"
#include "shell/preferences/DQPreferencesWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTimeZone>
#include <QUrl>

#include <cmath>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#ifndef DUPLIQA_BUILD_REV
// A build that defines no revision gets this text, which here only goes into the start-up log
// line.
#define DUPLIQA_BUILD_REV "dev"
#endif

// This flag and the next work as a pair: start-up shows the tutorial while either is false and
// sets both as soon as the window is up.
const QString DupliqaAppDelegate::WelcomeTutorialWasShownKey = QStringLiteral("WelcomeTutorialWasShown");
const QString DupliqaAppDelegate::SubscriptionStepWasShownKey = QStringLiteral("SubscriptionStepWasShown");
const QString DupliqaAppDelegate::UpgradeNotificationDateKey = QStringLiteral("UpgradeNotificationDate");
// Counts the launches before the present one until applicationDidFinishLaunching raises it. During
// start-up 0 therefore means the first launch.
const QString DupliqaAppDelegate::LaunchCountKey = QStringLiteral("LaunchCount");
const QString DupliqaAppDelegate::DontShowEasterEggsKey = QStringLiteral("DontShowEasterEggs");
const QString DupliqaAppDelegate::ShowDebugMenuKey = QStringLiteral("ShowDebugMenu");

namespace {

const QString kButtons = QStringLiteral("Buttons");
// Past this framework version the clean-up reminders exist.
constexpr double kRemindersFrameworkVersion = 1138;
// The return codes of the quit question: the alternate button (quit) and the default one (continue).
constexpr int kAlternateReturn = 0;
constexpr int kDefaultReturn = 1;

} // namespace

// Starts from an empty environment, so each function hook gets the default that the next
// constructor supplies.
DupliqaAppDelegate::DupliqaAppDelegate(QObject *parent) : DupliqaAppDelegate(Environment(), parent) {}

// Fills in only the hooks that the caller left empty, so a single one can be replaced without
// supplying the rest. Pointers such as defaults, preferences, arguments and servicesBus may stay
// null and are resolved where they are used. The menu validation gets a function instead of a
// pointer because the scan window controller does not exist yet and is made later.
DupliqaAppDelegate::DupliqaAppDelegate(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_menuValidation([this] { return static_cast<const DQScanWindowController *>(m_scanWindowController.get()); })
{
    // Refers to the member. The parameter has been moved from, so its hooks must not be read or
    // filled any more.
    Environment &env = m_environment;
    // QDateTime compares points in time, so a UTC value here compares correctly with a stored date
    // that has another time zone.
    if (!env.now)
        env.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!env.startAnalytics) {
        env.startAnalytics = [this] {
            BRAnalyticsTracker::defaultTracker();
            // The provider is handed to a static setter and may be called after this object has
            // gone, so it holds a guarded pointer instead of a plain this.
            QPointer<DupliqaAppDelegate> self(this);
            BRAnalyticsTracker::setDisplayInfoProvider([self]() -> std::optional<BRAnalyticsTracker::DisplayInfo> {
                // An info comes back in every case. Without a screen, or before there is a scan
                // window, the matching size keeps its initial value.
                BRAnalyticsTracker::DisplayInfo info;
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    info.screenSize = screen->size();
                if (self && self->scanWindowController() && self->scanWindowController()->window())
                    info.mainWindowSize = self->scanWindowController()->window()->size();
                return info;
            });
        };
    }
    if (!env.analyticsLaunchFinished)
        env.analyticsLaunchFinished = [] { BRAnalyticsTracker::defaultTracker().applicationDidFinishLaunching(); };
    if (!env.trackEvent)
        env.trackEvent = BRAnalyticsTracker::defaultEventHook();
    if (!env.trackView)
        env.trackView = BRAnalyticsTracker::defaultViewHook();
    if (!env.saveCampaign)
        env.saveCampaign = [] { BROrvaneCampaignManager::sharedInstance().saveCampaign(); };
    if (!env.startNotifications) {
        env.startNotifications = [] {
            // The returned references are dropped: the calls matter because they bring the two
            // shared instances into being, ready to post and receive.
            DQNotificationController::sharedInstance();
            DQScheduledNotifications::sharedInstance();
        };
    }
    if (!env.makeScanWindowController)
        env.makeScanWindowController = [] { return std::make_unique<DQScanWindowController>(); };
    if (!env.makeTutorial) {
        env.makeTutorial = [this](const DQWellcomeTutorialViewModel &model) {
            DQTutorialWindowController::Environment tutorial;
            // Read from m_environment when the tutorial is made, not when this lambda is, so the
            // tracking hooks filled in above are the ones it gets.
            tutorial.trackEvent = m_environment.trackEvent;
            tutorial.trackView = m_environment.trackView;
            return std::make_unique<DQTutorialWindowController>(model, std::move(tutorial));
        };
    }
    if (!env.retryPendingSubscription)
        env.retryPendingSubscription = [] { return DQEmailSubscriber::retryPendingSubscription(); };
    if (!env.checkForMajorUpdate)
        env.checkForMajorUpdate = BRMajorUpdateWindowController::checkForMajorUpdate;
    if (!env.updateConfigurationFile) {
        // A checker per check, which goes by itself when done: silently when configuration updates
        // are automatic, otherwise asking the user.
        env.updateConfigurationFile = [defaults = env.defaults, preferences = env.preferences] {
            // The lambda holds copies of two pointers and not this. Null ones are passed on as
            // they are, and the checker then falls back on the standard defaults and the shared
            // settings.
            DQiAppsVersionChecker::Environment environment;
            environment.defaults = defaults;
            environment.preferences = preferences;
            auto *checker = new DQiAppsVersionChecker(environment);
            // The same fallback as in preferences(), written out because the lambda has no access
            // to this object.
            if ((preferences ? *preferences : DQPreferences::sharedInstance()).autoUpdateConfigurationFiles())
                checker->updateConfigurationFile();
            else
                checker->checkSupportedVersions();
        };
    }
    if (!env.rescheduleExistingReminder)
        env.rescheduleExistingReminder = [] { DQScheduler::sharedInstance().rescheduleExistingReminder(); };
    if (!env.scheduleCleanReminder)
        env.scheduleCleanReminder = [] { DQScheduler::sharedInstance().scheduleCleanReminder(); };
    if (!env.isApplicationInstalled) {
        // An application counts as installed when a path is known for its identifier; an empty
        // path means it is not there.
        env.isApplicationInstalled = [](const QString &identifier) {
            return !DQApplications::pathForApplicationWithIdentifier(identifier).isEmpty();
        };
    }
    if (!env.saveExclusionRules)
        env.saveExclusionRules = [] { DQIgnoreList::sharedIgnoreList().synchronize(); };
    if (!env.installOffer)
        env.installOffer = [] { DQInstallController::handleApplicationLaunchOutOfAppsFodler(); };
    if (!env.exitApplication)
        env.exitApplication = [](int code) { QCoreApplication::exit(code); };
    if (!env.openUrl)
        env.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!env.showAnalyticsWindow) {
        // There may be no instance, since the analytics window exists only when it is wanted; the
        // command then does nothing.
        env.showAnalyticsWindow = [] {
            if (BRAnalyticsWindowController *analytics = BRAnalyticsWindowController::sharedInstance())
                analytics->showWindow();
        };
    }
    // The menu is complete before any scan window exists. attachMainMenu later puts it on the
    // window and connects the signals that keep its items up to date.
    buildMainMenu();

    // Without an application object neither the end of the event loop nor the session manager is
    // connected, and quitting relies on terminate alone.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &DupliqaAppDelegate::aboutToQuit);
#ifndef QT_NO_SESSIONMANAGER
        if (auto *gui = qobject_cast<QGuiApplication *>(app)) {
            // Direct: the session manager waits for the answer inside this call.
            connect(
                gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &manager) {
                    // Records whether commitData really requested interaction. It does so only
                    // while a scan is running and unanswered, so an idle program never asks the
                    // session manager for it.
                    bool asked = false;
                    const bool goOn = commitData([&manager, &asked] {
                        asked = true;
                        return manager.allowsInteraction();
                    });
                    // Gives the right to interact back, so that the session manager can let other
                    // programs have their turn. It is due only when it was requested.
                    if (asked)
                        manager.release();
                    // False means that the quit question is now on the scan window, so the logout
                    // is called off until the user has answered.
                    if (!goOn)
                        manager.cancel();
                },
                Qt::DirectConnection);
        }
#endif
    }
}

// Takes the parts down by hand, in a fixed order, because several hold callbacks into this object
// and would otherwise go in the order of the member declarations. Keep a new part that calls back
// in here ahead of whatever it calls into.
DupliqaAppDelegate::~DupliqaAppDelegate()
{
    // Comes first, so that no notification reaches the object while its parts are disappearing.
    DQNotificationCenter::defaultCenter().removeObservers(this);
    // Its callbacks reach into this object; the menu's items go with it.
    delete m_exportPanel.data();
    m_mainMenu.reset();
    m_aboutPanelController.reset();
    m_preferencesController.reset();
    // A quit still under way calls back into this object and the window controller.
    m_quitSequence.reset();
    // The window controller's hooks call back into this object: it goes first.
    m_scanWindowController.reset();
    m_tutorialController.reset();
    m_servicesProvider.reset();
}

// The environment's store if there is one, otherwise the standard one. Code in this class should
// ask here, so that it reads and writes the same store as the rest of the object.
DQUserDefaults &DupliqaAppDelegate::defaults() const
{
    return m_environment.defaults ? *m_environment.defaults : DQUserDefaults::standard();
}

// The same rule for the settings: the environment's object when given, the shared one when the
// pointer is null.
DQPreferences &DupliqaAppDelegate::preferences() const
{
    return m_environment.preferences ? *m_environment.preferences : DQPreferences::sharedInstance();
}

// --- start-up ------------------------------------------------------------------------------------

void DupliqaAppDelegate::applicationWillFinishLaunching()
{
    // The analytics window listens from the first event on, when it is wanted at all.
    BRAnalyticsWindowController::sharedInstance();
    // The opt-in question is ready, though nothing asks it yet.
    m_analyticsApprovalPanel = std::make_unique<PVAnalyticsApprovalPanel>(QRect(0, 0, 440, 150));
    // The answer goes straight to the shared tracker and not through m_environment. With this as
    // the context, the connection ends together with the delegate.
    connect(m_analyticsApprovalPanel.get(), &PVAnalyticsApprovalPanel::decided, this,
            [](bool allowed) { BRAnalyticsTracker::defaultTracker().setEnabled(allowed); });
    // The rate prompt and the framework's update checker have no counterpart on this desktop (the
    // package manager updates the program).
    DQNotificationCenter::defaultCenter().addObserver(DQDuplicatesController::exportPanelDidCloseNotification(),
                                                      nullptr, this, [this](const DQNotification &) {
                                                          // Clearing the flag updates menu items, which must
                                                          // happen on the main thread. The hop may run after
                                                          // the delegate has gone, so it carries a guarded
                                                          // pointer and tests it on arrival.
                                                          DQMainThread::runNowOrAsync([self = QPointer(this)] {
                                                              if (self)
                                                                  self->exportPanelDidClose();
                                                          });
                                                      });
}

// The order of the steps matters: the launch count is read before it is raised, the folder
// service's installer is set before the service is switched on, and the call that reports the
// launch as finished comes last. Move a step only after checking what the later ones read.
void DupliqaAppDelegate::applicationDidFinishLaunching()
{
    DQUserDefaults &store = defaults();

    m_environment.saveCampaign();
    // The version set on the application object wins; the compiled-in one serves when none was
    // set.
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(DUPLIQA_VERSION)
                                                                             : QCoreApplication::applicationVersion();
    DQLog::format(QStringLiteral("Dupliqa %@ v. %@ (%@) started with arguments %@."), QStringLiteral("Site"), version,
                  QStringLiteral(DUPLIQA_BUILD_REV),
                  m_environment.arguments ? *m_environment.arguments : QCoreApplication::arguments());
    // Before anything can post one, and so that reminders that fell due while we were away come now.
    m_environment.startNotifications();

    DQNotificationCenter &center = DQNotificationCenter::defaultCenter();
    center.addObserver(DQTutorialWindowController::ShowScanWindowNotification, nullptr, this,
                       [this](const DQNotification &) {
                           // Leads to one of two outcomes, chosen in tutorialWindowDidClose: a
                           // separate tutorial is just closed, while the first-run tour gives way
                           // to the scan window.
                           DQMainThread::runNowOrAsync([self = QPointer(this)] {
                               if (self)
                                   self->tutorialWindowDidClose();
                           });
                       });
    center.addObserver(DQDuplicatesLocator::scanStartedNotification(), nullptr, this, [this](const DQNotification &) {
        DQMainThread::runNowOrAsync([self = QPointer(this)] {
            if (!self)
                return;
            // Built anew for each scan that starts, because the environment is moved into the call
            // and is spent afterwards.
            DQTutorialWindowController::Environment tutorial;
            tutorial.trackEvent = self->m_environment.trackEvent;
            tutorial.trackView = self->m_environment.trackView;
            DQTutorialWindowController::showSubscriptionWindowIfNeeded(self->m_tutorialController, self->defaults(),
                                                                       std::move(tutorial));
        });
    });

    // Registered as fallbacks and not stored, so flags saved by an earlier run keep their values.
    store.registerDefaults({{WelcomeTutorialWasShownKey, false}, {SubscriptionStepWasShownKey, false}});
    store.registerDefaults({{BRAnalyticsTrackAppKey, true}});
    // Made only now, so the tracker finds the registered switch.
    m_environment.startAnalytics();

    // The gate closes the first-run tour once the upgrade offer's configuration has set a date
    // and that date has passed. Without a stored date the fixed fallback (10 May 2016) would have
    // kept every new user from ever seeing the tour, so only a stored date counts.
    const QDateTime gate = store.dateForKey(UpgradeNotificationDateKey);
    // The comparison is strict. With a stored date of 12:00 on some day, a launch at exactly 12:00
    // still shows the tour, and one a second later does not.
    if (gate.isValid() && m_environment.now() > gate) {
        // Saved in the user defaults, so the tour stays closed in later runs even if the stored
        // date is moved or removed.
        store.setBool(WelcomeTutorialWasShownKey, true);
        store.setBool(SubscriptionStepWasShownKey, true);
    }

    // One missing flag is enough: a user who saw the welcome but has no record of the subscription
    // step gets the intro.
    if (!store.boolForKey(WelcomeTutorialWasShownKey) || !store.boolForKey(SubscriptionStepWasShownKey)) {
        m_tutorialController = m_environment.makeTutorial(DQWellcomeTutorialViewModel::intro());
        m_tutorialController->showWindow();
        m_environment.trackView(DQTutorialWindowController::ScreenName);
        trackEvent(QStringLiteral("Tutorial"), QStringLiteral("Tutorial Started"), QString());
        // Written as soon as the tutorial is shown and not when it ends, so someone who quits
        // halfway is not met by it again at the next start.
        store.setBool(WelcomeTutorialWasShownKey, true);
        store.setBool(SubscriptionStepWasShownKey, true);
    } else {
        // Only this branch makes the scan window during start-up. After the tutorial it is made by
        // showScanWindow, so the code below must not assume that it exists.
        createScanWindowControllerIfNeeded();
        // Null means that no subscription was waiting, and the member is then left as it is.
        if (std::unique_ptr<DQEmailSubscriber> retry = m_environment.retryPendingSubscription())
            m_emailSubscriber = std::move(retry);
        m_scanWindowController->showWindow(this);
        startArrowAnimation(0);
        // Whatever the offer answers, the start-up has nothing to do about it.
        m_environment.checkForMajorUpdate([](int) {});
    }

    // The number of earlier launches, kept in a local because the stored value changes further
    // down. With 4 stored, the configuration check runs, 5 is saved and 5 is reported as the
    // total; with 0 stored, the check is left out and the first-launch events are sent.
    const qint64 launchCount = store.integerForKey(LaunchCountKey);

    // Every start installs a fresh folder service; it is this desktop's single-instance intake. The
    // desktop reads the service's description from the desktop entry, so no services list needs
    // refreshing on the first launch.
    preferences().setServicesProviderInstaller([self = QPointer(this)] {
        DQMainThread::runNowOrAsync([self] {
            if (self)
                self->installServicesProvider();
        });
    });
    // Writing back a value that is already true is not idle: together with the installer set just
    // above, it is how a start puts the service in place. The installer therefore has to be set
    // first.
    if (preferences().finderServiceEnabled())
        preferences().setFinderServiceEnabled(true);

    // On the first launch the check runs when the tutorial hands over instead.
    if (launchCount != 0)
        updateConfigurationFile();

    // From here on applicationLaunchCount() includes the present launch, while the local variable
    // still holds the earlier number that sendLaunchAnalytics expects.
    store.setInteger(LaunchCountKey, launchCount + 1);
    // Saves the count and the tutorial flags now, so that a session which ends badly does not make
    // the next start look like the first.
    store.synchronize();

    sendLaunchAnalytics(launchCount);

    if (isEasterPeriodNow() && !store.boolForKey(DontShowEasterEggsKey))
        QApplication::setWindowIcon(DQNamedImages::icon(QStringLiteral("EasterIcon")));

    if (store.boolForKey(ShowDebugMenuKey))
        addDebugMenu();

    // Rounding down leaves the minor part out of the comparison: 1138.5 becomes 1138 and does not
    // pass, 1139 does.
    if (std::floor(DQFrameworkVersion::appKitVersionNumber()) > kRemindersFrameworkVersion)
        m_environment.rescheduleExistingReminder();

    m_environment.analyticsLaunchFinished();
}

// Takes the number of launches before this one. Passing the raised count would suppress the
// first-launch events and put the total one too high.
void DupliqaAppDelegate::sendLaunchAnalytics(qint64 launchCount)
{
    // The usage reporter of the maker's framework has no counterpart here; the events below are ours.
    trackEvent(QStringLiteral("Statistics"), QStringLiteral("OS"), systemVersionString());
    if (launchCount == 0) {
        // Either of the two identifiers is enough, and the second is looked up only if the first
        // is not installed.
        const bool brisora = m_environment.isApplicationInstalled(QStringLiteral("com.orvane.Brisora2")) ||
                             m_environment.isApplicationInstalled(QStringLiteral("com.orvane.Brisora3"));
        trackEvent(QStringLiteral("Statistics"), QStringLiteral("First Launch"), QStringLiteral("First Launch"));
        // The same category and action as the event before, told apart by the label: one counts
        // first launches, the other records what was found on the machine.
        trackEvent(QStringLiteral("Statistics"), QStringLiteral("First Launch"),
                   QStringLiteral("Brisora ") +
                       (brisora ? QStringLiteral("Detected") : QStringLiteral("Not Detected")));
    }
    // Adds the present launch, so the first start reports 1 and not 0.
    trackEvent(QStringLiteral("Statistics"), QStringLiteral("App Launch Total"), QString(), launchCount + 1);
}

void DupliqaAppDelegate::addDebugMenu()
{
    // Needs no null test, since the constructor builds the menu and only the destructor drops it.
    m_mainMenu->addDebugMenu();
}

QMenu *DupliqaAppDelegate::debugMenu() const
{
    return m_mainMenu->debugMenu();
}

void DupliqaAppDelegate::installServicesProvider()
{
    auto provider = std::make_unique<DQServiceProvider>(
        [self = QPointer(this)](const QStringList &folders) {
            if (self)
                self->checkAndAddFoldersForScan(folders);
        },
        this);
    // An environment can name another bus for the service; without one it goes on the user's
    // session bus.
    provider->registerOn(m_environment.servicesBus ? *m_environment.servicesBus : QDBusConnection::sessionBus());
    // The new provider has taken over the bus object; the old one goes now.
    m_servicesProvider = std::move(provider);
}

// May be called any number of times: after the first call it returns at once. Each path that needs
// the window calls it beforehand, whether that is start-up, the tutorial's hand-over, opened files
// or an immediate scan.
void DupliqaAppDelegate::createScanWindowControllerIfNeeded()
{
    if (m_scanWindowController)
        return;
    m_scanWindowController = m_environment.makeScanWindowController();
    // The lambdas that capture this do so without a guard. That holds because the destructor drops
    // the controller, and its hooks with it, while this object's members are still there.
    DQScanWindowServices services;
    services.addScanWithFoldersCount = [](qint64 foldersCount) {
        DQStatisticsController::sharedInstance().addScanWithFoldersCount(foldersCount);
    };
    services.scanFinishedWithSize = [](quint64 size, qint64 foundFiles) {
        DQStatisticsController::sharedInstance().scanFinishedWithSize(size, foundFiles);
    };
    services.scheduleCleanReminder = m_environment.scheduleCleanReminder;
    services.applicationLaunchCount = [this] { return applicationLaunchCount(); };
    // Made on first use, registering itself with the engine from then on.
    services.notificationPoster = []() -> DQNotificationPoster * {
        // A pointer to the shared instance; the window controller must not delete it.
        return &DQNotificationController::sharedInstance();
    };
    // Through this pair of hooks the window controller reads and changes the very status that
    // applicationShouldTerminate decides by, so both sides see one answer to the quit question.
    services.terminationStatus = [this] { return m_terminationStatus; };
    services.setTerminationStatus = [this](DQTerminationStatus status) { setTerminationStatus(status); };
    services.shouldShowCyberMonPromos = [this] { return shouldShowCyberMonPromos(); };
    services.makeResults = [this](const std::shared_ptr<DQDuplicatesController> &store,
                                  const std::shared_ptr<DQSelectingController> &selecting) {
        // Ownership of the new results view passes to the caller, which knows it only as a
        // DQResultsSet. The two controllers are shared with it.
        return std::unique_ptr<DQResultsSet>(
            std::make_unique<DQResultsViewController>(store, selecting, preferences()));
    };
    services.makeCollector = &DQCollectorViewController::create;
    m_scanWindowController->setServices(std::move(services));
    // Comes after the controller is stored in the member, because attachMainMenu takes it from
    // there.
    attachMainMenu();
}

void DupliqaAppDelegate::startArrowAnimation(int delayMilliseconds)
{
    // Guarded, because the control may be destroyed during the delay; it is tested now and again
    // when the timer fires. Without a scan window or control there is nothing to animate.
    QPointer<SWScanItemControl> control(m_scanWindowController ? m_scanWindowController->scanControl() : nullptr);
    if (!control)
        return;
    DQMainThread::runAfter(control, delayMilliseconds, [control] {
        if (control)
            control->setupArrowAnimation();
    });
}

void DupliqaAppDelegate::exportPanelDidClose()
{
    // The notification is a second way to clear the flag, besides the callback given to the export
    // panel. If both arrive, the second only validates the menu once more.
    setExportPanelIsOpened(false);
}

// The flag should be changed only through here: menu validation reads it, and the items would keep
// their old state if they were not validated again.
void DupliqaAppDelegate::setExportPanelIsOpened(bool opened)
{
    m_exportPanelIsOpened = opened;
    validateMenuItems();
}

// --- the tutorial's hand-over ----------------------------------------------------------------------

void DupliqaAppDelegate::tutorialWindowDidClose()
{
    // A separate tutorial has nothing to hand over to, so neither the scan window nor the
    // configuration check follows its end. In other cases, including when no tutorial is left, the
    // scan window is shown.
    if (m_tutorialController && m_tutorialController->runningInSeparateMode()) {
        m_tutorialController->close();
        m_tutorialController.reset();
        return;
    }
    showScanWindow();
}

void DupliqaAppDelegate::showScanWindow()
{
    createScanWindowControllerIfNeeded();
    // Put off to a later turn of the event loop, because flipWindowAndSetup destroys the tutorial,
    // whose own notification may have led here and has to return first.
    DQMainThread::runAfter(this, 0, [this] { flipWindowAndSetup(); });
}

void DupliqaAppDelegate::flipWindowAndSetup()
{
    // The call was put off, so what showScanWindow made is tested again before use.
    if (!m_scanWindowController)
        return;
    QWidget *tutorialWindow = m_tutorialController ? m_tutorialController->window() : nullptr;
    QWidget *scanWindow = m_scanWindowController->window();
    // The scan window takes the tutorial's place, and appears before the tutorial goes, so the
    // program never has no window (it would quit).
    if (tutorialWindow && scanWindow && tutorialWindow->isVisible())
        DQWindowAdditions::centerRelativeToWindow(scanWindow, tutorialWindow);
    m_scanWindowController->showWindow(this);
    // Only hidden here, and only once the scan window is showing; the object itself goes at the
    // end of the method.
    if (tutorialWindow)
        tutorialWindow->hide();
    startArrowAnimation(HandOverArrowDelayMilliseconds);
    updateConfigurationFile();
    // Has to stay last, since tutorialWindow points to a window of this controller and is used
    // above.
    m_tutorialController.reset();
}

void DupliqaAppDelegate::updateConfigurationFile()
{
    m_environment.updateConfigurationFile();
}

// --- folders from outside ----------------------------------------------------------------------------

void DupliqaAppDelegate::openFiles(const QStringList &paths)
{
    // Files may be opened while the tutorial is still up, before start-up has made a scan window.
    createScanWindowControllerIfNeeded();
    // The window controller can turn the drop down, and then nothing is tracked or added.
    if (!m_scanWindowController->acceptIconDrop())
        return;
    // Counted before the list is tested, so an accepted drop that brings no paths is counted too.
    trackEvent(QStringLiteral("Dropzone"), QStringLiteral("Add Items"), QStringLiteral("Drag and Drop \u2013 Icon"));
    if (paths.isEmpty())
        return;
    // The list is captured by value because the caller's copy need not last through the delay.
    DQMainThread::runAfter(this, IconDropDelayMilliseconds, [this, paths] { checkAndAddFoldersForScan(paths); });
}

// Keeps the real folders among the paths and adds them to the drop zone without starting a scan.
// Unlike addPathForImmediateScan it makes no window: if the drop zone is not ready, the folders
// are dropped and not kept for later.
void DupliqaAppDelegate::checkAndAddFoldersForScan(const QStringList &paths)
{
    QStringList folders;
    const QString processHome = DQUserAccount::processHomeDirectory();
    for (const QString &path : paths) {
        // Files and missing paths are left out, and so is a symbolic link to a folder, as links
        // are not followed. Given a folder, a text file and a link to a folder, only the first
        // remains.
        if (!DQFileSystem::isDirectory(path, DQFileSystem::Links::DoNotFollow))
            continue;
        // A confined process may see another home; the user means their own.
        folders.append(path == processHome ? DQUserAccount::realHomeDirectory() : path);
    }
    if (folders.isEmpty()) {
        // Logs the paths as they came in, since the filtered list is empty at this point.
        DQLog::format(QStringLiteral("Nothing to scan in %@"), paths);
        return;
    }
    // Folders are taken only in the drop-zone state, with no open panel showing and a control to
    // receive them. During a scan or with results on screen the request has no effect.
    if (!m_scanWindowController || m_scanWindowController->windowState() != DQWindowStateDropZone ||
        m_scanWindowController->openPanelIsShown() || !m_scanWindowController->scanControl())
        return;
    // False only adds the folders; addPathForImmediateScan passes true in the same place.
    m_scanWindowController->scanControl()->addFoldersForScan(folders, false);
    DQLog::format(QStringLiteral("Folders added to the drop zone: %@"), folders);
}

// Serves the commands that scan one fixed folder. It makes the window when needed and brings it
// back from the minimised state, so the scan does not run out of sight.
void DupliqaAppDelegate::addPathForImmediateScan(const QString &path)
{
    createScanWindowControllerIfNeeded();
    m_scanWindowController->orderOutWindowIfMiniaturized();
    if (SWScanItemControl *control = m_scanWindowController->scanControl())
        control->addFoldersForScan({path}, true);
}

// Picks out the words that are neither settings nor options, in their original order and without
// checking that they exist. For "dupliqa -LaunchCount 5 --x /a -ShowDebugMenu /b" the result is
// "/a" alone: 5 and /b are read as the values of the keys before them, and --x is skipped by
// itself.
QStringList DupliqaAppDelegate::openedPathsFromArguments(const QStringList &arguments)
{
    // The same reading as the user defaults' argument domain: "-Key value" pairs are settings.
    const auto isNumber = [](const QString &word) {
        bool ok = false;
        word.toDouble(&ok);
        return ok;
    };
    // A lone dash, a word with two dashes and a negative number such as -5 are not keys, so none
    // of them takes the next word with it.
    const auto isKey = [&isNumber](const QString &word) {
        return word.size() >= 2 && word.startsWith(QLatin1Char('-')) && word.at(1) != QLatin1Char('-') &&
               !isNumber(word);
    };
    // A negative number is a value despite its dash: in "-Offset -5" both words belong to one
    // setting.
    const auto isValue = [&isNumber](const QString &word) {
        return !word.startsWith(QLatin1Char('-')) || isNumber(word);
    };
    QStringList paths;
    // Starts at 1 because the first argument is the program itself; an empty list gives an empty
    // result.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        if (isKey(word)) {
            // The next word is skipped only if it can be a value. In "-A -B 1" the key A stands
            // alone and B takes the 1.
            if (i + 1 < arguments.size() && isValue(arguments.at(i + 1)))
                ++i;
            continue;
        }
        // What still begins with a dash here is a lone dash, a word with two dashes or a number
        // that follows no key. It is dropped without touching the word after it.
        if (word.startsWith(QLatin1Char('-')))
            continue;
        paths.append(word);
    }
    return paths;
}

// --- quitting ------------------------------------------------------------------------------------------

bool DupliqaAppDelegate::terminate(QObject *sender)
{
    (void)sender;
    // A quit already under way counts as granted, and a second request must not start a second
    // sequence.
    if (m_terminating)
        return true;
    if (applicationShouldTerminate() == TerminateCancel)
        return false;
    // True means that a user is present, so the offer to install may appear at the end. The
    // program does not leave inside this call: the return value says that quitting has begun, not
    // that it is complete.
    performTermination(true);
    return true;
}

void DupliqaAppDelegate::terminateWithoutQuestions()
{
    if (m_terminating)
        return;
    // Nobody is there to answer: as if the user had chosen to quit.
    m_terminationStatus = DQTerminationStatusQuit;
    // With the status at quit, neither cancelling branch applies. The call is still needed,
    // because it sends the quit event.
    if (applicationShouldTerminate() == TerminateNow)
        performTermination(false);
}

// Answers at once and never waits for the user. During a scan the first attempt puts up the
// question and is cancelled; the answer sets the status and calls terminate again. Choosing to
// quit makes that second attempt succeed, choosing to continue cancels it as well.
DupliqaAppDelegate::TerminateReply DupliqaAppDelegate::applicationShouldTerminate()
{
    // Cancels whether or not the question could be shown, for example when another sheet is
    // already on the window.
    if (isScanning() && m_terminationStatus == DQTerminationStatusNone) {
        askWhetherToQuit();
        return TerminateCancel;
    }
    if (m_terminationStatus == DQTerminationStatusContinueScan) {
        // Uses the answer up: if it stayed, later quits would be cancelled without a question.
        m_terminationStatus = DQTerminationStatusNone;
        return TerminateCancel;
    }
    // Reached only when the quit goes ahead, so cancelled attempts are not counted.
    trackEvent(QStringLiteral("Statistics"), QStringLiteral("Quit"), QStringLiteral("Quit"));
    return TerminateNow;
}

// Answers whether the question was put up, not what the user chose; the choice arrives later in
// the callback. False means there is no window, or it already carries a sheet. commitData relies
// on this to decide whether to hold up the logout.
bool DupliqaAppDelegate::askWhetherToQuit()
{
    DQMainWindow *window = m_scanWindowController ? m_scanWindowController->window() : nullptr;
    if (!window || window->attachedSheet())
        return false;
    return window->beginQuitQuestion(QStringLiteral("QuitingDupliqaQuestion"), [this](bool quit) {
        m_terminationStatus = quit ? DQTerminationStatusQuit : DQTerminationStatusContinueScan;
        // Asked again once the sheet has gone: continuing cancels (and resets the status), quitting
        // goes ahead.
        DQMainThread::runAfter(this, 0, [this] { terminate(this); });
    });
}

// Answers whether the session may end. Permission to interact comes as a function, so that it is
// requested only when there is a question to ask.
bool DupliqaAppDelegate::commitData(const std::function<bool()> &allowsInteraction)
{
    if (isScanning() && m_terminationStatus == DQTerminationStatusNone) {
        // The session manager wants the answer inside this call, and nothing here waits for the
        // user: the logout is cancelled, and the question on the scan window decides what follows.
        if (allowsInteraction && allowsInteraction() && askWhetherToQuit())
            return false;
        // The session ends without a way to ask: the quit that follows goes ahead without asking.
        m_terminationStatus = DQTerminationStatusQuit;
    }
    // Saved already here, because the session may end the process before the normal last steps get
    // their turn. No quit is started: the session manager does that, or another program cancels
    // the logout and this one carries on.
    m_environment.saveExclusionRules();
    defaults().synchronize();
    return true;
}

// Starts the quit and returns while the scan may still be winding down. The remaining work is in
// the finish step, which runs when the worker has ended or the waiting time is over.
void DupliqaAppDelegate::performTermination(bool interactive)
{
    // Set before anything else, so that a further quit request or the end of the event loop finds
    // this one in progress.
    m_terminating = true;
    // While the main thread still serves them, the worker's hops complete and it winds down
    // normally. Should it not end in time, it is refused from then on and ends at its next check.
    DQQuitSequence::Steps steps;
    // With no scan window there is no scan to stop, and the answer is false.
    steps.stopScan = [this] { return m_scanWindowController && m_scanWindowController->stopScanToQuit(); };
    steps.beginQuitting = [] { DQMainThread::beginQuitting(); };
    // A worker that did not end in time changes only the log. The last steps and the exit follow
    // in both cases, so a stuck scan cannot keep the program open.
    steps.finish = [this, interactive](bool workerEnded) {
        if (!workerEnded)
            DQLog::write(QStringLiteral("The scan did not end in time; quitting while it winds down."));
        applicationWillTerminate(interactive);
        m_environment.exitApplication(0);
    };
    m_quitSequence =
        std::make_unique<DQQuitSequence>(std::move(steps), ScanEndWaitMilliseconds, ScanEndGraceMilliseconds);
    if (m_scanWindowController) {
        // Connected before the sequence starts, so that a worker which ends straight after being
        // told to stop is not missed. The sequence is the receiver, so the connection goes when it
        // does.
        connect(m_scanWindowController.get(), &DQScanWindowController::scanWorkerEnded, m_quitSequence.get(),
                &DQQuitSequence::workerEnded);
    }
    m_quitSequence->start();
}

// False as well while no scan window exists, which lets the program quit from the tutorial without
// a question.
bool DupliqaAppDelegate::isScanning() const
{
    return m_scanWindowController && isScanningWindowState(m_scanWindowController->windowState());
}

void DupliqaAppDelegate::aboutToQuit()
{
    // The event loop ends before our quit has finished: nothing will move it on any more, so what
    // is left of it runs now.
    if (m_terminating) {
        // Also reached after an ordinary exit, when the last steps have already run;
        // m_willTerminateDone keeps them from running twice.
        if (m_quitSequence)
            m_quitSequence->finishNow();
        return;
    }
    // The event loop ends without our termination having run (the session ended it, or a part of the
    // program quit directly): the last steps still run, without questions. Quitting has begun by now,
    // so a running scan's worker, told to stop, is refused and ends at its next check; nobody waits.
    m_terminating = true;
    // The window controller reads this status through its services, so it sees a decided quit
    // while its scan is being stopped.
    m_terminationStatus = DQTerminationStatusQuit;
    // The order is the reverse of performTermination. There the worker is told to stop first,
    // while the main thread still serves it; here no event loop is left to do that.
    DQMainThread::beginQuitting();
    if (m_scanWindowController && m_scanWindowController->stopScanToQuit())
        DQLog::write(QStringLiteral("Quitting while the scan winds down."));
    // False, because the event loop is over and an offer shown now could not be answered in the
    // usual way.
    applicationWillTerminate(false);
}

void DupliqaAppDelegate::applicationWillTerminate(bool interactive)
{
    // Both the finish step and aboutToQuit lead here, and whichever comes first does the work.
    if (m_willTerminateDone)
        return;
    m_willTerminateDone = true;
    m_environment.saveExclusionRules();
    // The offer needs a user who is present and has not suppressed it. A session's end and an
    // unattended quit pass false and skip it.
    if (interactive && !defaults().boolForKey(DQInstallController::SuppressAppShouldBeMovedKey))
        m_environment.installOffer();
    DQLog::write(QStringLiteral("Dupliqa terminated."));
}

// --- seasonal answers and small questions -------------------------------------------------------------

bool DupliqaAppDelegate::shouldShowCyberMonPromos()
{
    m_shouldShowCyberMonPromos = false;
    return DQSeasonalDates::shouldShowCyberMonPromos();
}

bool DupliqaAppDelegate::isCyberMondayPeriodNow()
{
    return DQSeasonalDates::isCyberMondayPeriodNow();
}

bool DupliqaAppDelegate::isEasterPeriodNow()
{
    return DQSeasonalDates::isEasterPeriodNow();
}

quint64 DupliqaAppDelegate::applicationLaunchCount(QObject *sender) const
{
    (void)sender;
    const qint64 count = defaults().integerForKey(LaunchCountKey);
    // A negative stored value is answered as 0; converting -1 directly would give
    // 18446744073709551615.
    return count > 0 ? quint64(count) : 0;
}

QString DupliqaAppDelegate::systemVersionString()
{
    // "6.1.0-18-amd64" -> 6, 1, 0; missing parts count as 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    // This is the version of the kernel, not of the distribution. "6.1" gives 6.1.0, and a text
    // that does not begin with a digit gives 0.0.0.
    const QRegularExpressionMatch match = numbers.match(QSysInfo::kernelVersion());
    const auto part = [&match](int index) {
        return match.captured(index).isEmpty() ? 0 : match.captured(index).toInt();
    };
    return QStringLiteral("%1.%2.%3").arg(part(1)).arg(part(2)).arg(part(3));
}

// Sends all four parameters each time, so an event without a label carries an empty one.
void DupliqaAppDelegate::trackEvent(const QString &category, const QString &action, const QString &label, qint64 value)
{
    m_environment.trackEvent({{BRAnalyticsEventCategory, category},
                              {BRAnalyticsEventAction, action},
                              {BRAnalyticsEventLabel, label},
                              {BRAnalyticsEventValue, value}});
}

// --- the main menu -------------------------------------------------------------------------------------

void DupliqaAppDelegate::buildMainMenu()
{
    m_mainMenu = std::make_unique<DQMainMenu>();
    // An item needs both a command behind it and the consent of the validation; the name is tested
    // first, so an unknown action is never validated further.
    m_mainMenu->setValidator(
        [this](QAction *item) { return respondsToAction(DQMainMenu::actionName(item)) && validateMenuItem(item); });
    // Choosing an item comes back to this object by its action name. Once the object has gone the
    // answer is false, as for an action that nobody handled.
    m_mainMenu->setDispatcher([self = QPointer(this)](const QString &action, QObject *sender) {
        return self && DQApplication::sendAction(action, self, sender);
    });
    DQMainMenu::WindowHooks hooks;
    // The two window commands go through these hooks, and respondsToAction refuses each of them
    // while its hook is empty.
    hooks.showAboutPanel = [this] { showAboutWindow(); };
    hooks.showPreferences = [this] { showPreferencesWindow(); };
    m_mainMenu->setWindowHooks(std::move(hooks));

    // Every command the menu sends, by name.
    using Command = void (DupliqaAppDelegate::*)(QObject *);
    // The names have to match those of DQMainMenu::actionName letter for letter. An item whose
    // name is not in m_commands fails its validation, so a new menu command needs an entry here.
    const std::pair<const char *, Command> commands[] = {
        {"showAboutPanel", &DupliqaAppDelegate::showAboutPanel},
        {"showPreferences", &DupliqaAppDelegate::showPreferences},
        {"searchAction", &DupliqaAppDelegate::searchAction},
        {"supportAction", &DupliqaAppDelegate::supportAction},
        {"FAQAction", &DupliqaAppDelegate::FAQAction},
        {"requestFeatureAction", &DupliqaAppDelegate::requestFeatureAction},
        {"showResultsAction", &DupliqaAppDelegate::showResultsAction},
        {"backToScanAction", &DupliqaAppDelegate::backToScanAction},
        {"showCollector", &DupliqaAppDelegate::showCollector},
        {"autoCollect", &DupliqaAppDelegate::autoCollect},
        {"putAllFilesBack", &DupliqaAppDelegate::putAllFilesBack},
        {"openFile", &DupliqaAppDelegate::openFile},
        {"newScan", &DupliqaAppDelegate::newScan},
        {"rescan", &DupliqaAppDelegate::rescan},
        {"showAnalyticsWindow", &DupliqaAppDelegate::showAnalyticsWindow},
        {"scanHomeFolder", &DupliqaAppDelegate::scanHomeFolder},
        {"scanDesktop", &DupliqaAppDelegate::scanDesktop},
        {"scanDocuments", &DupliqaAppDelegate::scanDocuments},
        {"scanDownloads", &DupliqaAppDelegate::scanDownloads},
        {"scanMusic", &DupliqaAppDelegate::scanMusic},
        {"scanMovies", &DupliqaAppDelegate::scanMovies},
        {"scanPictures", &DupliqaAppDelegate::scanPictures},
        {"collectDuplicatesOfFolder", &DupliqaAppDelegate::collectDuplicatesOfFolder},
        {"keepAllOldestFiles", &DupliqaAppDelegate::keepAllOldestFiles},
        {"keepAllMostRecentFiles", &DupliqaAppDelegate::keepAllMostRecentFiles},
        {"exportSelectedDupes", &DupliqaAppDelegate::exportSelectedDupes},
        {"showWelcomeTutorial", &DupliqaAppDelegate::showWelcomeTutorial},
        {"toggleFullScreen", &DupliqaAppDelegate::toggleFullScreen},
        {"performMiniaturize", &DupliqaAppDelegate::performMiniaturize},
    };
    // The member pointer is captured by value, because the table is local and gone when the
    // command runs.
    for (const auto &[name, command] : commands)
        m_commands.insert(QString::fromLatin1(name), [this, command](QObject *sender) { (this->*command)(sender); });
    // Entered separately because terminate returns a bool and does not fit the table's function
    // type.
    m_commands.insert(QStringLiteral("terminate"), [this](QObject *sender) { terminate(sender); });
    validateMenuItems();
}

// Called once, right after the scan window controller is made; a second call would connect the
// signals twice.
void DupliqaAppDelegate::attachMainMenu()
{
    DQScanWindowController *controller = m_scanWindowController.get();
    // Qt asks nothing before a shortcut fires: the items follow everything their tests read.
    connect(controller, &DQScanWindowController::windowStateChanged, this, &DupliqaAppDelegate::validateMenuItems);
    connect(controller, &DQScanWindowController::openPanelIsShownChanged, this, &DupliqaAppDelegate::validateMenuItems);
    // There may be no totals, and then changes in the collector do not update the items by
    // themselves.
    if (DQCollectorTotals *totals = controller->collectorTotals()) {
        connect(totals, &DQCollectorTotals::collectorNotEmptyChanged, this, &DupliqaAppDelegate::validateMenuItems);
    }
    if (controller->window())
        m_mainMenu->attachToWindow(controller->window());
    validateMenuItems();
}

void DupliqaAppDelegate::validateMenuItems()
{
    // The destructor drops the menu before the scan window controller, whose signals can still
    // arrive here in between.
    if (m_mainMenu)
        m_mainMenu->validateItems();
}

bool DupliqaAppDelegate::performAction(const QString &action, QObject *sender)
{
    // Looking up an unknown name would give an empty function, and calling that throws.
    if (!respondsToAction(action))
        return false;
    m_commands.value(action)(sender);
    return true;
}

// Knowing the name is not enough for the two window commands: they count only while the menu holds
// a hook for them.
bool DupliqaAppDelegate::respondsToAction(const QString &action) const
{
    if (!m_commands.contains(action))
        return false;
    if (action == QLatin1String("showPreferences"))
        return bool(m_mainMenu->windowHooks().showPreferences);
    if (action == QLatin1String("showAboutPanel"))
        return bool(m_mainMenu->windowHooks().showAboutPanel);
    return true;
}

bool DupliqaAppDelegate::validateMenuItem(QAction *item)
{
    // The validation follows the scan window through the function it got in the constructor, but
    // the export flag lives here and is passed in each time.
    return m_menuValidation.validateMenuItem(item, m_exportPanelIsOpened);
}

// --- the menu's commands ---------------------------------------------------------------------------------

void DupliqaAppDelegate::showAboutPanel(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_mainMenu->windowHooks().showAboutPanel)
        m_mainMenu->windowHooks().showAboutPanel();
}

void DupliqaAppDelegate::showPreferencesWindow()
{
    // Made once and kept, over the same settings as the rest of the program.
    if (!m_preferencesController) {
        // Null pointers go in as they are, in the same way as for the configuration check.
        DQPreferencesServices services;
        services.defaults = m_environment.defaults;
        services.preferences = m_environment.preferences;
        services.trackEvent = m_environment.trackEvent;
        services.trackView = m_environment.trackView;
        m_preferencesController = std::make_unique<DQPreferencesWindowController>(services);
    }
    m_preferencesController->showWindow();
}

void DupliqaAppDelegate::showAboutWindow()
{
    // Created on first use and kept for later ones, like the preferences window.
    if (!m_aboutPanelController) {
        DQAboutPanelController::Environment about;
        about.trackEvent = m_environment.trackEvent;
        about.trackView = m_environment.trackView;
        // Given as functions and not as values, so the panel gets the settings as they are when it
        // asks. They capture this, and the destructor drops the panel while the object is still
        // whole.
        about.siteHost = [this] { return preferences().siteHost(); };
        about.siteArguments = [this] { return preferences().defaultSiteArguments(); };
        about.openUrl = m_environment.openUrl;
        m_aboutPanelController = std::make_unique<DQAboutPanelController>(std::move(about));
    }
    m_aboutPanelController->showAboutPanel();
}

void DupliqaAppDelegate::showPreferences(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_mainMenu->windowHooks().showPreferences)
        m_mainMenu->windowHooks().showPreferences();
}

void DupliqaAppDelegate::searchAction(QObject *sender)
{
    Q_UNUSED(sender);
    // While the first-run tutorial is up there is no scan window, so this command and the similar
    // ones below do nothing then.
    if (m_scanWindowController)
        m_scanWindowController->makeSearchFieldKey();
}

void DupliqaAppDelegate::supportAction(QObject *sender)
{
    Q_UNUSED(sender);
    goSupportWithAction(SupportContact);
}

void DupliqaAppDelegate::FAQAction(QObject *sender)
{
    Q_UNUSED(sender);
    goSupportWithAction(SupportFAQ);
}

void DupliqaAppDelegate::requestFeatureAction(QObject *sender)
{
    Q_UNUSED(sender);
    goSupportWithAction(SupportSuggestFeature);
}

void DupliqaAppDelegate::showResultsAction(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_scanWindowController)
        m_scanWindowController->showResults(this);
}

void DupliqaAppDelegate::backToScanAction(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_scanWindowController)
        m_scanWindowController->backToScan(this);
}

void DupliqaAppDelegate::showCollector(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_scanWindowController)
        m_scanWindowController->showCollector(this);
}

void DupliqaAppDelegate::autoCollect(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_scanWindowController)
        m_scanWindowController->autoSelectAll(this);
}

void DupliqaAppDelegate::putAllFilesBack(QObject *sender)
{
    Q_UNUSED(sender);
    if (!m_scanWindowController)
        return;
    // The controller has two ways to put files back: one for when the results are on screen, the
    // other for every other state.
    if (m_scanWindowController->windowState() == DQWindowStateResultsShown)
        m_scanWindowController->putAllFilesBack(this);
    else
        m_scanWindowController->putAllFilesBackFromList(this);
}

void DupliqaAppDelegate::openFile(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_scanWindowController)
        m_scanWindowController->addScanPath(this);
}

void DupliqaAppDelegate::newScan(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_scanWindowController)
        m_scanWindowController->newScan(this);
}

void DupliqaAppDelegate::rescan(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_scanWindowController)
        m_scanWindowController->rescan(this);
}

void DupliqaAppDelegate::showAnalyticsWindow(QObject *sender)
{
    Q_UNUSED(sender);
    m_environment.showAnalyticsWindow();
}

void DupliqaAppDelegate::scanHomeFolder(QObject *sender)
{
    Q_UNUSED(sender);
    // The folder is looked up when the command runs, and the scan starts without the user having
    // to add it.
    addPathForImmediateScan(DQDirectoriesManager::homeFolderPath());
}

void DupliqaAppDelegate::scanDesktop(QObject *sender)
{
    Q_UNUSED(sender);
    addPathForImmediateScan(DQDirectoriesManager::desktopFolderPath());
}

void DupliqaAppDelegate::scanDocuments(QObject *sender)
{
    Q_UNUSED(sender);
    addPathForImmediateScan(DQDirectoriesManager::documentsFolderPath());
}

void DupliqaAppDelegate::scanDownloads(QObject *sender)
{
    Q_UNUSED(sender);
    addPathForImmediateScan(DQDirectoriesManager::downloadsFolderPath());
}

void DupliqaAppDelegate::scanMusic(QObject *sender)
{
    Q_UNUSED(sender);
    addPathForImmediateScan(DQDirectoriesManager::musicFolderPath());
}

void DupliqaAppDelegate::scanMovies(QObject *sender)
{
    Q_UNUSED(sender);
    addPathForImmediateScan(DQDirectoriesManager::moviesFolderPath());
}

void DupliqaAppDelegate::scanPictures(QObject *sender)
{
    Q_UNUSED(sender);
    addPathForImmediateScan(DQDirectoriesManager::picturesFolderPath());
}

void DupliqaAppDelegate::collectDuplicatesOfFolder(QObject *sender)
{
    Q_UNUSED(sender);
    if (!m_scanWindowController)
        return;
    // The window is brought back before its results are asked to open the folder choice, so the
    // choice does not belong to a minimised window.
    m_scanWindowController->orderOutWindowIfMiniaturized();
    if (DQResultsSet *results = m_scanWindowController->resultsSet())
        results->openPathToCollectFiles();
}

void DupliqaAppDelegate::keepAllOldestFiles(QObject *sender)
{
    Q_UNUSED(sender);
    // Both the window and a set of results have to exist; before the first results the command
    // does nothing.
    if (DQResultsSet *results = m_scanWindowController ? m_scanWindowController->resultsSet() : nullptr)
        results->keepOldestFilesAction();
}

void DupliqaAppDelegate::keepAllMostRecentFiles(QObject *sender)
{
    Q_UNUSED(sender);
    if (DQResultsSet *results = m_scanWindowController ? m_scanWindowController->resultsSet() : nullptr)
        results->keepMostRecentFilesAction();
}

void DupliqaAppDelegate::exportSelectedDupes(QObject *sender)
{
    Q_UNUSED(sender);
    // Refuses a second export while one is open, and any export before there are results.
    if (m_exportPanelIsOpened || !m_scanWindowController || !m_scanWindowController->resultsSet())
        return;
    // Fetched and tested before the flag is set, so this early return cannot leave the export
    // commands disabled.
    std::shared_ptr<DQDuplicatesController> store = m_scanWindowController->duplicatesController();
    if (!store)
        return;
    // The flag is set only once the panel is there to clear it, and every way out of the export
    // clears it: a menu left disabled for good is worse than none.
    setExportPanelIsOpened(true);
    m_exportPanel =
        DQExportSavePanel::begin(m_scanWindowController->window(), std::move(store), [self = QPointer(this)] {
            // The panel can close after the delegate has gone, so the callback tests its guarded
            // pointer.
            if (self)
                self->setExportPanelIsOpened(false);
        });
}

void DupliqaAppDelegate::showWelcomeTutorial(QObject *sender)
{
    Q_UNUSED(sender);
    DQTutorialWindowController::Environment tutorial;
    tutorial.trackEvent = m_environment.trackEvent;
    tutorial.trackView = m_environment.trackView;
    // Uses the same m_tutorialController as start-up, which is also the one tutorialWindowDidClose
    // looks at when the tutorial ends.
    DQTutorialWindowController::showWelcomeTutorial(m_tutorialController, std::move(tutorial));
}

void DupliqaAppDelegate::toggleFullScreen(QObject *sender)
{
    Q_UNUSED(sender);
    if (DQMainWindow *window = m_scanWindowController ? m_scanWindowController->window() : nullptr)
        window->toggleFullScreen();
}

void DupliqaAppDelegate::performMiniaturize(QObject *sender)
{
    Q_UNUSED(sender);
    if (DQMainWindow *window = m_scanWindowController ? m_scanWindowController->window() : nullptr)
        window->miniaturize();
}

void DupliqaAppDelegate::closeAnalyticsApprovalPanel(QObject *sender)
{
    Q_UNUSED(sender);
}

QUrl DupliqaAppDelegate::supportLink(int action) const
{
    switch (action) {
    case SupportContact:
        return preferences().siteLink(QStringLiteral("/app_help_request/contact_support?"));
    case SupportFAQ:
        return preferences().siteLink(QStringLiteral("/app_help_request/faq?"));
    case SupportSuggestFeature:
        return preferences().siteLink(QStringLiteral("/app_help_request/suggest_feature?"));
    default:
        // An unknown action gives an invalid address, which goSupportWithAction logs and does not
        // open.
        return QUrl();
    }
}

void DupliqaAppDelegate::goSupportWithAction(int action)
{
    const QUrl url = supportLink(action);
    // The address is built from the settings, so it is tested before it goes to the desktop: only
    // https links are opened, others are logged.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        DQLog::format(QStringLiteral("Failed to create URL object from string %@"), url.toString(QUrl::FullyEncoded));
        return;
    }
    // A failure to open the link only reaches the log; the user sees no message from here.
    if (!m_environment.openUrl(url))
        DQLog::format(QStringLiteral("Didn't succeed in opening this url: %@ "), url.toString(QUrl::FullyEncoded));
}
