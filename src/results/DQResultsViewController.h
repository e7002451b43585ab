#pragma once

#include "engine/DQMemberFilter.h"
#include "platform/DQNotificationCenter.h"
#include "platform/ui/DQPreviewPanel.h"
#include "results/DQExistenceCheck.h"
#include "results/DQMarkingActions.h"
#include "results/DQMenuTableView.h"
#include "results/DQPieChartView.h"
#include "results/DQQLDataSource.h"
#include "results/DQResultsContextMenus.h"
#include "results/DQResultsView.h"
#include "results/OVSplitViewDelegate.h"
#include "scan-window/DQResultsSet.h"
#include "selection/DQSelectingControllerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class DQArrayController;
class DQDuplicatesController;
class DQFileRowDelegate;
class DQFilesModel;
class DQFilesSplitDelegate;
class DQGroupsModel;
class DQMetaGroupsModel;
class DQPreferences;
class DQResultsTargets;
class DQSelectingController;
class DQUserDefaults;

// The results browser of one scan: the categories, groups and files tables over the result store,
// linked so that a category narrows the groups and the selected groups fill the files table; the
// search, the group sort kept in the settings, the keyboard focus passed between the tables, the
// split panes, the category diagram's toggle, and the marking runs of the selecting controller,
// around which the groups are sorted again. Every mark goes through the selecting controller.
//
// The lists are rebuilt from the store's notices (a search may be applied a little after it was
// asked for), so each table keeps its selection by key across every reset of its model rather than
// by the order of our calls. Main thread only, but for the selecting controller's delegate calls,
// which hop here themselves.
class DQResultsViewController : public QObject,
                                public DQResultsSet,
                                public DQMenuTableViewDelegate,
                                public DQSelectingControllerDelegate
{
    Q_OBJECT

public:
    static const QString showDiagramKey; // "ShowDiagram"
    static constexpr int kGroupsPaneMinimum = 200;
    static constexpr int kFilesSideMinimum = 560;
    static constexpr int kFilesSideLiveResizeMinimum = 320;

    DQResultsViewController(std::shared_ptr<DQDuplicatesController> store,
                            std::shared_ptr<DQSelectingController> selecting, QWidget *parent = nullptr);
    // The same over settings of the caller's own (tests).
    DQResultsViewController(std::shared_ptr<DQDuplicatesController> store,
                            std::shared_ptr<DQSelectingController> selecting, DQPreferences &preferences,
                            QWidget *parent = nullptr);
    ~DQResultsViewController() override;

    // DQResultsSet.
    QWidget *view() const override;
    void setFolderNames(const QString &names) override;
    // Applied once typing has paused for a moment.
    void setSearchFilter(const DQMemberFilter &filter) override;
    bool hasSelectedGroups() const override;
    void clearTableSelections() override;
    QString selectedMetaGroupName() const override;
    void setSelectedMetaGroupNameChanged(std::function<void(const QString &name)> callback) override;
    void focusCategories() override;
    void autoselectAction() override;
    void autoselectAllAction() override;
    void deselectFromMenuAction() override;
    void deselectAllAction() override;
    void keepOldestFilesAction() override;
    void keepMostRecentFilesAction() override;
    void openPathToCollectFiles() override;

    // DQMenuTableViewDelegate.
    bool tableView(DQMenuTableView *tableView, int didRightClickAtRowSuccessfully) override;
    bool areMultipleGroupsSelectedInTableView() override;
    void showQuickLook() override;
    void switchFileSelectionAction(QObject *sender) override;

    // DQSelectingControllerDelegate (any thread).
    void selectingDidStarted() override;
    void selectingDidFinished() override;
    void selectingDidFailedForItem(const std::shared_ptr<DQFile> &item) override;
    void selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &item) override;

    // Sorts the groups by the sort button; without force only when the button differs from the
    // sort in use. Keeps the selected group where it was on screen.
    void refreshDuplicatesSortDescriptor(bool force);
    // The diagram button's action, and the slide itself.
    void toggleDiagramAction();
    void toggleDiagram();
    // The handlers of the three focus notices.
    void catsTableBecameFirstResponder();
    void groupsTableBecameFirstResponder();
    void filesTableBecameFirstResponder();
    // The window's live resize: the files side may then shrink further.
    void didStartLiveResize();
    void didEndLiveResize();

    // The list that takes the preview panel over while it is ready (the collector over the results).
    // Not owned: the source clears itself (nullptr) before it goes.
    void setQLDataSource(DQQLDataSource *source);
    DQQLDataSource *qlDataSource() const { return m_qlDataSource; }
    // The tables show their scrollers unless the collector lies over them.
    bool shouldShowTableViewsScrollers() const;
    // Where the preview panel grows from: the selected row of the source's list while it is ready,
    // else a square in the middle of the preview pane. Screen coordinates.
    QRect previewPanelZoomOrigin() const;
    DQPreviewPanel *previewPanel() const { return m_previewPanel; }
    // The panel shows the items to preview now, when it is open.
    void reloadQuickLook();
    void closePreviewPanel();

    bool autoselectInProgress() const { return m_autoselectInProgress; }
    bool isDiagramCollapsed() const;

    DQResultsView *resultsView() const { return m_view; }
    DQMenuTableView *metaGroupsTableView() const;
    DQMenuTableView *groupsTableView() const;
    DQMenuTableView *filesTableView() const;
    DQMetaGroupsModel *metaGroupsModel() const { return m_metaGroupsModel; }
    DQGroupsModel *groupsModel() const { return m_groupsModel; }
    DQFilesModel *filesModel() const { return m_filesModel; }
    DQResultsTargets &targets() const { return *m_targets; }
    DQMarkingActions *markingActions() const { return m_marking; }
    DQResultsContextMenus *contextMenus() const { return m_contextMenus; }
    OVSplitViewDelegate &groupSplitViewDelegate() { return m_groupSplitViewDelegate; }
    DQFilesSplitDelegate *filesSplitDelegate() const { return m_filesSplitDelegate.get(); }

Q_SIGNALS:
    void autoselectInProgressChanged(bool inProgress);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySearchFilter();
    void setUpPreview();
    void updatePreviewItem();
    void updatePreviewPanelItems();
    void qlDataSourceReadyChanged();
    bool qlDataSourceReady() const { return m_qlDataSource && m_qlDataSource->ready(); }
    void restoreGroupsPaneMinimum();
    void buildTables();
    void wireCommands();
    void wireSort();
    void setUpSplitViews();
    void setUpDiagram();
    void observeNotifications();

    void metaGroupsSelectionChanged();
    void groupsSelectionChanged();
    void filesModelReset();
    void sortButtonTypeChanged(qint64 type);
    void setAutoselectInProgress(bool inProgress);
    void updateDiagramToolTip();
    void watchWindow();
    void makeFirstResponder(DQMenuTableView *table, int rowWhenEmpty);

    std::weak_ptr<DQDuplicatesController> m_store;
    std::shared_ptr<DQSelectingController> m_selecting;
    DQPreferences &m_preferences;
    DQUserDefaults &m_defaults;

    QPointer<DQResultsView> m_view;
    DQMetaGroupsModel *m_metaGroupsModel = nullptr;
    DQGroupsModel *m_groupsModel = nullptr;
    DQFilesModel *m_filesModel = nullptr;
    DQArrayController *m_metaGroupsArrayController = nullptr;
    DQArrayController *m_groupsArrayController = nullptr;
    DQArrayController *m_filesArrayController = nullptr;
    DQFileRowDelegate *m_fileRowDelegate = nullptr;

    std::unique_ptr<DQResultsTargets> m_targets;
    QPointer<DQMarkingActions> m_marking;
    QPointer<DQResultsContextMenus> m_contextMenus;
    QPointer<DQPieChartView> m_pieChart; // in the diagram area, which owns it
    QPointer<DQExistenceCheck> m_existenceCheck;
    QPointer<DQPreviewPanel> m_previewPanel; // made on the first Space, owned by the view
    QList<int> m_previewRows;                // the files table's row of each item in the panel
    DQQLDataSource *m_qlDataSource = nullptr;
    DQObservable::ObservationId m_qlDataSourceObservation = 0;
    QMetaObject::Connection m_qlSelectionConnection;

    OVSplitViewDelegate m_groupSplitViewDelegate;
    std::unique_ptr<DQFilesSplitDelegate> m_filesSplitDelegate;
    QPointer<QWidget> m_watchedWindow;
    QTimer m_liveResizeEnd;
    bool m_inLiveResize = false;

    DQMemberFilter m_pendingFilter;
    std::function<void(const QString &)> m_metaGroupNameChanged;
    QList<DQNotificationCenter::ObserverId> m_observers;

    bool m_shouldScroll = false;
    bool m_autoselectInProgress = false;
    bool m_syncingSortButton = false;
    bool m_singleGroupShown = false;
    bool m_shownOnce = false;
};
