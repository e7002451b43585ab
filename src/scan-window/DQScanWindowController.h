#pragma once

#include "scan-window/DQMainWindowOwner.h"
#include "scan-window/DQScanResultType.h"
#include "scan-window/DQScanSession.h"
#include "scan-window/DQScanView.h"
#include "scan-window/DQScanWindowServices.h"
#include "scan-window/DQWindowState.h"
#include "scan-window/DQWindowStateMachine.h"
#include "scan-window/SWScanItemControlOwner.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QStringList>

#include <memory>

class DQCollectorControl;
class DQCollectorTotals;
class DQCollectorSet;
class DQDropView;
class DQDuplicatesController;
class DQDuplicatesLocator;
class DQMainWindow;
class DQNotificationPoster;
class DQResultsHandOver;
class DQResultsSet;
class DQScanPhrases;
class DQScanTracker;
class DQScanWindowAnalytics;
class DQScanWindowButtonCell;
class DQSearchField;
class DQSelectingController;
class DQSelectingControllerDisplay;
class DQStatusTextView;
class QAbstractButton;
class QWidget;
class SWScanItemControl;

// Controls the program's main window: the scan view (DQScanView) with its round drop zone, the two
// status lines and four big buttons. It starts each scan in a new DQScanSession, hears the scan's
// reports through DQScanTracker, and moves the window state (DQWindowStateMachine) that the
// application's menus and quit handling, the main window and the collector read or set; the
// phrases (DQScanPhrases), the texts (DQScanWindowTexts) and the analytics (DQScanWindowAnalytics)
// follow from the steps taken here.
//
// It hands each scan's results over to the results browser (a DQResultsSet built through
// services().makeResults, with a selecting controller of its own) and slides it in while the window
// grows to the results' size (DQResultsSlide, DQResultsWindowFrame); the marks the selecting
// controller reports go into the title bar's totals and collector bar (DQSelectionDisplay,
// DQCollectorTotals, DQCollectorControl), and the search field filters the results (DQResultsSearch).
//
// The application makes exactly one and keeps it for the process; making it builds the window.
//
// Threads. Everything here runs on the main thread. The engine's reports arrive on the scan's
// threads and reach the steps below through the tracker, tagged with their session; a step acts
// only while its session is the current one and has not reported an error. So an error is never
// followed by a success, statistics, a notification or a reminder, and a stopped scan's late
// reports change nothing.
class DQScanWindowController : public QObject, public SWScanItemControlOwner, public DQMainWindowOwner
{
    Q_OBJECT

public:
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
    DQWindowState windowState() const override { return m_state->state(); }
    // The collector (later) and the removal set 7 to 10 as they go.
    void setWindowState(DQWindowState windowState) { m_state->setState(windowState); }
    // True while the folder sheet of addScanPath() is open.
    bool openPanelIsShown() const { return m_openPanelIsShown; }
    // Folders dropped on the application's icon are taken except while a scan runs.
    bool acceptIconDrop() const { return m_state->acceptsIconDrop(); }
    // Whether any file is marked for removal (follows the marked count).
    bool collectorNotEmpty() const override { return m_collectorNotEmpty; }
    bool collectorExpanded() const { return m_collectorExpanded; }
    // The browser of the shown (or last shown) result set; none before the first hand-over of a scan.
    DQResultsSet *resultsSet() const;
    // The collector over the shown result set; none before the first hand-over of a scan, or
    // without services().makeCollector.
    DQCollectorSet *collectorViewController() const;
    // The result set's selecting controller, and where it reports marked sizes and warnings.
    std::shared_ptr<DQSelectingController> selectingController() const;
    DQSelectingControllerDisplay *selectingDisplay() const;
    // The marked files' count and size, and the title bar's bar that shows them.
    DQCollectorTotals *collectorTotals() const;
    DQCollectorControl *collectorButton() const;
    // The name of the category selected in the results ("" for none).
    QString selectedMetaGroupName() const;
    // The round drop and progress control (add folders with addFoldersForScan()).
    SWScanItemControl *scanControl() const;
    // A minimised main window is brought back, made key and raised.
    void orderOutWindowIfMiniaturized();
    // Keyboard focus to the results' search field.
    void makeSearchFieldKey();

    // Commands (sender: the menu item, the button or this controller).
    // Opens the folder sheet; the chosen folders join the drop zone.
    void addScanPath(QObject *sender);
    // Stops the scan and empties the drop zone. From the results it asks first, in a sheet, and goes
    // on once answered OK; during a removal it first stops the removal and goes on once the removal
    // has finished the file in hand.
    void newScan(QObject *sender);
    // The collector's New Scan after a clean-up: no question, no event.
    void forceNewScan(QObject *sender);
    // Scans the folders of the last scan again; refused while files are being removed.
    void rescan(QObject *sender);
    // Shows the results of the scan (only while scanning with duplicates found, or after a scan that
    // found some): a running scan is stopped first and its found texts shown at once; the browser is
    // built over the store once the scan's worker has let go of it (never while groups may still be
    // added), then slides in. Without services().makeResults only the scan side happens.
    void showResults(QObject *sender);
    // Back from the results to the scan view.
    void backToScan(QObject *sender);
    // The results' commands of the application menu; each brings a minimised window back first.
    // The marking ones go to the browser, the collector's own (showCollector, putAllFilesBackFromList)
    // to the collector.
    void showCollector(QObject *sender);
    void autoCollect(QObject *sender);
    void autoSelectAll(QObject *sender);
    void autoDecollect(QObject *sender);
    void putAllFilesBack(QObject *sender);
    void putAllFilesBackFromList(QObject *sender);
    // Menu validation.
    bool validateAutoCollectItem() const { return m_state->validateAutoCollectItem(); }
    bool validateShowCollectorItem() const { return m_state->validateShowCollectorItem(m_collectorNotEmpty); }
    bool validatePutAllBackItem() const { return m_state->validatePutAllBackItem(); }

    // Quitting: stops the phrases, the running scan and a running removal, and no scan starts from
    // now on. True while the scan's worker still holds its locator or the removal still has a file in
    // hand; scanWorkerEnded() follows from the main queue once both have let go. Nothing here waits
    // for a worker.
    bool stopScanToQuit();
    // The current scan's worker has not yet reported that it let go of its locator.
    bool scanWorkerRunning() const { return m_scan && m_scan->workerRunning(); }

    // --- the scan flow ----------------------------------------------------------------------
    // The start button, or the round control's immediate start.
    void startScan(QObject *sender) override;
    // The stop button while scanning.
    void cancelScan(QObject *sender);
    // Stops the scan and brings the drop zone back.
    void stopScan(QObject *sender);
    // Keeps the last roots for Rescan and empties the drop zone.
    void refreshDrop(QObject *sender) override;
    // SWScanItemControlOwner
    QStringList droppedItemsArray() const override { return m_droppedItemsArray; }
    void addPathsForScan(const QStringList &paths, const QString &folderName) override;
    void readyToResan() override;

    QStringList rescanItemsArray() const { return m_rescanItemsArray; }
    QString chartFolderNames() const { return m_chartFolderNames; }
    DQScanResultType scanResultType() const { return m_scanResultType; }
    QDateTime scanStartDate() const { return m_scanStartDate; }
    bool needsRescan() const { return m_needsRescan; }
    bool somePathInIgnoreList() const { return m_somePathInIgnoreList; }
    bool somePathInSystemList() const { return m_somePathInSystemList; }
    // The result store of the running or last scan; none before the first scan's walk is done.
    std::shared_ptr<DQDuplicatesController> duplicatesController() const;
    // The locator of the running or last scan.
    std::shared_ptr<DQDuplicatesLocator> duplicatesFinder() const;

    // The scan view's parts, for the window classes and for inspection.
    QWidget *scanView() const { return m_view->scanView(); }
    QWidget *contentSuperview() const { return m_view->contentSuperview(); }
    DQDropView *dropView() const { return m_view->dropView(); }
    DQStatusTextView *statusView() const { return m_view->statusView(); }
    DQScanWindowButtonCell *plusButton() const { return m_view->plusButton(); }
    DQScanWindowButtonCell *stopButton() const { return m_view->stopButton(); }
    DQScanWindowButtonCell *showResultsButton() const { return m_view->showResultsButton(); }
    DQScanWindowButtonCell *startScanButton() const { return m_view->startScanButton(); }
    DQSearchField *searchField() const { return m_view->searchField(); }
    // Each button's place in the laid-out scan view.
    QPoint plusButtonOrigin() const { return m_view->plusButtonOrigin(); }
    QPoint stopButtonOrigin() const { return m_view->stopButtonOrigin(); }
    QPoint showResultsButtonOrigin() const { return m_view->showResultsButtonOrigin(); }
    QPoint startScanButtonOrigin() const { return m_view->startScanButtonOrigin(); }
    // Whether a button stands at home (true) or has been pushed away, as last asked.
    static bool isButtonIn(const QAbstractButton *button) { return DQScanView::isButtonIn(button); }
    // The stop button's command now: true while it cancels a running scan, false while it starts anew.
    bool stopButtonCancels() const { return m_view->stopButtonCancels(); }
    bool phraseTimerRunning() const;

    // --- the main window ----------------------------------------------------------------------
    DQTerminationStatus terminationStatus() const override;
    void setTerminationStatus(DQTerminationStatus status) override;
    bool shouldShowCyberMonPromos() override;
    // The seasonal banner, whose click is goToCyberMonday.
    QWidget *makeCyberMonView(QWidget *parent) override;
    // Slides back from the results (the window calls it once it has left full screen).
    void moveViewsBackToScan() override;
    // In the collector and later, the collector closes before the window is minimised.
    void prepareWindowForMiniaturize() override;
    void closePreviewPanel() {}
    // The search field's action.
    void filterChanged(QObject *sender);
    // The window's zoom button and the bounds of its size: from the minimum results size up in the
    // results, fixed at the scan size otherwise.
    void setWindowSizable(bool sizable);
    // The window's size before the results came in.
    QSize lastScanWindowSize() const;
    bool resultsMovedIn() const;
    bool needToRemoveResultsView() const { return m_needToRemoveResultsView; }

    // Seasonal flags: never in this program.
    static bool isHalloweenPeriodNow() { return false; }
    bool halloweenPeriod() const { return m_halloweenPeriod; }
    void setHalloweenPeriod(bool halloweenPeriod) { m_halloweenPeriod = halloweenPeriod; }
    // The seasonal banner's action: the maker's seasonal page in the browser.
    void goToCyberMonday();

    QSizeF minResultsWindowSize() const { return m_minResultsWindowSize; }
    void setMinResultsWindowSize(const QSizeF &size);

Q_SIGNALS:
    // After every change of the window state.
    void windowStateChanged(DQWindowState windowState);
    // The folder sheet of addScanPath() opened or closed.
    void openPanelIsShownChanged(bool shown);
    // The current scan's worker has let go of its locator (main thread, from the main queue).
    void scanWorkerEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Session = std::shared_ptr<DQScanSession>;

    void loadMyNibFile();
    void connectScanView();
    void awakeFromNib();
    void windowStateDidChange(DQWindowState windowState);

    // Scan flow steps (main thread).
    void startScanNow();
    void updateProgress(const Session &session, double percentage, const DQScanSession::Figures &figures);
    void scanFinished(const Session &session);
    void finishWithFigures(const DQScanSession::Figures &figures);
    void errorOccuredWhileScanning(const Session &session);
    void droppedFilesAreRefused(const Session &session, bool system);
    void workerEnded(const Session &session);
    // Whether a report belongs to the scan the window follows now, which has not failed.
    bool acceptsScanReport(const Session &session) const;
    DQScanSession::Figures currentFigures() const;
    void rescanLastItems();
    // New Scan from the results, once the user has said OK.
    void newScanFromResults();
    void showNothingFoundTexts();
    void restoreWindowIfMiniaturized();
    void trackScanningStats();

    // Results hand-over steps (main thread).
    void continueShowingResults();
    void buildCollector();
    void dropResults();
    // The registered poster, else the application's (see DQScanWindowServices); none in a bare window.
    DQNotificationPoster *notificationPoster() const;

    DQScanWindowServices m_services;

    // The window, and the views built into it (owned through the window).
    DQMainWindow *m_window = nullptr;
    std::unique_ptr<DQScanView> m_view;
    DQWindowStateMachine *m_state = nullptr;
    DQScanPhrases *m_phrases = nullptr;
    std::unique_ptr<DQScanWindowAnalytics> m_analytics;
    std::unique_ptr<DQScanTracker> m_tracker;
    // The results side: the browser, the marked totals, the slide and the window's sizes.
    DQResultsHandOver *m_handOver = nullptr;
    // Show Results waits for the scan's worker to let go of the store before building the browser.
    bool m_resultsAwaitWorker = false;

    // The scan being followed or last followed.
    Session m_scan;
    // The next start came from the keyboard.
    bool m_startingFromKey = false;

    bool m_needToUpdateResultsButton = false;
    bool m_needToHideResultsButton = true;
    bool m_needToRemoveResultsView = false;
    bool m_collectorExpanded = false;
    bool m_collectorNotEmpty = false;
    bool m_somePathInIgnoreList = false;
    bool m_somePathInSystemList = false;
    bool m_openPanelIsShown = false;
    bool m_needsRescan = false;
    bool m_halloweenPeriod = false;
    // A quit waits for the removal to let go of its file.
    bool m_quitAwaitsRemoval = false;
    // Set by stopScanToQuit(): starts are refused, so the worker a quit waits for stays the current one.
    bool m_quitting = false;
    QStringList m_droppedItemsArray;
    QStringList m_rescanItemsArray;
    QString m_chartFolderNames;
    QDateTime m_scanStartDate;
    DQScanResultType m_scanResultType = DQScanResultTypeCompleted;
    QSizeF m_minResultsWindowSize;
};
