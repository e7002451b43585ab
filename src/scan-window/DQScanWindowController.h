#pragma once

#include "scan-window/DQMainWindowOwner.h"
#include "scan-window/DQScanResultType.h"
#include "scan-window/DQScanWindowServices.h"
#include "scan-window/DQWindowState.h"
#include "scan-window/SWScanItemControlOwner.h"
#include "selection/DQSelectingControllerDisplay.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include <memory>

class DQCollectorViewController;
class DQDropView;
class DQDuplicatesController;
class DQDuplicatesLocator;
class DQMainWindow;
class DQNotificationPoster;
class DQScanScenario;
class DQScanWindowButtonCell;
class DQSearchField;
class DQStatusTextView;
class DQResultsViewController;
class QAbstractButton;
class QTimer;
class QWidget;
class SWScanItemControl;

// Controls the program's main window: the scan view with its drop zone (the round scan control),
// the two status lines and four big buttons (plus, stop, show results, start scan). It starts each
// scan with a new DQDuplicatesLocator, follows it through the engine's notifications, and keeps the
// window state (DQWindowState) that the application's menus and quit handling, the main window and
// the collector read or set.
//
// The application makes exactly one and keeps it for the process; making it builds the window.
//
// Threads. Everything here runs on the main thread, except the engine's notification handlers:
// progress, error and refusal notifications arrive on the scan's threads. Those handlers only read
// the result store's figures and stop a failed scan there; every other step goes to the main
// queue tagged with the locator that sent it, and is dropped there unless that locator is still
// the current one and has not reported an error. So an error is never followed by a success,
// statistics, a notification or a reminder, and a stopped scan's late reports change nothing.
//
// The locator is shared with its worker thread: dropping it here never ends the thread, which
// winds down on its own once stopped. stopAndWaitForScanToEnd() is for quitting.
class DQScanWindowController : public QObject,
                               public SWScanItemControlOwner,
                               public DQMainWindowOwner,
                               public DQSelectingControllerDisplay
{
    Q_OBJECT

public:
    // Where the buttons slide (0.45 s) when pushed away, relative to their home position.
    static constexpr int kPlusButtonAwayOffset = -400;
    static constexpr int kStopButtonAwayOffset = -300;
    static constexpr int kResultsButtonAwayOffset = 300;
    static constexpr int kStartButtonAwayOffset = 300;
    static constexpr int kButtonMoveMilliseconds = 450;
    // The phrase timer's period.
    static constexpr int kPhraseTickMilliseconds = 10000;

    // Builds the main window (in the drop zone state, icon drops taken, no folder sheet open).
    explicit DQScanWindowController(QObject *parent = nullptr);
    ~DQScanWindowController() override;

    DQScanWindowController(const DQScanWindowController &) = delete;
    DQScanWindowController &operator=(const DQScanWindowController &) = delete;

    // The application's hooks (statistics, reminder, quit status); see DQScanWindowServices.
    const DQScanWindowServices &services() const { return m_services; }
    void setServices(DQScanWindowServices services);

    // --- for the application delegate -------------------------------------------------------
    // Shows the main window and makes it key.
    void showWindow(QObject *sender = nullptr);
    DQMainWindow *window() const { return m_window; }
    DQWindowState windowState() const override { return m_windowState; }
    // The collector (later) and the removal set 7 to 10 as they go.
    void setWindowState(DQWindowState windowState);
    // True while the folder sheet of addScanPath() is open.
    bool openPanelIsShown() const { return m_openPanelIsShown; }
    // Folders dropped on the application's icon are taken: exactly in window state 0.
    bool acceptIconDrop() const { return m_acceptIconDrop; }
    // Whether any file is marked for removal (follows the collector's count).
    bool collectorNotEmpty() const override { return m_collectorNotEmpty; }
    bool collectorExpanded() const { return m_collectorExpanded; }
    // The results browser of the shown result set; none yet in this program.
    DQResultsViewController *resultsViewController() const { return nullptr; }
    DQCollectorViewController *collectorViewController() const { return nullptr; }
    // The round drop and progress control (add folders with addFoldersForScan()).
    SWScanItemControl *scanControl() const { return m_scanControl; }
    // A minimised main window is brought back, made key and raised.
    void orderOutWindowIfMiniaturized();
    // Keyboard focus to the results' search field.
    void makeSearchFieldKey();

    // Commands (sender: the menu item, the button or this controller).
    // Opens the folder sheet; the chosen folders join the drop zone.
    void addScanPath(QObject *sender);
    // Stops the scan and empties the drop zone (state 0). From the results it asks first; refused
    // while files are being removed (state 9).
    void newScan(QObject *sender);
    // The collector's New Scan after a clean-up: no question, no event.
    void forceNewScan(QObject *sender);
    // Scans the folders of the last scan again; refused while files are being removed (state 9).
    void rescan(QObject *sender);
    // Stops a running scan that found duplicates and shows them (states 2 and 3 only). Until the
    // results browser and the collector exist, this and the results' commands below do their scan
    // side (stop, texts, state, events, bringing the window back) and log the rest.
    void showResults(QObject *sender);
    // Back from the results to the scan view.
    void backToScan(QObject *sender);
    void showCollector(QObject *sender);
    void autoCollect(QObject *sender);
    void autoSelectAll(QObject *sender);
    void autoDecollect(QObject *sender);
    void putAllFilesBack(QObject *sender);
    void putAllFilesBackFromList(QObject *sender);
    // Menu validation.
    bool validateAutoCollectItem() const;
    bool validateShowCollectorItem() const;
    bool validatePutAllBackItem() const;

    // Quitting: stops the running scan and serves the main queue (which the worker may be waiting
    // on) until the worker has let go of its locator, for at most `milliseconds`. True when no
    // worker is left.
    bool stopAndWaitForScanToEnd(int milliseconds);

    // --- the scan flow ----------------------------------------------------------------------
    // The start button, or the round control's immediate start.
    void startScan(QObject *sender) override;
    // The stop button while scanning.
    void cancelScan(QObject *sender);
    // Stops the scan and brings the drop zone back (state 0).
    void stopScan(QObject *sender);
    // Keeps the last roots for Rescan and empties the drop zone.
    void refreshDrop(QObject *sender) override;
    // SWScanItemControlOwner
    QStringList droppedItemsArray() const override { return m_droppedItemsArray; }
    void addPathsForScan(const QStringList &paths, const QString &folderName) override;
    void readyToResan() override;

    QStringList rescanItemsArray() const { return m_rescanItemsArray; }
    QString chartFolderNames() const { return m_chartFolderNames; }
    qint64 scanResultType() const { return m_scanResultType; }
    QDateTime scanStartDate() const { return m_scanStartDate; }
    bool needsRescan() const { return m_needsRescan; }
    bool somePathInIgnoreList() const { return m_somePathInIgnoreList; }
    bool somePathInSystemList() const { return m_somePathInSystemList; }
    // The result store of the running or last scan; none before the first scan's walk is done.
    std::shared_ptr<DQDuplicatesController> duplicatesController() const;
    // The locator of the running or last scan.
    std::shared_ptr<DQDuplicatesLocator> duplicatesFinder() const;

    // The scan view's parts, for the window classes and for inspection.
    QWidget *scanView() const { return m_scanView; }
    QWidget *contentSuperview() const { return m_contentSuperview; }
    DQDropView *dropView() const { return m_dropView; }
    DQStatusTextView *statusView() const { return m_statusView; }
    DQScanWindowButtonCell *plusButton() const { return m_plusButton; }
    DQScanWindowButtonCell *stopButton() const { return m_stopButton; }
    DQScanWindowButtonCell *showResultsButton() const { return m_showResultsButton; }
    DQScanWindowButtonCell *startScanButton() const { return m_startScanButton; }
    DQSearchField *searchField() const { return m_searchField; }
    // Each button's place in the laid-out scan view.
    QPoint plusButtonOrigin() const { return m_plusButtonOrigin; }
    QPoint stopButtonOrigin() const { return m_stopButtonOrigin; }
    QPoint showResultsButtonOrigin() const { return m_showResultsButtonOrigin; }
    QPoint startScanButtonOrigin() const { return m_startScanButtonOrigin; }
    // Whether a button stands at home (true) or has been pushed away, as last asked.
    static bool isButtonIn(const QAbstractButton *button);
    // The stop button's command now: true while it cancels a running scan, false while it starts anew.
    bool stopButtonCancels() const { return m_stopButtonCancels; }
    bool phraseTimerRunning() const;

    // --- the main window ----------------------------------------------------------------------
    DQTerminationStatus terminationStatus() const override;
    void setTerminationStatus(DQTerminationStatus status) override;
    bool shouldShowCyberMonPromos() override;
    // Slides back from the results (the window calls it once it has left full screen).
    void moveViewsBackToScan() override;
    // In the collector and later, the collector closes before the window is minimised.
    void prepareWindowForMiniaturize() override;
    void closePreviewPanel();
    // The search field's action.
    void filterChanged(QObject *sender);

    // Seasonal flags: never in this program.
    static bool isHalloweenPeriodNow() { return false; }
    bool halloweenPeriod() const { return m_halloweenPeriod; }
    void setHalloweenPeriod(bool halloweenPeriod) { m_halloweenPeriod = halloweenPeriod; }
    void goToCyberMonday();

    QSizeF minResultsWindowSize() const { return m_minResultsWindowSize; }
    void setMinResultsWindowSize(const QSizeF &size) { m_minResultsWindowSize = size; }

    // --- DQSelectingControllerDisplay (any thread; effects on the main thread) -----------------
    void shouldIncSelectedSize(qint64 size, qint64 andCount) override;
    void shouldDisplayWarning(const QString &warning, const QString &withDetails) override;
    void shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                               const QString &details) override;

    // The phrase timer's tick.
    void updatePhrase();

    // The scan statistics events of the scan that just ended (its result kind decides their names).
    void trackScanningStats();
    // The screen-view hit for the window state (sent whenever the window becomes key).
    void sendWindowStateAnalytics();

Q_SIGNALS:
    // After every change of the window state.
    void windowStateChanged(DQWindowState windowState);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One scan as the window follows it: its locator, and whether it reported an error. The
    // scan's threads hold it while their reports travel to the main queue.
    struct ScanSession;
    // What the observers share with the window: the current scan (guarded by its mutex, replaced
    // on the main thread) and a guarded pointer to the window, dereferenced on the main thread only.
    struct ScanTracking;
    // The result store's figures, read where the report arrives.
    struct ScanFigures
    {
        quint64 size = 0;
        quint64 groups = 0;
        quint64 files = 0;
    };

    void loadMyNibFile();
    void buildScanView();
    void awakeFromNib();
    void registerObservers();

    // Scan flow steps (main thread).
    void startScanNow();
    void updateProgress(const std::shared_ptr<ScanSession> &session, double percentage, const ScanFigures &figures);
    void scanFinished(const std::shared_ptr<ScanSession> &session);
    void finishWithFigures(const ScanFigures &figures);
    void errorOccuredWhileScanning(const std::shared_ptr<ScanSession> &session);
    void droppedFilesAreRefused(const std::shared_ptr<ScanSession> &session, bool system);
    // Whether a report belongs to the scan the window follows now, which has not failed.
    bool acceptsScanReport(const std::shared_ptr<ScanSession> &session) const;
    static ScanFigures figuresOf(const std::shared_ptr<DQDuplicatesController> &store);
    ScanFigures currentFigures() const;
    void rescanLastItems();
    void stopPhraseTimer();
    void showFoundTexts(quint64 size);
    void showNothingFoundTexts();
    void setStopButtonNewScan();
    void setStopButtonCancel();
    void restoreWindowIfMiniaturized();
    // Asks before leaving the results for a new scan; true for OK.
    bool confirmNewScan();

    // Button moves (0.45 s).
    void pushButtonAway(QAbstractButton *button, const QPoint &home, int awayOffset, bool away, bool changeEnabled);
    void pushPlusButtonAway(bool away);
    void pushStopButtonAway(bool away);
    void pushResultsButtonAway(bool away);
    void pushStartScanButtonAway(bool away);

    // The registered poster, else the application's (see DQScanWindowServices); none in a bare window.
    DQNotificationPoster *notificationPoster() const;

    static void trackEvent(const QString &category, const QString &action, const QString &label, qint64 value = 1);

    DQScanWindowServices m_services;

    // The window and the scan view (owned through the window).
    DQMainWindow *m_window = nullptr;
    QWidget *m_contentSuperview = nullptr;
    QWidget *m_scanView = nullptr;
    DQDropView *m_dropView = nullptr;
    SWScanItemControl *m_scanControl = nullptr;
    DQStatusTextView *m_statusView = nullptr;
    DQScanWindowButtonCell *m_plusButton = nullptr;
    DQScanWindowButtonCell *m_stopButton = nullptr;
    DQScanWindowButtonCell *m_showResultsButton = nullptr;
    DQScanWindowButtonCell *m_startScanButton = nullptr;
    QPointer<QWidget> m_windowTitleImage;
    DQSearchField *m_searchField = nullptr;
    QPoint m_plusButtonOrigin;
    QPoint m_stopButtonOrigin;
    QPoint m_showResultsButtonOrigin;
    QPoint m_startScanButtonOrigin;

    std::shared_ptr<ScanTracking> m_tracking;
    // The scan being followed or last followed (main thread's view of m_tracking's current one).
    std::shared_ptr<ScanSession> m_scan;
    // The next start came from the keyboard.
    bool m_startingFromKey = false;

    bool m_needToUpdateResultsButton = false;
    bool m_needToHideResultsButton = true;
    bool m_needToRemoveResultsView = false;
    bool m_stopButtonCancels = false;
    bool m_collectorExpanded = false;
    bool m_acceptIconDrop = true;
    bool m_collectorNotEmpty = false;
    bool m_somePathInIgnoreList = false;
    bool m_somePathInSystemList = false;
    bool m_openPanelIsShown = false;
    bool m_needsRescan = false;
    bool m_halloweenPeriod = false;
    DQWindowState m_windowState = DQWindowStateDropZone;
    QStringList m_droppedItemsArray;
    QStringList m_rescanItemsArray;
    QString m_chartFolderNames;
    QDateTime m_scanStartDate;
    qint64 m_scanResultType = DQScanResultTypeCompleted;
    QSizeF m_minResultsWindowSize;

    std::unique_ptr<DQScanScenario> m_scanScenario;
    QTimer *m_scenarioTimer = nullptr;
    quint64 m_scenarioDelay = 0;
    // The "First Scan" event goes out once per run.
    bool m_firstScanEventSent = false;
};
