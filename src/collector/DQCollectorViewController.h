#pragma once

#include "collector/DQCollectorServices.h"
#include "collector/DQRemovalHost.h"
#include "platform/DQNotificationCenter.h"
#include "results/DQQLDataSource.h"
#include "scan-window/DQCollectorSet.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DQCleanupSummary;
class DQCollectorAnimator;
class DQCollectorListModel;
class DQCollectorOverlay;
class DQCollectorTotals;
class DQDuplicatesController;
class DQFile;
class DQJunkWindow;
class DQMainWindow;
class DQRemovalEngine;
class DQResultsSet;
class DQResultsViewController;
class DQScanWindowController;
class DQSelectingController;
class QAbstractItemView;
class QAction;
class QMenu;

// The collector: the overlay in which the user reviews the marked files before removing them. A
// paper strip with the list drops out of a printer at the top of the main window, a shredder with
// the Remove button rises at the bottom, and the results behind are dimmed. This class runs the
// fixed open and close choreography, the list's actions (put one or all back, reveal), the Remove
// and Stop command (the removal itself is DQRemovalEngine's, which reports here as its host), and
// hands the end of every run to the clean-up summary (DQCleanupSummary). While expanded it is the
// results browser's preview source.
//
// The marked count and size are the scan window's totals (DQCollectorTotals), which the selecting
// controller raises and lowers; the removal lowers them for every file it processed.
//
// States of the overlay: closed, opening (0.41 s, until the list starts to drop), open, closing
// (until its views are gone); a toggle while opening or closing is dropped. Main thread only.
class DQCollectorViewController : public QObject, public DQCollectorSet, public DQQLDataSource, public DQRemovalHost
{
    Q_OBJECT

public:
    // Choreography timings.
    static constexpr int kLayoutDelayMs = 10;
    static constexpr int kListDropDelayMs = 400;
    static constexpr int kListDropMs = 1000;
    static constexpr int kListLiftMs = 400;
    static constexpr int kRemoveViewsDelayMs = 300;
    static constexpr int kRemovalMoveMs = 200;
    static constexpr int kFinalSlideMs = 500;
    static constexpr int kNewScanDelayMs = 400;
    static constexpr int kJunkPortionMs = 200;
    static constexpr double kShadowOpacity = 0.4;

    DQCollectorViewController(const DQCollectorContext &context, DQCollectorServices services,
                              QObject *parent = nullptr);
    ~DQCollectorViewController() override;

    // The factory the scan window is given (DQScanWindowServices::makeCollector).
    static std::unique_ptr<DQCollectorSet> create(const DQCollectorContext &context);
    // Once per process, the first opening sends the first-clean-up events; tests start over.
    static void resetFirstCleanupCheckForTesting();

    // --- DQCollectorSet ---
    void showHideCollector(QObject *sender) override;
    void putBack(QObject *sender) override;
    bool collectorExpanded() const override { return m_collectorExpanded; }
    void setCollectorExpandedChanged(std::function<void(bool expanded)> callback) override;
    bool removalRunning() const override { return m_shredInProgress; }
    void stopRemoval(std::function<void()> idle) override;

    // --- DQQLDataSource ---
    bool ready() const override { return m_collectorExpanded; }
    QList<std::shared_ptr<DQFile>> objectsForQuickLook() const override;
    QAbstractItemView *tableViewForQuickLook() const override;
    // Space in the list: the preview panel of the selected file, or away again.
    void showQuickLook();
    void closePreviewPanel();

    // --- the model ---
    std::shared_ptr<DQDuplicatesController> duplicatesController() const { return m_store.lock(); }
    std::shared_ptr<DQSelectingController> selectingController() const { return m_selecting; }
    quint64 count() const;
    quint64 size() const;
    bool collectorNotEmpty() const { return count() > 0; }
    bool collectorIsEmpty() const { return count() == 0; }
    bool animationInProgress() const { return m_animationInProgress; }
    bool shredInProgress() const { return m_shredInProgress; }
    bool needRefreshing() const { return m_needRefreshing; }
    void setNeedRefreshing(bool need) { m_needRefreshing = need; }
    QDateTime cleanStartDate() const { return m_cleanStartDate; }
    qint64 errorFilesCount() const { return m_errorFilesCount; }
    quint64 failedSize() const { return m_failedSize; }
    const QList<std::shared_ptr<DQFile>> &failedFiles() const { return m_failedFiles; }
    bool iPhotoWasLaunched() const { return m_iPhotoWasLaunched; }
    bool iTunesWasLaunched() const { return m_iTunesWasLaunched; }
    void setLibraryApplicationsLaunched(bool iPhoto, bool iTunes);
    DQCollectorOverlay *overlay() const { return m_overlay; }
    DQCollectorListModel *listModel() const { return m_listModel; }
    DQCollectorListModel *failedModel() const { return m_failedModel; }
    DQCleanupSummary *summary() const { return m_summary; }
    DQCollectorAnimator *animator() const { return m_animator; }
    DQJunkWindow *junkWindow() const;
    DQMainWindow *window() const;
    DQScanWindowController *windowController() const { return m_controller; }
    const DQCollectorServices &services() const { return m_services; }
    // The frame-origin move time shared by the list and the failed list.
    int listMoveDurationMs() const { return m_listMoveMs; }
    void setListMoveDurationMs(int ms) { m_listMoveMs = ms; }

    // --- the list's actions ---
    // The put-back button of `row` (the cell at column 4).
    void removeFileFromCollector(int row);
    // The context menu's Keep: the clicked row's put-back.
    void keepFile();
    void revealInFinder();
    void revealInFinderFailed();
    void revealInFinderAction(int row);
    // Whether a context-menu item applies: the strip's "don't show again" while no photo was
    // trashed; the others while a list has a valid clicked row.
    bool validateMenuItem(const QAction *item) const;
    bool validateMenuItem(bool isDontShowAdAgain, bool *hidden = nullptr) const;
    // The list's context menu (popped up, never run modally).
    QMenu *listMenu() const;
    QMenu *failedListMenu() const;
    // The put-all-back question while it is open.
    QWidget *putBackAlert() const;

    // --- the buttons ---
    // Escape on the close button counts as "ESC", a click as "Close".
    void closeButtonAction(bool fromKeyboard = false);
    void doneButtonAction();
    void closeSocialWindow();
    void newScan();
    void twitterAction(QObject *sender);
    void backToScan();
    // Remove / Stop.
    void shreddList(QObject *sender);

    // --- geometry and the removal's helpers ---
    void moveCollectorListDown(double points);
    void setupJunkChildWindow();
    void closeJunkWindow();
    // The count line over the list.
    void countDuplicates();
    void layoutErrorsList();

    // --- DQRemovalHost ---
    void removalDidStart(double points, double nextMoveDuration) override;
    void removalDidStep() override;
    void removalDidProcessFile(const std::shared_ptr<DQFile> &file, bool failed) override;
    void removalWillFinish() override;
    void removalDidEnd(quint64 removedSize, quint64 removedCount, bool complete, bool stopped) override;
    void showLibraryNotice(bool photoLibrary) override;
    void hideLibraryNotice(bool photoLibrary) override;

    // The summary's entry, at the end of every run (DQCleanupSummary does the work).
    void removeFinishedWithSize(quint64 size, quint64 files, bool completeRemove, bool stopped);

    // The first-clean-up selection label and value over the files' selection types.
    static std::pair<QString, int> firstCleanupSelection(const QList<int> &selectionTypes);

Q_SIGNALS:
    void collectorExpandedChanged(bool expanded);
    void shredInProgressChanged(bool inProgress);
    // The preview panel is to toggle, or to show the list's new selection.
    void quickLookToggleRequested();
    void quickLookSelectionChanged();
    // The removal's end has been handed to the summary (tests and the quit wait follow it).
    void removalEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DQCleanupSummary;

    void openCollector();
    void closeCollector();
    void layoutCollector(quint64 generation);
    void layoutList(quint64 generation);
    void closingStep();
    void hideViewsAfterCollector();
    void removeViews(quint64 generation);
    void relayoutOpenViews();
    void firstCleanupCheck();
    void setCollectorExpanded(bool expanded);
    void setShredInProgress(bool inProgress);
    void setWindowState(int state);
    void setWindowButtonEnabled(int flag, bool enabled);
    void buildMenus();
    void connectViews();
    void lowerTotals(quint64 size);
    std::shared_ptr<DQFile> clickedFile(bool failedList) const;
    void fadeNotice(QWidget *notice, bool in);
    // The marks changed (a put-back, a put-all-back, or a gesture elsewhere): the list follows.
    void marksChanged();
    void restingPositions();

    std::weak_ptr<DQDuplicatesController> m_store;
    std::shared_ptr<DQSelectingController> m_selecting;
    QPointer<DQCollectorTotals> m_totals;
    QPointer<DQMainWindow> m_window;
    DQScanWindowController *m_controller = nullptr;
    DQResultsSet *m_results = nullptr;
    DQCollectorServices m_services;

    DQCollectorListModel *m_listModel;
    DQCollectorListModel *m_failedModel;
    DQCollectorAnimator *m_animator;
    DQCollectorOverlay *m_overlay = nullptr;
    DQCleanupSummary *m_summary = nullptr;
    std::unique_ptr<DQRemovalEngine> m_engine;
    QPointer<DQJunkWindow> m_junkWindow;
    QPointer<QMenu> m_listMenu;
    QPointer<QMenu> m_failedMenu;
    QPointer<QWidget> m_putBackAlert;
    std::function<void(bool)> m_expandedChanged;
    QList<DQNotificationCenter::ObserverId> m_observers;

    bool m_collectorExpanded = false;
    bool m_animationInProgress = false;
    bool m_shredInProgress = false;
    bool m_needRefreshing = false;
    bool m_iPhotoWasLaunched = false;
    bool m_iTunesWasLaunched = false;
    qint64 m_errorFilesCount = 0;
    quint64 m_failedSize = 0;
    QList<std::shared_ptr<DQFile>> m_failedFiles;
    QDateTime m_cleanStartDate;
    int m_listMoveMs = 250;
    // The put-back in progress: the row it was on and whether that row was the selected one.
    struct PendingPutBack
    {
        int row = -1;
        bool wasSelected = false;
        std::shared_ptr<DQFile> file;
    };
    std::optional<PendingPutBack> m_pendingPutBack;
    // Counts openings and closings, so a delayed step of an earlier one does nothing.
    quint64 m_generation = 0;
};
