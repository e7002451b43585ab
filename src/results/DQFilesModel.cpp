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
    m_spans.clear();
    m_rowIndex.invalidate();
    const bool groupingRows = showsGroupingRows();
    // Each group keeps its members in table order (made on the scan's thread), so thousands of
    // groups cost a copy of their lists rather than a sort of each.
    std::vector<std::shared_ptr<const DQGroup::Members>> members;
    members.reserve(size_t(m_groups.size()));
    size_t rowCount = 0;
    for (const std::shared_ptr<DQGroup> &group : std::as_const(m_groups)) {
        members.push_back(group->membersInTableOrder());
        rowCount += members.back()->size() + (groupingRows ? 1 : 0);
    }
    m_rows.reserve(rowCount);
    m_spans.reserve(m_groups.size());
    for (qsizetype index = 0; index < m_groups.size(); ++index) {
        const std::shared_ptr<DQGroup> &group = m_groups.at(index);
        Span span{int(m_rows.size()), 0};
        if (groupingRows)
            m_rows.push_back({group, nullptr});
        for (const std::shared_ptr<DQFile> &file : *members[size_t(index)])
            m_rows.push_back({group, file});
        span.count = int(m_rows.size()) - span.first;
        m_spans.insert(group.get(), span);
    }
}

QVariant DQFilesModel::data(const QModelIndex &index, int role) const
{
    if (index.column() != 0 || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    // From now on a published mark of the group reaches the view that read its rows.
    m_observations.observe(row.group);
    if (!row.file) {
        const DQGroup &group = *row.group;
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
    const DQFile &file = *row.file;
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
    return row >= 0 && row < int(m_rows.size()) && !m_rows[size_t(row)].file;
}

std::shared_ptr<DQFile> DQFilesModel::fileAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].file : nullptr;
}

std::shared_ptr<DQGroup> DQFilesModel::groupAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].group : nullptr;
}

std::shared_ptr<DQNode> DQFilesModel::keyAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    const Row &at = m_rows[size_t(row)];
    if (at.file)
        return at.file;
    return at.group;
}

int DQFilesModel::rowOfKey(const DQNode *key) const
{
    return m_rowIndex.rowOf(key, rows(), [this](int row) { return keyAt(row).get(); });
}

// --- changes ---

void DQFilesModel::reloadFromStore()
{
    // Groups that left the store, or were left with a single member, are no longer shown.
    if (!m_groups.isEmpty()) {
        QSet<const DQGroup *> listed;
        if (const std::shared_ptr<DQDuplicatesController> shown = store()) {
            for (const std::shared_ptr<DQGroup> &group : shown->allDuplicatesGroups())
                listed.insert(group.get());
        }
        m_groups.removeIf([&listed](const std::shared_ptr<DQGroup> &group) {
            return !listed.contains(group.get()) || group->single();
        });
    }
    rebuild();
}

void DQFilesModel::onMarksPublished(const DQGroup &group)
{
    const auto span = m_spans.constFind(&group);
    if (span == m_spans.constEnd() || span->count == 0)
        return;
    // One notice for the group's rows together: its grouping row's count and its members' marks.
    Q_EMIT dataChanged(index(span->first, 0), index(span->first + span->count - 1, 0),
                       {Qt::CheckStateRole, NeedToRemoveRole, SelectionTypeRole, FilesToRemoveCountRole});
}
