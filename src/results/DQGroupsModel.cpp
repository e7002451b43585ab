/*
 * Keeps the category's groups twice: in the store's order, and sorted as the table's rows, with
 * m_order linking the two. A new store list or category goes through reloadFromStore, which builds
 * both anew; a new sort goes through sortAsLayoutChange, which permutes the rows and carries the
 * persistent indexes along. m_order must match m_rows at all times, as rearrange works out the
 * moves from it. Reading a row through data starts the observation that later turns a published
 * mark into dataChanged.
 */
#include "results/DQGroupsModel.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQGroup.h"
#include "engine/DQMetaGroupID.h"
#include "engine/DQSizeText.h"
#include "engine/services/DQPreferences.h"
#include "results/DQGroupSort.h"

DQGroupsModel::DQGroupsModel(const std::shared_ptr<DQDuplicatesController> &store, DQPreferences &preferences,
                             QObject *parent)
    : DQResultsTableModel(store, QStringLiteral("duplicatesGroups"), parent)
    , m_preferences(preferences)
    , m_sortType(DQGroupSort::validType(preferences.sortKey()))
    , m_ascending(preferences.sortDirection())
    , m_observations(this, [this](const DQGroup &group) { onMarksPublished(group); })
{
    reloadFromStore();
    // A stored sort code outside 0 to 5 was read as BySize; writing the sort back puts the valid
    // code in its place.
    storeSortInSettings();
}

// --- rows ---

QVariant DQGroupsModel::data(const QModelIndex &index, int role) const
{
    const std::shared_ptr<DQGroup> group = groupAt(index.row());
    // The table has one column; a row out of range gives no group and so an empty value.
    if (!group || index.column() != 0)
        return {};
    // From now on a published mark of this group reaches the view that read it.
    m_observations.observe(group);
    switch (role) {
    case Qt::DisplayRole:
        return group->name();
    case TotalSizeRole:
        return QVariant::fromValue(group->totalSize());
    case SizeTextRole:
        return DQSizeText::stringWithSize(group->totalSize());
    case ChildrenCountRole:
        return QVariant::fromValue(group->childrenCount());
    case FilesToRemoveCountRole:
        return QVariant::fromValue(group->filesToRemoveCount());
    case UtiTypeRole:
        return group->utiType();
    case CommonPathRole:
        return group->commonPath();
    case MetaGroupTypeRole:
        return group->metaGroupType();
    default:
        return {};
    }
}

std::shared_ptr<DQGroup> DQGroupsModel::groupAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

std::shared_ptr<DQNode> DQGroupsModel::keyAt(int row) const
{
    return groupAt(row);
}

int DQGroupsModel::rowOfKey(const DQNode *key) const
{
    // The index reads m_rows through this callback, so it must be invalidated whenever the rows
    // change, as arrange and rearrange do.
    return m_rowIndex.rowOf(key, rows(), [this](int row) { return m_rows.at(row).get(); });
}

// --- category and search ---

void DQGroupsModel::setCategory(int groupID)
{
    if (groupID == m_category)
        return;
    beginResetModel();
    // Set before the reload, which filters by it.
    m_category = groupID;
    reloadFromStore();
    endResetModel();
}

DQMemberFilter DQGroupsModel::searchFilter() const
{
    const std::shared_ptr<DQDuplicatesController> shown = store();
    return shown ? shown->filter() : DQMemberFilter();
}

void DQGroupsModel::setSearchFilter(const DQMemberFilter &filter)
{
    const std::shared_ptr<DQDuplicatesController> shown = store();
    // The store rebuilds its lists and totals even for the same filter; typing that ends where it
    // began should cost nothing.
    if (!shown || shown->filter() == filter)
        return;
    // The rows follow through the store's "duplicatesGroups" notices.
    shown->setFilter(filter);
}

void DQGroupsModel::reloadFromStore()
{
    // The old rows' observations end here; the new rows' groups are observed as a view reads them.
    m_observations.clear();
    m_inStoreOrder.clear();
    if (const std::shared_ptr<DQDuplicatesController> shown = store()) {
        const Groups listed = shown->duplicatesGroups();
        if (m_category == DQMetaGroupIDAllFiles) {
            m_inStoreOrder = listed; // shared with the store's list, not copied
        } else {
            for (const std::shared_ptr<DQGroup> &group : listed) {
                if (group->metaGroupType() == m_category)
                    m_inStoreOrder.append(group);
            }
        }
    }
    arrange();
}

// --- sort ---

void DQGroupsModel::arrange()
{
    m_order = DQGroupSort::order(m_inStoreOrder, m_sortType, m_ascending);
    Groups rows;
    rows.reserve(m_inStoreOrder.size());
    for (const int position : m_order)
        rows.append(m_inStoreOrder.at(position));
    m_rows = std::move(rows);
    m_rowIndex.invalidate();
}

std::vector<int> DQGroupsModel::rearrange()
{
    // Example: m_order {2, 0, 1} and a new order {0, 1, 2} give rowOfPosition {1, 2, 0} and the
    // answer {2, 0, 1}: old row 0 held position 2, which is now in row 2.
    const std::vector<int> order = DQGroupSort::order(m_inStoreOrder, m_sortType, m_ascending);
    // The rows are the same groups in a new order: they are moved, not copied, which spares a
    // reference count on each of thousands of groups scattered in memory, and where each old row
    // went comes from the two orders, not from looking every group up.
    std::vector<int> rowOfPosition(m_order.size());
    for (size_t row = 0; row < m_order.size(); ++row)
        rowOfPosition[size_t(m_order[row])] = int(row);
    Groups before = std::move(m_rows);
    Groups rows;
    rows.reserve(before.size());
    std::vector<int> newRowOfOld(order.size());
    for (size_t row = 0; row < order.size(); ++row) {
        const int oldRow = rowOfPosition[size_t(order[row])];
        // Each old row is taken once, as both orders are permutations of the same positions; a
        // second take would find a null group.
        rows.append(std::move(before[oldRow]));
        newRowOfOld[size_t(oldRow)] = int(row);
    }
    m_rows = std::move(rows);
    m_order = order;
    m_rowIndex.invalidate();
    return newRowOfOld;
}

void DQGroupsModel::setSortType(int type)
{
    type = DQGroupSort::validType(type);
    if (type == m_sortType)
        return;
    m_sortType = type;
    if (const std::optional<bool> ascending = DQGroupSort::ascendingWhenChosen(type))
        m_ascending = *ascending;
    sortAsLayoutChange();
    Q_EMIT sortChanged(m_sortType, m_ascending);
}

void DQGroupsModel::setSortAscending(bool ascending)
{
    if (ascending == m_ascending)
        return;
    m_ascending = ascending;
    sortAsLayoutChange();
    Q_EMIT sortChanged(m_sortType, m_ascending);
}

void DQGroupsModel::sort()
{
    sortAsLayoutChange();
}

void DQGroupsModel::sortAsLayoutChange()
{
    // An empty table has nothing to move and sends no layout signals, but its sort is still
    // stored.
    if (!m_rows.isEmpty()) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Taken after the signal, since a view may make persistent indexes of its own in answer to
        // it.
        const QModelIndexList persistent = persistentIndexList();
        const std::vector<int> newRowOfOld = rearrange();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        // The new indexes must keep the order of the old ones: changePersistentIndexList pairs the
        // two lists by position.
        for (const QModelIndex &old : persistent)
            moved.append(index(newRowOfOld[size_t(old.row())], old.column()));
        changePersistentIndexList(persistent, moved);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    storeSortInSettings();
}

void DQGroupsModel::storeSortInSettings()
{
    m_preferences.setSortKey(m_sortType);
    m_preferences.setSortDirection(m_ascending);
    m_preferences.acceptChanges();
}

// --- marks ---

void DQGroupsModel::onMarksPublished(const DQGroup &group)
{
    // A group that is not among the rows gives -1 and is ignored.
    const int row = rowOfKey(&group);
    if (row < 0)
        return;
    const QModelIndex changed = index(row, 0);
    // Announces the marked count alone. The rows stay where they are even when sorted by that
    // count, until sort is called.
    Q_EMIT dataChanged(changed, changed, {FilesToRemoveCountRole});
}
