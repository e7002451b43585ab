#include "results/DQFilesModel.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQSizeText.h"

#include <QSet>

#include <algorithm>

DQFilesModel::DQFilesModel(const std::shared_ptr<DQDuplicatesController> &store, QObject *parent)
    : DQResultsTableModel(store, QStringLiteral("duplicatesGroups"), parent)
    , m_observations(this, [this](const DQGroup &group) { onMarksPublished(group); })
{}

std::vector<std::shared_ptr<DQFile>> DQFilesModel::membersInTableOrder(const DQGroup &group)
{
    return *group.membersInTableOrder();
}

// --- rows ---

void DQFilesModel::setGroups(const Groups &groups)
{
    beginResetModel();
    m_groups = groups;
    rebuild();
    endResetModel();
}

void DQFilesModel::rebuild()
{
    m_observations.clear();
    m_rows.clear();
    m_members.clear();
    m_firstRows.clear();
    m_groupIndexes.clear();
    m_rowIndex.invalidate();
    const bool groupingRows = showsGroupingRows();
    // Each group keeps its members in table order (made on the scan's thread), and a row points
    // into that list: tens of thousands of rows cost neither a sort per group nor a reference
    // count per file.
    m_members.reserve(size_t(m_groups.size()));
    size_t rowCount = 0;
    for (const std::shared_ptr<DQGroup> &group : std::as_const(m_groups)) {
        m_members.push_back(group->membersInTableOrder());
        rowCount += m_members.back()->size() + (groupingRows ? 1 : 0);
    }
    m_rows.reserve(rowCount);
    m_firstRows.reserve(m_members.size() + 1);
    for (size_t group = 0; group < m_members.size(); ++group) {
        m_firstRows.push_back(int(m_rows.size()));
        if (groupingRows)
            m_rows.push_back({int(group), -1});
        for (size_t member = 0; member < m_members[group]->size(); ++member)
            m_rows.push_back({int(group), int(member)});
    }
    m_firstRows.push_back(int(m_rows.size()));
}

const std::shared_ptr<DQFile> *DQFilesModel::fileOf(const Row &row) const
{
    return row.member < 0 ? nullptr : &(*m_members[size_t(row.group)])[size_t(row.member)];
}

const DQFilesModel::Row *DQFilesModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

QVariant DQFilesModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index.row());
    if (index.column() != 0 || !row)
        return {};
    const std::shared_ptr<DQGroup> &shownGroup = m_groups.at(row->group);
    // From now on a published mark of the group reaches the view that read its rows.
    m_observations.observe(shownGroup);
    const std::shared_ptr<DQFile> *member = fileOf(*row);
    if (!member) {
        const DQGroup &group = *shownGroup;
        switch (role) {
        case Qt::DisplayRole:
            return group.name();
        case GroupingRowRole:
            return true;
        case SizeRole:
            return QVariant::fromValue(group.totalSize());
        case SizeTextRole:
            return DQSizeText::stringWithSize(group.totalSize());
        case FilesToRemoveCountRole:
            return QVariant::fromValue(group.filesToRemoveCount());
        case ChildrenCountRole:
            return QVariant::fromValue(group.childrenCount());
        default:
            return {};
        }
    }
    const DQFile &file = **member;
    switch (role) {
    case Qt::DisplayRole:
        return file.title();
    case GroupingRowRole:
        return false;
    case PathRole:
        return file.path();
    case SizeRole:
        return QVariant::fromValue(file.sizeOnDisk());
    case SizeTextRole:
        return DQSizeText::stringWithSize(file.sizeOnDisk());
    case Qt::CheckStateRole:
        return file.needToRemove() ? Qt::Checked : Qt::Unchecked;
    case NeedToRemoveRole:
        return file.needToRemove();
    case RemoveForbiddenRole:
        return file.removeForbidden();
    case SelectionTypeRole:
        return int(file.selectionType());
    default:
        return {};
    }
}

Qt::ItemFlags DQFilesModel::flags(const QModelIndex &index) const
{
    if (isGroupingRow(index.row()))
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index);
}

bool DQFilesModel::isGroupingRow(int row) const
{
    const Row *at = rowAt(row);
    return at && at->member < 0;
}

std::shared_ptr<DQFile> DQFilesModel::fileAt(int row) const
{
    const Row *at = rowAt(row);
    const std::shared_ptr<DQFile> *file = at ? fileOf(*at) : nullptr;
    return file ? *file : nullptr;
}

std::shared_ptr<DQGroup> DQFilesModel::groupAt(int row) const
{
    const Row *at = rowAt(row);
    return at ? m_groups.at(at->group) : nullptr;
}

std::shared_ptr<DQNode> DQFilesModel::keyAt(int row) const
{
    const Row *at = rowAt(row);
    if (!at)
        return nullptr;
    if (const std::shared_ptr<DQFile> *file = fileOf(*at))
        return *file;
    return m_groups.at(at->group);
}

int DQFilesModel::rowOfKey(const DQNode *key) const
{
    return m_rowIndex.rowOf(key, rows(), [this](int row) {
        const Row &at = m_rows[size_t(row)];
        const std::shared_ptr<DQFile> *file = fileOf(at);
        return file ? static_cast<const DQNode *>(file->get()) : m_groups.at(at.group).get();
    });
}

// --- changes ---

void DQFilesModel::reloadFromStore()
{
    // Groups that left the store, or were left with a single member, are no longer shown. The
    // shown groups are looked for in the store's list, not the list in a table of its own: one
    // group shown is the usual case, against thousands listed.
    if (!m_groups.isEmpty()) {
        QSet<const DQGroup *> stillListed;
        if (const std::shared_ptr<DQDuplicatesController> shown = store()) {
            QSet<const DQGroup *> wanted;
            wanted.reserve(m_groups.size());
            for (const std::shared_ptr<DQGroup> &group : std::as_const(m_groups))
                wanted.insert(group.get());
            for (const std::shared_ptr<DQGroup> &group : shown->allDuplicatesGroups()) {
                if (wanted.contains(group.get()))
                    stillListed.insert(group.get());
            }
        }
        m_groups.removeIf([&stillListed](const std::shared_ptr<DQGroup> &group) {
            return !stillListed.contains(group.get()) || group->single();
        });
    }
    rebuild();
}

void DQFilesModel::onMarksPublished(const DQGroup &group)
{
    // Made on the first mark after a reset: marks come for the few groups a view has read.
    if (m_groupIndexes.isEmpty()) {
        m_groupIndexes.reserve(m_groups.size());
        for (qsizetype index = 0; index < m_groups.size(); ++index)
            m_groupIndexes.insert(m_groups.at(index).get(), int(index));
    }
    const auto found = m_groupIndexes.constFind(&group);
    if (found == m_groupIndexes.constEnd())
        return;
    const int first = m_firstRows[size_t(*found)];
    const int end = m_firstRows[size_t(*found) + 1];
    if (first == end)
        return;
    // One notice for the group's rows together: its grouping row's count and its members' marks.
    Q_EMIT dataChanged(index(first, 0), index(end - 1, 0),
                       {Qt::CheckStateRole, NeedToRemoveRole, SelectionTypeRole, FilesToRemoveCountRole});
}
