#pragma once

#include "collector/DQCollectorServices.h"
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
class DQCollectorListActions;
class DQCollectorListModel;
class DQCollectorOverlay;
class DQCollectorRemoval;
class DQCollectorTotals;
class DQDuplicatesController;
class DQFile;
class DQJunkWindow;
class DQMainWindow;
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
class DQCollectorViewController : public QObject, public DQCollectorSet, public DQQLDataSource
{
    Q_OBJECT

public:
    // Choreography timings.
    static constexpr int kLayoutDelayMs = 10;
    static constexpr int kListDropDelayMs = 400;
    static constexpr int kListDropMs = 1000;
    static constexpr int kListLiftMs = 400;
    static constexpr int kRemoveViewsDelayMs = 300;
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
    bool removalRunning() const override;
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
    bool shredInProgress() const;
    bool needRefreshing() const { return m_needRefreshing; }
    void setNeedRefreshing(bool need) { m_needRefreshing = need; }
    // The last removal's state (DQCollectorRemoval keeps it).
    QDateTime cleanStartDate() const;
    qint64 errorFilesCount() const;
    quint64 failedSize() const;
    const QList<std::shared_ptr<DQFile>> &failedFiles() const;
    bool iPhotoWasLaunched() const;
    bool iTunesWasLaunched() const;
    void setLibraryApplicationsLaunched(bool iPhoto, bool iTunes);
    DQCollectorOverlay *overlay() const { return m_overlay; }
    DQCollectorListModel *listModel() const { return m_listModel; }
    DQCollectorListModel *failedModel() const { return m_failedModel; }
    DQCleanupSummary *summary() const { return m_summary; }
    DQCollectorAnimator *animator() const { return m_animator; }
    DQCollectorRemoval *removal() const { return m_removal; }
    DQJunkWindow *junkWindow() const;
    DQCollectorTotals *totals() const;
    DQMainWindow *window() const;
    DQScanWindowController *windowController() const { return m_controller; }
    const DQCollectorServices &services() const { return m_services; }

    // The list's actions and context menus.
    DQCollectorListActions *listActions() const { return m_listActions; }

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

    // The count line over the list.
    void countDuplicates();

    // The summary's entry, at the end of every run (DQCleanupSummary does the work).
    void removeFinishedWithSize(quint64 size, quint64 files, bool completeRemove, bool stopped);

    // The first-clean-up selection label and value over the files' selection types.
    static std::pair<QString, int> firstCleanupSelection(const QList<int> &selectionTypes);

Q_SIGNALS:
    void collectorExpandedChanged(bool expanded);
    // The preview panel is to toggle, or to show the list's new selection.
    void quickLookToggleRequested();
    void quickLookSelectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DQCleanupSummary;
    friend class DQCollectorRemoval;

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
    void setWindowState(int state);
    void setWindowButtonEnabled(int flag, bool enabled);
    void connectViews();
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
    DQCollectorRemoval *m_removal = nullptr;
    DQCollectorListActions *m_listActions = nullptr;
    std::function<void(bool)> m_expandedChanged;
    QList<DQNotificationCenter::ObserverId> m_observers;

    bool m_collectorExpanded = false;
    bool m_animationInProgress = false;
    bool m_needRefreshing = false;
    // Counts openings and closings, so a delayed step of an earlier one does nothing.
    quint64 m_generation = 0;
};
