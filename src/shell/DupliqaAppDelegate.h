#pragma once

#include "scan-window/DQTerminationStatus.h"
#include "scan-window/DQWindowState.h"
#include "shell/DQExportSavePanel.h"
#include "shell/DQMainMenuValidation.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DQAboutPanelController;
class DQPreferencesWindowController;
class DQEmailSubscriber;
class DQMainMenu;
class DQPreferences;
class DQQuitSequence;
class DQScanWindowController;
class DQServiceProvider;
class DQTutorialWindowController;
class DQUserDefaults;
class DQWellcomeTutorialViewModel;
class PVAnalyticsApprovalPanel;
class QAction;
class QMenu;

// The application's root object, alive for the whole run: it starts the program (the first-run
// tutorial or the scan window, the folder service, analytics, reminders), hands the tutorial over to
// the scan window, takes folders opened with the program, and decides whether a quit may go ahead.
//
// The main menu's commands come here (through DQApplication::sendAction) and its items are enabled
// from here, by their tags and the scan window's state, again whenever that state changes.
//
// Every request to quit comes here (the application's quit event, the last window closing, the end
// of the session, a termination signal): while a scan runs the user is asked first, on the scan
// window. A quit that goes ahead (DQQuitSequence) stops the scan and returns to the event loop,
// which serves the scan's worker until it reports that it has let go (bounded); then the main
// thread stops serving waiting workers, the exclusion rules are saved, the install offer runs and
// "Dupliqa terminated." is logged before the event loop ends. Nothing here waits in a loop of its
// own or sleeps.
//
// Main thread only.
class DupliqaAppDelegate : public QObject
{
    Q_OBJECT

public:
    // The answers of applicationShouldTerminate().
    enum TerminateReply { TerminateCancel = 0, TerminateNow = 1 };

    static const QString WelcomeTutorialWasShownKey;  // "WelcomeTutorialWasShown"
    static const QString SubscriptionStepWasShownKey; // "SubscriptionStepWasShown"
    static const QString UpgradeNotificationDateKey;  // "UpgradeNotificationDate"
    static const QString LaunchCountKey;              // "LaunchCount"
    static const QString DontShowEasterEggsKey;       // "DontShowEasterEggs"
    static const QString ShowDebugMenuKey;            // "ShowDebugMenu"

    // How long a quit lets a running scan end while serving its main-thread requests, and how much
    // longer once the main thread has stopped serving them.
    static constexpr int ScanEndWaitMilliseconds = 5000;
    static constexpr int ScanEndGraceMilliseconds = 2000;
    // Folders opened with the program join the drop zone this much later.
    static constexpr int IconDropDelayMilliseconds = 700;
    // The arrow of the drop zone starts bouncing this long after the tutorial's hand-over.
    static constexpr int HandOverArrowDelayMilliseconds = 100;

    // What the delegate relies on; every member left empty takes the program's own service.
    struct Environment
    {
        DQUserDefaults *defaults = nullptr;   // default: the standard user defaults
        DQPreferences *preferences = nullptr; // default: the shared settings store
        std::function<QDateTime()> now;       // default: the current time
        // The process's arguments for the start log line. Default: QCoreApplication::arguments().
        std::optional<QStringList> arguments;

        // Usage analytics. Defaults: the shared tracker. startAnalytics makes it (once the defaults
        // are registered, so it sees the registered switch) and gives it the display sizes.
        std::function<void()> startAnalytics;
        std::function<void()> analyticsLaunchFinished;
        std::function<void(const QVariantMap &parameters)> trackEvent;
        std::function<void(const QString &screen)> trackView;

        // The promotion campaign (default: the shared campaign manager's saveCampaign).
        std::function<void()> saveCampaign;
        // Desktop notifications and the schedule of the reminders, made at start so that overdue
        // reminders come now. Default: the shared notification controller and schedule.
        std::function<void()> startNotifications;

        std::function<std::unique_ptr<DQScanWindowController>()> makeScanWindowController;
        std::function<std::unique_ptr<DQTutorialWindowController>(const DQWellcomeTutorialViewModel &)> makeTutorial;
        // Default: DQEmailSubscriber::retryPendingSubscription().
        std::function<std::unique_ptr<DQEmailSubscriber>()> retryPendingSubscription;
        // Default: BRMajorUpdateWindowController::checkForMajorUpdate.
        std::function<void(const std::function<void(int result)> &completion)> checkForMajorUpdate;
        // The library-compatibility check. Default: nothing yet (the check comes later).
        std::function<void()> updateConfigurationFile;
        // Clean-up reminders. Defaults: the shared DQScheduler.
        std::function<void()> rescheduleExistingReminder;
        std::function<void()> scheduleCleanReminder;
        // Whether an application with this identifier is installed. Default: DQApplications.
        std::function<bool(const QString &identifier)> isApplicationInstalled;
        // The bus the folder service is offered on. Default: the session bus.
        std::optional<QDBusConnection> servicesBus;

        // Termination steps. Defaults: DQIgnoreList's synchronize, DQInstallController's offer and
        // QCoreApplication::exit.
        std::function<void()> saveExclusionRules;
        std::function<void()> installOffer;
        std::function<void(int code)> exitApplication;

        // Opens a link in the user's browser; answers whether it could. Default: QDesktopServices.
        std::function<bool(const QUrl &url)> openUrl;
        // The Debug menu's Analytics item. Default: the shared analytics window, when there is one.
        std::function<void()> showAnalyticsWindow;
    };

    // The pages of the support links (goSupportWithAction).
    enum SupportAction { SupportContact = 0, SupportFAQ = 1, SupportSuggestFeature = 2 };

    explicit DupliqaAppDelegate(QObject *parent = nullptr);
    explicit DupliqaAppDelegate(Environment environment, QObject *parent = nullptr);
    ~DupliqaAppDelegate() override;

    DupliqaAppDelegate(const DupliqaAppDelegate &) = delete;
    DupliqaAppDelegate &operator=(const DupliqaAppDelegate &) = delete;

    // --- start-up ---------------------------------------------------------------------------------
    // Before launching finishes: the export-panel observer.
    void applicationWillFinishLaunching();
    // The start-up sequence.
    void applicationDidFinishLaunching();

    // --- the tutorial's hand-over ("ShowScanWindow") ----------------------------------------------
    void tutorialWindowDidClose();
    // Makes the scan window controller unless there is one, then turns the tutorial over to it.
    void showScanWindow();
    void flipWindowAndSetup();
    void updateConfigurationFile();

    // --- folders from outside -----------------------------------------------------------------------
    // Folders opened with the program (its command line): taken while the scan window takes icon
    // drops, and added to the drop zone 0.7 s later.
    void openFiles(const QStringList &paths);
    // The common intake: only folders (a symbolic link is not one) join the drop zone, and only while
    // it is shown with no folder sheet open. No scan starts.
    void checkAndAddFoldersForScan(const QStringList &paths);
    // A standard folder from the menu: replaces the drop zone's folders and starts the scan at once.
    void addPathForImmediateScan(const QString &path);
    // The positional arguments of a command line (not the program, not "-Key value" pairs).
    static QStringList openedPathsFromArguments(const QStringList &arguments);

    // --- quitting -------------------------------------------------------------------------------------
    // A quit request (menu, quit event, last window closed). Asks while a scan runs; answers whether
    // the program is now quitting. The quit's steps may go on after this has returned, once the
    // scan's worker has let go.
    bool terminate(QObject *sender);
    // A quit nobody can be asked about (a termination signal): quits without asking or the offer.
    void terminateWithoutQuestions();
    // The decision itself; while a scan runs with no choice made, begins the question
    // on the scan window and cancels.
    TerminateReply applicationShouldTerminate();
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    // The end of the session asks to save. While a scan runs with no choice made and the session
    // lets us ask, the logout is cancelled (false) and the quit question opens on the scan window;
    // its answer then goes on scanning or quits. Without a way to ask, the session ends the
    // program. `allowsInteraction` is asked only when there is a question to ask.
    bool commitData(const std::function<bool()> &allowsInteraction);
    // The last steps: exclusion rules, the install offer (only when `interactive`), the log line.
    void applicationWillTerminate(bool interactive);

    DQTerminationStatus terminationStatus() const { return m_terminationStatus; }
    void setTerminationStatus(DQTerminationStatus status) { m_terminationStatus = status; }
    bool isTerminating() const { return m_terminating; }
    // The steps of the quit under way; none before one goes ahead.
    DQQuitSequence *quitSequence() const { return m_quitSequence.get(); }

    // --- seasonal answers ---------------------------------------------------------------------------
    bool shouldShowCyberMonPromos();
    static bool isCyberMondayPeriodNow();
    static bool isEasterPeriodNow();

    // --- the main menu -----------------------------------------------------------------------------
    // Performs the menu command named `action` (one of the members below, by name); answers whether
    // anything did. Reached through DQApplication::sendAction.
    bool performAction(const QString &action, QObject *sender);
    // Whether there is anything to perform `action` (a window hook left empty leaves nothing).
    bool respondsToAction(const QString &action) const;
    // Whether the item may be chosen now (see DQMainMenuValidation).
    bool validateMenuItem(QAction *item);
    // Every item validated again; called whenever something the validation reads has changed.
    void validateMenuItems();

    // The tests the tags select.
    const DQMainMenuValidation &menuValidation() const { return m_menuValidation; }

    // The commands. Those that forward hand this object on as their sender.
    void showAboutPanel(QObject *sender);
    void showPreferences(QObject *sender);
    void searchAction(QObject *sender);
    void supportAction(QObject *sender);
    void FAQAction(QObject *sender);
    void requestFeatureAction(QObject *sender);
    void showResultsAction(QObject *sender);
    void backToScanAction(QObject *sender);
    void showCollector(QObject *sender);
    void autoCollect(QObject *sender);
    // Unmarks everything in the results (state 7), or puts the collector's list back (any other).
    void putAllFilesBack(QObject *sender);
    void openFile(QObject *sender);
    void newScan(QObject *sender);
    void rescan(QObject *sender);
    void showAnalyticsWindow(QObject *sender);
    void scanHomeFolder(QObject *sender);
    void scanDesktop(QObject *sender);
    void scanDocuments(QObject *sender);
    void scanDownloads(QObject *sender);
    void scanMusic(QObject *sender);
    void scanMovies(QObject *sender);
    void scanPictures(QObject *sender);
    void collectDuplicatesOfFolder(QObject *sender);
    void keepAllOldestFiles(QObject *sender);
    void keepAllMostRecentFiles(QObject *sender);
    // Opens the save panel for the list of marked files; the menu stays disabled until the export
    // is over, however it ends. Nothing happens without results.
    void exportSelectedDupes(QObject *sender);
    void showWelcomeTutorial(QObject *sender);
    void toggleFullScreen(QObject *sender);
    void performMiniaturize(QObject *sender);

    // Opens the support page (contact, questions, suggestion) with the site-link arguments as its
    // query; failures are only logged. Any other code opens nothing.
    void goSupportWithAction(int action);
    // The support link for `action`; an empty URL for a code that has no page.
    QUrl supportLink(int action) const;
    // The About window, made the first time and kept.
    void showAboutWindow();
    void showPreferencesWindow();
    DQAboutPanelController *aboutPanelController() const { return m_aboutPanelController.get(); }
    DQPreferencesWindowController *preferencesWindowController() const { return m_preferencesController.get(); }

    // The approval panel's close action: the panel closes itself, so there is nothing to do.
    void closeAnalyticsApprovalPanel(QObject *sender);
    PVAnalyticsApprovalPanel *analyticsApprovalPanel() const { return m_analyticsApprovalPanel.get(); }

    // "LaunchCount" (the argument is not used).
    quint64 applicationLaunchCount(QObject *sender = nullptr) const;

    // --- for the rest of the program and for inspection ----------------------------------------------
    DQScanWindowController *scanWindowController() const { return m_scanWindowController.get(); }
    DQTutorialWindowController *tutorialController() const { return m_tutorialController.get(); }
    DQEmailSubscriber *emailSubscriber() const { return m_emailSubscriber.get(); }
    DQServiceProvider *servicesProvider() const { return m_servicesProvider.get(); }
    bool exportPanelIsOpened() const { return m_exportPanelIsOpened; }
    void setExportPanelIsOpened(bool opened);
    // The export under way; none when no export panel is open.
    DQExportSavePanel *exportPanel() const { return m_exportPanel; }
    // The main menu the menu commands live in; the start-up adds the "Debug" menu to it.
    DQMainMenu *mainMenu() const { return m_mainMenu.get(); }
    QMenu *debugMenu() const;

    // "a.b.c" of the running system (the kernel's release numbers).
    static QString systemVersionString();

private:
    void createScanWindowControllerIfNeeded();
    void buildMainMenu();
    void attachMainMenu();
    void startArrowAnimation(int delayMilliseconds);
    void exportPanelDidClose();
    void installServicesProvider();
    void addDebugMenu();
    void sendLaunchAnalytics(qint64 launchCount);
    void trackEvent(const QString &category, const QString &action, const QString &label, qint64 value = 1);
    void performTermination(bool interactive);
    // Begins the quit question on the scan window; the answer becomes the termination status and
    // is taken by a quit request that follows on its own. False when it could not be shown (no
    // scan window, or another sheet is up there).
    bool askWhetherToQuit();
    // The scan window is in a scanning state.
    bool isScanning() const;
    void aboutToQuit();
    DQUserDefaults &defaults() const;
    DQPreferences &preferences() const;

    Environment m_environment;

    DQMainMenuValidation m_menuValidation;
    std::unique_ptr<DQMainMenu> m_mainMenu;
    QHash<QString, std::function<void(QObject *sender)>> m_commands;
    QPointer<DQExportSavePanel> m_exportPanel;
    std::unique_ptr<PVAnalyticsApprovalPanel> m_analyticsApprovalPanel;
    std::unique_ptr<DQAboutPanelController> m_aboutPanelController;
    std::unique_ptr<DQPreferencesWindowController> m_preferencesController;
    std::unique_ptr<DQScanWindowController> m_scanWindowController;
    std::unique_ptr<DQTutorialWindowController> m_tutorialController;
    std::unique_ptr<DQEmailSubscriber> m_emailSubscriber;
    std::unique_ptr<DQServiceProvider> m_servicesProvider;
    std::unique_ptr<DQQuitSequence> m_quitSequence;
    bool m_exportPanelIsOpened = false;
    bool m_shouldShowCyberMonPromos = false;
    DQTerminationStatus m_terminationStatus = DQTerminationStatusNone;
    bool m_terminating = false;
    bool m_willTerminateDone = false;
};
