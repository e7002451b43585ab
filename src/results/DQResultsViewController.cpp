/*
 * Runs the scan results pane: a categories table, a groups table and a files table, with a
 * preview, a diagram, sort controls and marking commands around them. A category choice sets the
 * category of the groups model, a group choice sets the groups of the files model, and a file
 * choice feeds the preview pane and the floating panel. Models are rebuilt through resets, so
 * array controllers carry selections across them by key, and their restore signal runs the same
 * handlers as a user's choice. The constructor builds the parts in order of dependence: models,
 * tables, targets, marking, menus, then the wiring. The view can be destroyed before the
 * controller, so entry points test m_view first.
 */
#include "results/DQResultsViewController.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQMetaGroup.h"
#include "engine/DQNode.h"
#include "engine/DQSizeText.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQMainThread.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQPreviewPanel.h"
#include "platform/ui/DQPreviewWidget.h"
#include "results/DQArrayController.h"
#include "results/DQDiagramArea.h"
#include "results/DQDiagramSuperView.h"
#include "results/DQExistenceCheck.h"
#include "results/DQFileRowDelegate.h"
#include "results/DQFilesModel.h"
#include "results/DQFilesSplitDelegate.h"
#include "results/DQGroupRowDelegate.h"
#include "results/DQGroupsModel.h"
#include "results/DQManualSelectionButton.h"
#include "results/DQMarkingActions.h"
#include "results/DQMetaGroupRowDelegate.h"
#include "results/DQMetaGroupsModel.h"
#include "results/DQPieChartBinding.h"
#include "results/DQPieChartView.h"
#include "results/DQPlaceholderView.h"
#include "results/DQPreviewBGView.h"
#include "results/DQPreviewView.h"
#include "results/DQResultsContextMenus.h"
#include "results/DQResultsTargets.h"
#include "results/DQResultsView.h"
#include "results/DQSortButton.h"
#include "results/DQSplitView.h"
#include "scan-window/DQMainWindow.h"
#include "selection/DQSelectingController.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// True means the diagram is shown. setUpDiagram registers true as the default and reads it once;
// toggleDiagram writes it after each switch.
const QString DQResultsViewController::showDiagramKey = QStringLiteral("ShowDiagram");

namespace {
// Each resize of the watched window restarts a timer of this length; when it runs out, the resize
// is taken as ended.
constexpr int kLiveResizeSettleMilliseconds = 300;

// Turns a sort type of the button into the text for analytics, so it is plain English and not
// localized. Type 3 gives "Count"; -1 or 6 falls outside the table and gives an empty string.
const char *sortLabel(qint64 type)
{
    static const char *const labels[] = {"Size", "Type", "Name", "Count", "Selected", "Path"};
    return type >= 0 && type < 6 ? labels[type] : "";
}

void trackResultsEvent(const QString &action, const QString &label)
{
    DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, QStringLiteral("Scan Results")},
                                                 {BRAnalyticsEventAction, action},
                                                 {BRAnalyticsEventLabel, label},
                                                 {BRAnalyticsEventValue, 1}});
}

// The keys of the groups and files tables are their nodes, held strongly so that a node freed by a
// rebuild cannot hand its address to another.
QVariant nodeKey(std::shared_ptr<DQNode> node)
{
    // A null node becomes an invalid variant, not a variant that holds a null pointer, so a row
    // without a node has no key at all.
    return node ? QVariant::fromValue(std::move(node)) : QVariant();
}

const DQNode *nodeOfKey(const QVariant &key)
{
    // value() returns a temporary shared pointer, yet the raw pointer outlives it because the
    // variant still holds its own reference. Use the result only while the key exists. An invalid
    // key gives null.
    return key.value<std::shared_ptr<DQNode>>().get();
}

// The selection model gives its rows in no promised order, so they are sorted and first() is the
// topmost. A table that has no selection model yet counts as having nothing selected.
QList<int> selectedRowsOf(const QAbstractItemView *table)
{
    QList<int> rows;
    if (!table->selectionModel())
        return rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection with one whole row. The selection handlers run inside setCurrentIndex,
// before the scroll, so the tables that depend on this one are already up to date when the call
// returns. The row is not checked here: callers make sure first that it exists.
void selectRow(QAbstractItemView *table, int row)
{
    const QModelIndex index = table->model()->index(row, 0);
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->scrollTo(index);
}
} // namespace

// Uses the shared preferences; the other constructor does all the work and takes the preferences
// from its caller.
DQResultsViewController::DQResultsViewController(std::shared_ptr<DQDuplicatesController> store,
                                                 std::shared_ptr<DQSelectingController> selecting, QWidget *parent)
    : DQResultsViewController(std::move(store), std::move(selecting), DQPreferences::sharedInstance(), parent)
{}

// The controller itself has no parent: the parent argument goes to the view alone. The two
// lifetimes are therefore separate, and the owner of the controller must delete it.
DQResultsViewController::DQResultsViewController(std::shared_ptr<DQDuplicatesController> store,
                                                 std::shared_ptr<DQSelectingController> selecting,
                                                 DQPreferences &preferences, QWidget *parent)
    : QObject(nullptr)
    , m_store(store)
    , m_selecting(std::move(selecting))
    , m_preferences(preferences)
    , m_defaults(preferences.userDefaults())
    , m_view(new DQResultsView(parent))
{
    // The store was copied into m_store, not moved, because the parameter is still needed for
    // these models.
    m_metaGroupsModel = new DQMetaGroupsModel(store, this);
    m_groupsModel = new DQGroupsModel(store, m_preferences, this);
    m_filesModel = new DQFilesModel(store, this);
    buildTables();

    // The targets take the tables together with their models, so they come after buildTables.
    // Marking and the context menus hold references to them and follow in turn.
    m_targets = std::make_unique<DQResultsTargets>(DQResultsTargets::Tables{metaGroupsTableView(), m_metaGroupsModel,
                                                                            groupsTableView(), m_groupsModel,
                                                                            filesTableView(), m_filesModel},
                                                   m_store);
    m_marking = new DQMarkingActions(*m_targets, m_selecting, m_view, m_view);
    m_marking->setUserDefaults(&m_defaults);
    // The frame is worked out on each call, since the view may be placed in a window later.
    // Without a view, or in a window that is not a DQMainWindow, the answer is an empty rectangle.
    m_marking->setCollectorFrameProvider([view = QPointer<QWidget>(m_view)] {
        auto *window = view ? qobject_cast<DQMainWindow *>(view->window()) : nullptr;
        return window ? window->frameOfCollectorView() : QRectF();
    });
    m_contextMenus = new DQResultsContextMenus(*m_targets, *m_marking, m_selecting, m_view);
    wireCommands();
    wireSort();
    setUpSplitViews();
    observeNotifications();
    setUpDiagram();
    setUpPreview();

    // The all-files category is shown first; no group is selected until the user picks one.
    if (m_metaGroupsModel->rowCount() > 0)
        selectRow(metaGroupsTableView(), 0);
    groupsTableView()->clearSelection();
    metaGroupsTableView()->setFocus();
    m_view->installEventFilter(this);

    // Set last, because a marking run may call back as soon as the delegate is known, and those
    // calls reach m_marking and the sort button.
    if (m_selecting)
        m_selecting->setDelegate(this);
}

DQResultsViewController::~DQResultsViewController()
{
    // Waits for a delegate call running on the marking queue: after this none can reach us.
    if (m_selecting && m_selecting->delegate() == this)
        m_selecting->setDelegate(nullptr);
    // These observers were registered with this controller and call its methods, so they have to
    // go before it does.
    for (const DQNotificationCenter::ObserverId id : std::as_const(m_observers))
        DQNotificationCenter::defaultCenter().removeObserver(id);
    // The id is meaningful only to the source that issued it, and zero stands for no observation.
    if (m_qlDataSource && m_qlDataSourceObservation)
        m_qlDataSource->removeObserver(m_qlDataSourceObservation);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    if (m_view) {
        // Both split delegates are members of this controller and the splitters only point at
        // them, so they are detached before the view is torn down. When the window has already
        // destroyed the view, this block is skipped.
        m_view->groupSplitView()->setDelegate(nullptr);
        m_view->filesTableSplitView()->setDelegate(nullptr);
        delete m_view;
    }
}

// --- tables ---

void DQResultsViewController::buildTables()
{
    // The order matters: setModel gives a table a new selection model, and the array controllers
    // and connections below attach to that one. Setting a model again later would leave them tied
    // to the old selection model.
    DQMenuTableView *categories = metaGroupsTableView();
    DQMenuTableView *groups = groupsTableView();
    DQMenuTableView *files = filesTableView();

    categories->setModel(m_metaGroupsModel);
    categories->setItemDelegate(new DQMetaGroupRowDelegate(categories));
    categories->setSelectionMode(QAbstractItemView::SingleSelection);
    categories->setRowHeights(DQMetaGroupRowDelegate::kRowHeight);

    groups->setModel(m_groupsModel);
    groups->setItemDelegate(new DQGroupRowDelegate(groups));
    // Several groups can be selected at once, while categories and files allow one row.
    // groupsSelectionChanged treats one group and several groups differently.
    groups->setSelectionMode(QAbstractItemView::ExtendedSelection);
    groups->setRowHeights(DQGroupRowDelegate::kRowHeight);

    files->setModel(m_filesModel);
    m_fileRowDelegate = new DQFileRowDelegate(files);
    files->setItemDelegate(m_fileRowDelegate);
    files->setSelectionMode(QAbstractItemView::SingleSelection);
    // This is the height for a list of plain file rows. filesModelReset sets the heights again
    // after each reset, when grouping rows may have appeared.
    files->setRowHeights(DQFileRowDelegate::kFileRowHeight);
    files->setMouseTracking(true);

    for (DQMenuTableView *table : {categories, groups, files})
        table->setDelegate(this);

    // Made after the views took their models, so that each restores its selection after the
    // selection model has cleared itself for the reset.
    m_metaGroupsArrayController = new DQArrayController(
        categories->selectionModel(),
        [this](int row) {
            // A negative id means the row has no category to remember, so it yields an invalid
            // key.
            const int id = m_metaGroupsModel->groupIDAt(row);
            return id < 0 ? QVariant() : QVariant(id);
        },
        [this](const QVariant &key) { return m_metaGroupsModel->rowOfGroupID(key.toInt()); }, this);
    // Groups and files are followed by node, not by row number, so a selected item is found again
    // after a re-sort or rebuild has moved it.
    m_groupsArrayController = new DQArrayController(
        groups->selectionModel(), [this](int row) { return nodeKey(m_groupsModel->keyAt(row)); },
        [this](const QVariant &key) { return m_groupsModel->rowOfKey(nodeOfKey(key)); }, this);
    m_filesArrayController = new DQArrayController(
        files->selectionModel(), [this](int row) { return nodeKey(m_filesModel->keyAt(row)); },
        [this](const QVariant &key) { return m_filesModel->rowOfKey(nodeOfKey(key)); }, this);

    connect(categories->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DQResultsViewController::metaGroupsSelectionChanged);
    // A model reset clears the selection without sending selectionChanged, so the handler has to
    // be run from here. Selecting row 0 sends that signal by itself, which is why only the other
    // branch calls the handler directly.
    connect(m_metaGroupsArrayController, &DQArrayController::selectionRestored, this, [this] {
        // A category that the new list lacks leaves the all-files category, as at the start.
        if (!metaGroupsTableView()->selectionModel()->hasSelection() && m_metaGroupsModel->rowCount() > 0)
            selectRow(metaGroupsTableView(), 0);
        else
            metaGroupsSelectionChanged();
    });
    connect(groups->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DQResultsViewController::groupsSelectionChanged);
    // Needed for the same reason as with the categories: after a reset, even an unchanged or empty
    // selection has to reach the files model.
    connect(m_groupsArrayController, &DQArrayController::selectionRestored, this,
            &DQResultsViewController::groupsSelectionChanged);
    connect(m_filesModel, &QAbstractItemModel::modelReset, this, &DQResultsViewController::filesModelReset);
}

DQMenuTableView *DQResultsViewController::metaGroupsTableView() const
{
    return m_view->metaGroupsTableView();
}

DQMenuTableView *DQResultsViewController::groupsTableView() const
{
    return m_view->groupsTableView();
}

DQMenuTableView *DQResultsViewController::filesTableView() const
{
    return m_view->filesTableView();
}

void DQResultsViewController::metaGroupsSelectionChanged()
{
    const QList<int> rows = selectedRowsOf(metaGroupsTableView());
    // No selection gives -1, and both -1 and 0 are passed on as category 0. An id of 3 passes
    // through as 3.
    const int groupID = rows.isEmpty() ? -1 : m_metaGroupsModel->groupIDAt(rows.first());
    m_groupsModel->setCategory(groupID > 0 ? groupID : 0);
    if (!rows.isEmpty())
        metaGroupsTableView()->scrollTo(m_metaGroupsModel->index(rows.first(), 0));
    // Runs on each selection change and each restore, even if the name is the same as before. The
    // name is empty when no category is selected.
    if (m_metaGroupNameChanged)
        m_metaGroupNameChanged(selectedMetaGroupName());
}

void DQResultsViewController::groupsSelectionChanged()
{
    // Reached both from user input and from a restore after a reset. Keyboard focus tells them
    // apart: the disk check runs only while the groups table has the focus.
    const DQResultsTargets::Groups selected = m_targets->selectedGroups();
    // Groups the user picks are checked on disk, without waiting on a slow mount.
    if (!selected.isEmpty() && groupsTableView()->hasFocus() && m_existenceCheck)
        m_existenceCheck->checkVisibleFilesExistenceWithoutValidation(selected);
    // A repeated signal for the same groups is stopped here, so the files table keeps its
    // selection and scroll position.
    if (selected != m_filesModel->groups())
        m_filesModel->setGroups(selected);
    const bool single = selected.size() == 1;
    QItemSelectionModel *files = filesTableView()->selectionModel();
    // The files model already holds the new group at this point, so rowCount speaks of its files.
    // A file selection that is still present is kept.
    if (single) {
        // One group: its files always have a selected row, for the preview.
        if (!files->hasSelection() && m_filesModel->rowCount() > 0)
            selectRow(filesTableView(), 0);
    } else if (m_singleGroupShown) {
        // Runs only on the step away from a single group, to drop the file that was selected
        // automatically. Going from one group to three clears the files table; going from three to
        // four leaves the user's file selected.
        files->clear();
    }
    m_singleGroupShown = single;
}

void DQResultsViewController::filesModelReset()
{
    // Row numbers of grouping rows are valid for one state of the model, so the list is built anew
    // at each reset. Without grouping rows it stays empty and the rows share one height.
    QList<int> groupingRows;
    if (m_filesModel->showsGroupingRows()) {
        for (int row = 0; row < m_filesModel->rowCount(); ++row) {
            if (m_filesModel->isGroupingRow(row))
                groupingRows.append(row);
        }
    }
    filesTableView()->setRowHeights(DQFileRowDelegate::kFileRowHeight, groupingRows,
                                    DQFileRowDelegate::kGroupingRowHeight);
}

// --- sort ---

void DQResultsViewController::wireSort()
{
    DQSortButton *button = m_view->sortButton();
    // While this flag is set, both sort handlers ignore the button. Code that writes the model's
    // state back to the button raises it, so the change is not taken for a click.
    m_syncingSortButton = true;
    button->setSortType(m_groupsModel->sortType());
    button->setSortDirection(m_groupsModel->sortAscending() ? DQSortButton::kAscending : DQSortButton::kDescending);
    button->synchronizeState();
    m_syncingSortButton = false;
    // Forced, because button and model have just been made equal and an ordinary refresh would
    // return without sorting.
    refreshDuplicatesSortDescriptor(true);

    connect(button, &DQSortButton::sortTypeChanged, this, &DQResultsViewController::sortButtonTypeChanged);
    connect(button, &DQSortButton::sortDirectionChanged, this, [this] {
        if (!m_syncingSortButton)
            refreshDuplicatesSortDescriptor(false);
    });
}

void DQResultsViewController::sortButtonTypeChanged(qint64 type)
{
    if (m_syncingSortButton)
        return;
    // Only a change of type is tracked; a change of direction just refreshes the order.
    refreshDuplicatesSortDescriptor(false);
    trackResultsEvent(QStringLiteral("Sort By"), QString::fromLatin1(sortLabel(type)));
}

void DQResultsViewController::refreshDuplicatesSortDescriptor(bool force)
{
    // The button holds the wanted order and the model the current one. Comparing the two shows
    // what the user changed, and if nothing changed the method ends early unless it is forced.
    DQSortButton *button = m_view->sortButton();
    const int type = int(button->sortType());
    const bool ascending = button->sortDirection() == DQSortButton::kAscending;
    const bool typeChanged = type != m_groupsModel->sortType();
    const bool directionChanged = ascending != m_groupsModel->sortAscending();
    if (!force && !typeChanged && !directionChanged)
        return;

    // The current row is followed through the sort by a persistent index, which Qt updates as rows
    // move. It is followed only if it is also selected; otherwise the scroll position is left
    // alone.
    DQMenuTableView *table = groupsTableView();
    const QModelIndex current = table->currentIndex();
    const bool wasSelected = current.isValid() && table->selectionModel()->isRowSelected(current.row());
    const QPersistentModelIndex followed = wasSelected ? QPersistentModelIndex(current) : QPersistentModelIndex();
    // The first row goes to the top after the sort; any other keeps its distance from the top.
    const int offset = wasSelected && current.row() != 0 ? table->rowViewportPosition(current.row()) : 0;

    // A forced refresh sorts even with the same type and direction, since the values being sorted
    // may have changed, as after a marking run.
    if (force) {
        m_groupsModel->setSortType(type);
        m_groupsModel->setSortAscending(ascending);
        m_groupsModel->sort();
    } else if (typeChanged && !directionChanged) {
        // A new type sorts in its own direction; the button is told afterwards.
        m_groupsModel->setSortType(type);
    } else {
        // Covers a change of direction alone or together with the type. The direction is set
        // second, because a new type first brings its own direction and would otherwise override
        // the chosen one.
        m_groupsModel->setSortType(type);
        m_groupsModel->setSortAscending(ascending);
    }

    // Moves the bar by the distance the row has travelled. A row at 120 before the sort and at 500
    // after it moves the bar by 380, which puts it back at 120. For a former first row the offset
    // is 0, so it ends up at the top. QScrollBar limits the value to its range.
    if (followed.isValid() && table->selectionModel()->isRowSelected(followed.row()) && m_shouldScroll) {
        QScrollBar *bar = table->verticalScrollBar();
        bar->setValue(bar->value() + table->rowViewportPosition(followed.row()) - offset);
    }
    // A false value suppresses the scroll for a single refresh.
    m_shouldScroll = true;

    // Brings back the direction the model chose for a new type. Without the flag, setting it on
    // the button would start another refresh from inside this one.
    const qint64 direction = m_groupsModel->sortAscending() ? DQSortButton::kAscending : DQSortButton::kDescending;
    if (button->sortDirection() != direction) {
        m_syncingSortButton = true;
        button->setSortDirection(direction);
        button->synchronizeState();
        m_syncingSortButton = false;
    }
}

// --- search and category ---

void DQResultsViewController::setSearchFilter(const DQMemberFilter &filter)
{
    // The search field already waits for typing to pause, so a filter that arrives here applies now.
    m_pendingFilter = filter;
    applySearchFilter();
}

void DQResultsViewController::applySearchFilter()
{
    if (!m_view)
        return;
    // The category is noted before the filter is set, because the filter can rebuild the list of
    // categories. Its id is kept and not its row: a category on row 3 may be on row 1 afterwards.
    const QList<int> rows = selectedRowsOf(metaGroupsTableView());
    const int groupID = rows.isEmpty() ? -1 : m_metaGroupsModel->groupIDAt(rows.first());
    m_groupsModel->setSearchFilter(m_pendingFilter);
    // The store may have rebuilt its categories already; when it does so later, the categories'
    // controller takes the category across that reset.
    if (groupID >= 0) {
        // A negative row means the filtered list has no such category, and the selection is then
        // left as it stands. The check for an already selected row avoids a needless round of
        // selection handlers.
        const int row = m_metaGroupsModel->rowOfGroupID(groupID);
        if (row >= 0 && !metaGroupsTableView()->selectionModel()->isRowSelected(row))
            selectRow(metaGroupsTableView(), row);
    }
}

QString DQResultsViewController::selectedMetaGroupName() const
{
    if (!m_view)
        return {};
    const QList<int> rows = selectedRowsOf(metaGroupsTableView());
    const std::shared_ptr<DQMetaGroup> category =
        rows.isEmpty() ? nullptr : m_metaGroupsModel->metaGroupAt(rows.first());
    return category ? category->name() : QString();
}

void DQResultsViewController::setSelectedMetaGroupNameChanged(std::function<void(const QString &)> callback)
{
    // Replaces any earlier callback. It is first called at the next selection change or restore,
    // not at once with the current name.
    m_metaGroupNameChanged = std::move(callback);
}

// --- the results set ---

QWidget *DQResultsViewController::view() const
{
    return m_view;
}

void DQResultsViewController::setFolderNames(const QString &names)
{
    if (!m_view)
        return;
    m_view->folderNameField()->setText(names);
}

bool DQResultsViewController::hasSelectedGroups() const
{
    if (!m_view)
        return false;
    return groupsTableView()->selectionModel()->hasSelection();
}

void DQResultsViewController::clearTableSelections()
{
    if (!m_view)
        return;
    // Clearing the groups afterwards runs groupsSelectionChanged, which hands the files model an
    // empty list. The category stays selected.
    filesTableView()->clearSelection();
    groupsTableView()->clearSelection();
}

void DQResultsViewController::focusCategories()
{
    if (!m_view)
        return;
    catsTableBecameFirstResponder();
}

void DQResultsViewController::autoselectAction()
{
    if (m_marking)
        m_marking->autoselectAction();
}

void DQResultsViewController::autoselectAllAction()
{
    if (m_marking)
        m_marking->autoselectAllAction();
}

void DQResultsViewController::deselectFromMenuAction()
{
    if (m_marking)
        m_marking->deselectFromMenuAction();
}

void DQResultsViewController::deselectAllAction()
{
    if (m_marking)
        m_marking->deselectAllAction();
}

void DQResultsViewController::keepOldestFilesAction()
{
    if (m_marking)
        m_marking->keepOldestFilesAction();
}

void DQResultsViewController::keepMostRecentFilesAction()
{
    if (m_marking)
        m_marking->keepMostRecentFilesAction();
}

void DQResultsViewController::openPathToCollectFiles()
{
    if (m_marking)
        m_marking->openPathToCollectFiles();
}

// --- the tables' delegate ---

bool DQResultsViewController::tableView(DQMenuTableView *tableView, int didRightClickAtRowSuccessfully)
{
    return !m_marking || m_marking->tableView(tableView, didRightClickAtRowSuccessfully);
}

bool DQResultsViewController::areMultipleGroupsSelectedInTableView()
{
    // Counts whole selected rows, so the columns of a row do not add up to several groups.
    return groupsTableView()->selectionModel()->selectedRows().size() > 1;
}

void DQResultsViewController::showQuickLook()
{
    // Space in the files table, or in the collector's list while it lies over the results: the
    // floating preview over the listed files, from the selected one.
    if (!m_view)
        return;
    // Whichever list feeds the panel must have something to show: the collector's objects while it
    // is ready, otherwise the selected file.
    if (qlDataSourceReady() ? m_qlDataSource->objectsForQuickLook().isEmpty() : !m_targets->selectedFile())
        return;
    // The panel is made on first use and then kept, so its signals are connected once.
    if (!m_previewPanel) {
        m_previewPanel = new DQPreviewPanel(m_view);
        // Moving through the panel moves the selection in the files table. That selection change
        // comes back through updatePreviewItem, which refreshes the pane and refills the panel
        // with the same file as the current one. With the collector as source m_previewRows is
        // empty, so the index maps to -1 and the files table is left alone.
        connect(m_previewPanel, &DQPreviewPanel::currentIndexChanged, this, [this](int index) {
            const int row = index >= 0 && index < m_previewRows.size() ? m_previewRows.at(index) : -1;
            if (row >= 0 && m_view)
                selectRow(filesTableView(), row);
        });
        // Focus returns to the list that feeds the panel at the time it closes, which may differ
        // from the one it was opened from.
        connect(m_previewPanel, &DQPreviewPanel::closed, this, [this] {
            if (!m_view)
                return;
            QAbstractItemView *list = qlDataSourceReady() ? m_qlDataSource->tableViewForQuickLook() : nullptr;
            (list ? static_cast<QWidget *>(list) : filesTableView())->setFocus();
        });
    }
    // A second press closes the panel.
    if (m_previewPanel->isVisible()) {
        m_previewPanel->hide();
        return;
    }
    // The items are gathered before the panel is shown, since a hidden panel is not kept up to
    // date.
    updatePreviewPanelItems();
    if (m_previewPanel->items().isEmpty())
        return;
    m_previewPanel->setZoomOrigin(previewPanelZoomOrigin());
    m_previewPanel->toggle();
}

void DQResultsViewController::updatePreviewPanelItems()
{
    QList<DQPreviewItem> items;
    // Maps a panel index to a row of the files table. It is cleared before the collector is
    // considered, so old rows cannot be used while the collector drives the panel.
    m_previewRows.clear();
    if (qlDataSourceReady()) {
        // The collector's list drives the panel: its selection is what is shown, and the panel's
        // keys go to that list.
        for (const std::shared_ptr<DQFile> &file : m_qlDataSource->objectsForQuickLook()) {
            if (file)
                items.append({file->path(), file->title()});
        }
        m_previewPanel->setKeyTarget(m_qlDataSource->tableViewForQuickLook());
        m_previewPanel->setItems(items, 0);
        return;
    }
    m_previewPanel->setKeyTarget(nullptr);
    // An index into the items, not a table row, because rows without a file are skipped. If rows 0
    // and 3 have no file and rows 1, 2 and 4 do, m_previewRows is 1, 2, 4, and a selected file on
    // row 4 gives index 2. Without a match the first item is shown.
    int current = 0;
    const std::shared_ptr<DQFile> selected = m_targets->selectedFile();
    for (int row = 0; row < m_filesModel->rowCount(); ++row) {
        const std::shared_ptr<DQFile> file = m_filesModel->fileAt(row);
        if (!file)
            continue;
        if (file == selected)
            current = int(items.size());
        items.append({file->path(), file->title()});
        m_previewRows.append(row);
    }
    m_previewPanel->setItems(items, current);
}

QRect DQResultsViewController::previewPanelZoomOrigin() const
{
    if (!m_view)
        return {};
    if (qlDataSourceReady()) {
        // The origin is the cell in the second column of the first selected row, or the row's
        // first cell if there is no second column. Without a list or a selection the rectangle is
        // empty.
        QAbstractItemView *list = m_qlDataSource->tableViewForQuickLook();
        if (!list || !list->selectionModel())
            return {};
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return {};
        const QModelIndex cell =
            rows.first().siblingAtColumn(1).isValid() ? rows.first().siblingAtColumn(1) : rows.first();
        QRect frame = list->visualRect(cell);
        // visualRect is relative to the viewport, while the panel's origin is in screen
        // coordinates, as in the branch for the pane below.
        frame.moveTopLeft(list->viewport()->mapToGlobal(frame.topLeft()));
        // Only the left edge moves: a cell at x 100 with width 200 becomes x 120 with width 180.
        return frame.adjusted(20, 0, 0, 0);
    }
    // A 256-point square a little left of and below the middle of the preview pane.
    constexpr int side = 256;
    // For a pane of 800 by 600 at (100, 100), x is 100 + 272 - 27 = 345 and y is 100 + 172 + 50 =
    // 322.
    const QWidget *pane = m_view->previewView();
    const QRect frame(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    const int x = frame.x() + int(std::ceil((frame.width() - side) / 2.0)) - 27;
    const int y = frame.y() + int(std::ceil((frame.height() - side) / 2.0)) + 50;
    return {x, y, side, side};
}

void DQResultsViewController::reloadQuickLook()
{
    // A hidden panel needs no refresh, because showQuickLook gathers the items again when it opens
    // it.
    if (m_previewPanel && m_previewPanel->isVisible())
        updatePreviewPanelItems();
}

void DQResultsViewController::closePreviewPanel()
{
    if (m_previewPanel && m_previewPanel->isVisible())
        m_previewPanel->hide();
}

void DQResultsViewController::setQLDataSource(DQQLDataSource *source)
{
    // The old source is released before the pointer is replaced, as the observation id belongs to
    // that source. Passing null detaches the collector altogether. The source is not owned here.
    if (m_qlDataSource && m_qlDataSourceObservation)
        m_qlDataSource->removeObserver(m_qlDataSourceObservation);
    m_qlDataSourceObservation = 0;
    m_qlDataSource = source;
    if (source) {
        m_qlDataSourceObservation = source->addObserver(DQQLDataSource::collectorExpandedKey(), this,
                                                        [this](DQChangePhase phase, const QString &) {
                                                            // Acts only after the change: in an earlier phase
                                                            // qlDataSourceReady could still give the old answer.
                                                            if (phase == DQChangePhase::DidChange)
                                                                qlDataSourceReadyChanged();
                                                        });
    }
    // The observer reports later changes, so the present state of the new source is applied by
    // hand.
    qlDataSourceReadyChanged();
}

bool DQResultsViewController::shouldShowTableViewsScrollers() const
{
    return !qlDataSourceReady();
}

void DQResultsViewController::qlDataSourceReadyChanged()
{
    if (!m_view)
        return;
    // The tables lose their vertical scroll bars while the collector is ready and get them back as
    // needed afterwards.
    const Qt::ScrollBarPolicy policy = shouldShowTableViewsScrollers() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    for (DQMenuTableView *table : {metaGroupsTableView(), groupsTableView(), filesTableView()})
        table->setVerticalScrollBarPolicy(policy);

    // While the collector is open its selection is what the panel shows.
    disconnect(m_qlSelectionConnection);
    // The previous connection is dropped first, so repeated calls leave at most one. It is made
    // again only when the collector is ready and its list has a selection model.
    QAbstractItemView *list = qlDataSourceReady() ? m_qlDataSource->tableViewForQuickLook() : nullptr;
    if (list && list->selectionModel()) {
        m_qlSelectionConnection = connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (m_previewPanel && m_previewPanel->isVisible())
                updatePreviewPanelItems();
        });
    }
    // An open panel switches at once to the list that now feeds it.
    if (m_previewPanel && m_previewPanel->isVisible())
        updatePreviewPanelItems();
}

void DQResultsViewController::updatePreviewItem()
{
    if (!m_view)
        return;
    const DQResultsTargets::Groups groups = m_targets->selectedGroups();
    const std::shared_ptr<DQFile> file = m_targets->selectedFile();
    DQPreviewBGView *background = m_view->previewBGView();
    DQPreviewWidget *preview = m_view->previewWidget();
    QStackedWidget *pane = m_view->previewPane();
    if (!file || file->wasRemovedOutside()) {
        preview->clear();
        m_view->placeholderView()->setSelectedGroupsCount(quint64(groups.size()));
        background->setFileIsBroken(bool(file));
        background->setNumberOfEggs(file ? 0 : groups.size());
        pane->setCurrentWidget(groups.isEmpty() ? static_cast<QWidget *>(m_view->placeholderView()) : background);
        return;
    }
    background->setNumberOfEggs(0);
    background->setFileIsBroken(false);
    // This method runs after many kinds of event, often with the same file. Comparing paths avoids
    // loading a preview that is already there.
    if (preview->path() != file->path())
        preview->setItem(file->path(), file->title());
    pane->setCurrentWidget(m_view->previewView());
    if (m_previewPanel && m_previewPanel->isVisible())
        updatePreviewPanelItems();
}

void DQResultsViewController::setUpPreview()
{
    // Called on the class, so this text function serves all preview widgets, not just the one in
    // this view.
    DQPreviewWidget::setSizeText([](quint64 bytes) { return DQSizeText::stringWithSize(bytes); });
    m_existenceCheck = new DQExistenceCheck(m_selecting.get(), this);
    // A finished check may have found that the shown file is gone, which changes what the pane
    // must show.
    connect(m_existenceCheck, &DQExistenceCheck::existenceChecked, this, [this] { updatePreviewItem(); });
    connect(filesTableView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updatePreviewItem(); });
    // A reset clears the selection without a selectionChanged signal, so the preview needs this
    // second trigger to let go of the old file.
    connect(m_filesModel, &QAbstractItemModel::modelReset, this, [this] { updatePreviewItem(); });
    // Files may have gone while the user was in another program.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] {
        // No check is made here while the collector is ready.
        if (m_view && m_existenceCheck && !qlDataSourceReady())
            m_existenceCheck->checkVisibleFilesExistence(m_targets->selectedGroups(), nullptr);
    });
    // The id joins the list that the destructor goes through, as do those from
    // observeNotifications.
    m_observers.append(DQNotificationCenter::defaultCenter().addObserver(
        QStringLiteral("CollectorDidUpdateRemovedFiles"), nullptr, this, [this](const DQNotification &) {
            if (m_view && m_existenceCheck)
                m_existenceCheck->checkVisibleFilesExistenceWithoutValidation(m_targets->selectedGroups());
        }));
    // Gives the pane its first content, before anything has been selected.
    updatePreviewItem();
}

void DQResultsViewController::switchFileSelectionAction(QObject *sender)
{
    if (m_marking)
        m_marking->switchFileSelectionAction(sender);
}

void DQResultsViewController::wireCommands()
{
    m_contextMenus->installMenus();

    // The delegate passes itself as the sender, in the place where a menu or button would stand
    // for other commands.
    connect(m_fileRowDelegate, &DQFileRowDelegate::checkBoxClicked, this,
            [this] { m_marking->switchFileSelectionAction(m_fileRowDelegate); });
    connect(m_fileRowDelegate, &DQFileRowDelegate::revealClicked, this, [this](const QModelIndex &index) {
        // A row without a file gives null, and the click is then ignored.
        const std::shared_ptr<DQFile> file = m_filesModel->fileAt(index.row());
        if (file)
            m_contextMenus->revealInFinder(file->path());
    });
    connect(m_fileRowDelegate, &DQFileRowDelegate::pathComponentClicked, this,
            [this](const DQPathComponent &component) { m_marking->didPathComponentClicked(component); });
    connect(m_fileRowDelegate, &DQFileRowDelegate::pathComponentDoubleClicked, this,
            [this](const DQPathComponent &component) {
                // A double click first does the work of a single click on that component, then
                // reveals it for the clicked file.
                m_marking->didPathComponentClicked(component);
                m_contextMenus->revealPathElementOfFile(m_targets->clickedFile());
            });

    for (int segment = 0; segment < DQResultsView::kSelectionSegments; ++segment) {
        // The segment number is captured by value, so each button keeps its own; a reference would
        // refer to a loop variable that no longer exists.
        connect(m_view->selectionSegment(segment), &QAbstractButton::clicked, this,
                [this, segment] { m_marking->manualSelectionAction(segment); });
    }
    connect(m_view->deselectButton(), &QPushButton::clicked, this,
            [this] { m_marking->deselectGroupsFromListAction(); });
}

// --- marking runs ---

void DQResultsViewController::selectingDidStarted()
{
    // The start and finish calls may come from the marking queue, so work on the widgets is passed
    // to the main thread. By the time it runs there, the controller or its view may be gone, hence
    // the guard and the second test.
    DQMainThread::runAsync([guard = QPointer<DQResultsViewController>(this)] {
        if (guard && guard->m_view)
            guard->setAutoselectInProgress(true);
    });
}

void DQResultsViewController::selectingDidFinished()
{
    DQMainThread::runAsync([guard = QPointer<DQResultsViewController>(this)] {
        if (!guard || !guard->m_view)
            return;
        // Marks may have moved groups sorted by their marked count.
        guard->refreshDuplicatesSortDescriptor(true);
        // Cleared after the sort, so that listeners to the signal find the groups in their final
        // order.
        guard->setAutoselectInProgress(false);
    });
}

void DQResultsViewController::selectingDidFailedForItem(const std::shared_ptr<DQFile> &item)
{
    // Results for single items go straight to the marking actions on the calling thread, unlike
    // the start and finish calls.
    if (m_marking)
        m_marking->selectingDidFailedForItem(item);
}

void DQResultsViewController::selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &item)
{
    if (m_marking)
        m_marking->selectingDidSuccessedForItem(item);
}

void DQResultsViewController::setAutoselectInProgress(bool inProgress)
{
    // The signal is sent only for a real change, so a repeated start or finish goes unnoticed by
    // listeners.
    if (m_autoselectInProgress == inProgress)
        return;
    m_autoselectInProgress = inProgress;
    Q_EMIT autoselectInProgressChanged(inProgress);
}

// --- keyboard focus ---

void DQResultsViewController::observeNotifications()
{
    // Requests to move the keyboard focus between the three tables arrive as notifications. The
    // ids are kept so that the destructor can remove them.
    DQNotificationCenter &center = DQNotificationCenter::defaultCenter();
    m_observers.append(center.addObserver(DQMenuTableView::selectCatsTableNotification, nullptr, this,
                                          [this](const DQNotification &) { catsTableBecameFirstResponder(); }));
    m_observers.append(center.addObserver(DQMenuTableView::selectGroupsTableNotification, nullptr, this,
                                          [this](const DQNotification &) { groupsTableBecameFirstResponder(); }));
    m_observers.append(center.addObserver(DQMenuTableView::selectFilesTableNotification, nullptr, this,
                                          [this](const DQNotification &) { filesTableBecameFirstResponder(); }));
}

void DQResultsViewController::makeFirstResponder(DQMenuTableView *table, int rowWhenEmpty)
{
    if (!m_view)
        return;
    // Focus moves before a row is selected, so that groupsSelectionChanged finds the groups table
    // focused and checks the files on disk, as it does for a row picked by hand.
    table->setFocus(Qt::OtherFocusReason);
    // An existing selection is kept. A negative row means focus alone, and a table too short to
    // have the row is left without a selection.
    if (rowWhenEmpty >= 0 && !table->selectionModel()->hasSelection() && table->model()->rowCount() > rowWhenEmpty)
        selectRow(table, rowWhenEmpty);
}

void DQResultsViewController::catsTableBecameFirstResponder()
{
    if (!m_view)
        return;
    makeFirstResponder(metaGroupsTableView(), 0);
}

void DQResultsViewController::groupsTableBecameFirstResponder()
{
    if (!m_view)
        return;
    makeFirstResponder(groupsTableView(), 0);
}

void DQResultsViewController::filesTableBecameFirstResponder()
{
    // With one group or none, -1 asks for focus alone, since groupsSelectionChanged already keeps
    // a file selected for a single group.
    if (!m_view)
        return;
    // Row 0 of several groups' files is a grouping row: the first file is row 1.
    makeFirstResponder(filesTableView(), areMultipleGroupsSelectedInTableView() ? 1 : -1);
}

// --- split views ---

void DQResultsViewController::restoreGroupsPaneMinimum()
{
    // The view is first laid out at the scan window's size, where the groups pane is squeezed below
    // its minimum; a grown window gives its width to the files side, so the groups pane takes back
    // its minimum as soon as there is room for both.
    if (!m_view)
        return;
    // Does nothing while the groups pane has its minimum width. Otherwise the splitter must hold
    // both minimums and the divider: with minimums of 300 and 400 and a divider of 1, it would
    // have to be at least 701 wide.
    DQSplitter *split = m_view->groupSplitView();
    const QList<QRect> panes = split->paneFrames();
    if (panes.size() < 2 || panes.at(0).width() >= kGroupsPaneMinimum)
        return;
    // The files side's minimum is asked of the delegate and not taken from the constant, because
    // it is lower during a live resize.
    const int room = split->width() - split->dividerThickness();
    if (room >= kGroupsPaneMinimum + int(m_groupSplitViewDelegate.minimumLength(1)))
        split->setPosition(kGroupsPaneMinimum, 0);
}

void DQResultsViewController::setUpSplitViews()
{
    // The value comes first and the pane index second: the groups pane, index 0, has priority 1,
    // and the files side, index 1, has priority 0.
    m_groupSplitViewDelegate.setPriority(1, 0);
    m_groupSplitViewDelegate.setMinimumLength(kGroupsPaneMinimum, 0);
    m_groupSplitViewDelegate.setPriority(0, 1);
    m_groupSplitViewDelegate.setMinimumLength(kFilesSideMinimum, 1);
    m_view->groupSplitView()->setDelegate(&m_groupSplitViewDelegate);
    m_view->groupSplitView()->installEventFilter(this);

    // The delegate is given a function, not fixed heights, so it can ask for the state of the
    // files table at the time it needs it.
    m_filesSplitDelegate = std::make_unique<DQFilesSplitDelegate>([this] {
        DQFilesSplitDelegate::Rows rows;
        const auto height = [this](int row) {
            // Rows the model does not have count as file rows. An empty or one-row table therefore
            // still reports two full heights.
            if (row >= m_filesModel->rowCount())
                return qreal(DQFileRowDelegate::kFileRowHeight);
            return qreal(m_filesModel->isGroupingRow(row) ? DQFileRowDelegate::kGroupingRowHeight
                                                          : DQFileRowDelegate::kFileRowHeight);
        };
        rows.firstIsGroupingRow = m_filesModel->rowCount() > 0 && m_filesModel->isGroupingRow(0);
        rows.firstHeight = height(0);
        rows.secondHeight = height(1);
        rows.headerHeight = m_view->filesTableHeader()->height();
        return rows;
    });
    m_view->filesTableSplitView()->setDelegate(m_filesSplitDelegate.get());

    // One timer serves all resizes: starting it again before it runs out postpones the end.
    m_liveResizeEnd.setSingleShot(true);
    m_liveResizeEnd.setInterval(kLiveResizeSettleMilliseconds);
    connect(&m_liveResizeEnd, &QTimer::timeout, this, &DQResultsViewController::didEndLiveResize);
}

void DQResultsViewController::didStartLiveResize()
{
    m_inLiveResize = true;
    // The files side may be narrower while the window edge is being dragged; didEndLiveResize puts
    // the normal minimum back.
    m_groupSplitViewDelegate.setMinimumLength(kFilesSideLiveResizeMinimum, 1);
}

void DQResultsViewController::didEndLiveResize()
{
    m_inLiveResize = false;
    m_groupSplitViewDelegate.setMinimumLength(kFilesSideMinimum, 1);
}

void DQResultsViewController::watchWindow()
{
    // Before the view is placed in a window it is its own window, and it already has this filter,
    // so nothing is done. When the view moves to another window, the filter moves with it.
    QWidget *window = m_view->window();
    if (window == m_watchedWindow || window == m_view)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    window->installEventFilter(this);
}

// Watches three objects: the view, the groups splitter and the window around them. It ends in the
// base class each time, so events are observed but not consumed.
bool DQResultsViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The window that holds the view may destroy it before this controller goes.
    if (!m_view)
        return QObject::eventFilter(watched, event);
    // The window can be known only once the view is shown or given a new parent, so the watch is
    // set up or moved at those two events.
    if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        watchWindow();
    if (watched == m_view && event->type() == QEvent::Show && !m_shownOnce) {
        // The preview starts at its least height, leaving the files the rest.
        m_shownOnce = true;
        // Done on the first show only, so a divider position the user has chosen survives later
        // hiding and showing.
        m_view->filesTableSplitView()->setPosition(int(DQFilesSplitDelegate::kPreviewMinimum), 0);
    }
    // The filter sees the resize before the splitter does. Queuing the call lets the splitter lay
    // out its panes first, so the widths that are read are the new ones.
    if (watched == m_view->groupSplitView() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &DQResultsViewController::restoreGroupsPaneMinimum, Qt::QueuedConnection);
    // The window gives no word of a drag of its edge beginning or ending: a run of resizes is taken
    // for one, ending once the size has held still for a moment. The filter sees the resize before
    // the window lays its panes out, so the lower minimum already applies to this one.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && m_view->isVisible()) {
        if (!m_inLiveResize)
            didStartLiveResize();
        // Starting a running timer restarts it, so the end comes only after a full interval
        // without a resize.
        m_liveResizeEnd.start();
    }
    return QObject::eventFilter(watched, event);
}

// --- diagram ---

void DQResultsViewController::setUpDiagram()
{
    // The diagram follows the categories table both ways: a click on a wedge selects its row, and
    // the table's selection lights its wedge.
    m_pieChart = new DQPieChartView;
    // Needs the selection model of the categories table, so it has to run after buildTables.
    DQPieChartBinding::bind(m_pieChart, m_metaGroupsModel, metaGroupsTableView()->selectionModel());
    auto *backdrop = new DQDiagramSuperView;
    backdrop->setObjectName(QStringLiteral("diagramSuperView"));
    auto *layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chart was made without a parent; adding it to this layout makes it a child of the
    // backdrop.
    layout->addWidget(m_pieChart);
    m_view->diagramArea()->setDiagram(backdrop);

    // Registered before the first read, so with no stored choice the diagram is shown.
    m_defaults.registerDefaults({{showDiagramKey, true}});
    QToolButton *button = m_view->toggleDiagramButton();
    // The button's checked state is the reverse of the preference: checked means the diagram is
    // hidden.
    if (m_defaults.boolForKey(showDiagramKey)) {
        button->setChecked(false);
    } else {
        button->setChecked(true);
        m_view->diagramArea()->setCollapsed(true, false);
        m_pieChart->setIsHidden(true);
    }
    updateDiagramToolTip();
    // Connected to clicked, which setChecked does not send, so setting the button from code does
    // not toggle the diagram.
    connect(button, &QToolButton::clicked, this, &DQResultsViewController::toggleDiagramAction);
}

bool DQResultsViewController::isDiagramCollapsed() const
{
    return m_view->diagramArea()->isCollapsed();
}

void DQResultsViewController::toggleDiagramAction()
{
    // Read before the toggle, so the label names what this click is about to do.
    trackResultsEvent(QStringLiteral("Hide Diagram"),
                      isDiagramCollapsed() ? QStringLiteral("Unhide Diagram") : QStringLiteral("Hide Diagram"));
    QToolButton *button = m_view->toggleDiagramButton();
    // The button stays disabled for the length of the slide, so a second click cannot reverse it
    // halfway.
    button->setEnabled(false);
    toggleDiagram();
    DQMainThread::runAfter(button, DQDiagramArea::kSlideMilliseconds, [button] { button->setEnabled(true); });
}

void DQResultsViewController::toggleDiagram()
{
    // The new state is worked out once, before setCollapsed changes the answer, and the steps
    // below follow from it. For a collapsed diagram show is true: the area opens, the chart is
    // unhidden, true is stored and the button becomes unchecked.
    const bool show = isDiagramCollapsed();
    m_view->diagramArea()->setCollapsed(!show, true);
    if (m_pieChart)
        m_pieChart->setIsHidden(!show);
    m_defaults.setBool(showDiagramKey, show);
    QToolButton *button = m_view->toggleDiagramButton();
    button->setChecked(!show);
    updateDiagramToolTip();
}

void DQResultsViewController::updateDiagramToolTip()
{
    // Reads the button's state, so it must run after setChecked. A checked button stands for a
    // hidden diagram and therefore offers to show it.
    QToolButton *button = m_view->toggleDiagramButton();
    button->setToolTip(DQLocalizedStrings::localizedString(
        button->isChecked() ? QStringLiteral("ButtonToolTip_ShowDiagram") : QStringLiteral("ButtonToolTip_HideDiagram"),
        QStringLiteral("Buttons")));
}
