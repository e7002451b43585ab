/*
 * Holds a sorted copy of the store's category list and answers a one-column table from it.
 * reloadFromStore replaces the list, passing it through ordered, and data, groupIDAt and
 * rowOfGroupID read that list instead of the store. Row numbers therefore hold only until the next
 * reload, while a group id can be turned back into a row afterwards.
 */
#include "results/DQMetaGroupsModel.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQMetaGroup.h"
#include "engine/DQMetaGroupID.h"
#include "engine/DQSizeText.h"

#include <QColor>

#include <algorithm>

DQMetaGroupsModel::DQMetaGroupsModel(const std::shared_ptr<DQDuplicatesController> &store, QObject *parent)
    : DQResultsTableModel(store, QStringLiteral("metaGroups"), parent)
{
    // The base constructor cannot reach this class's override, so the first fill happens here.
    reloadFromStore();
}

QList<std::shared_ptr<DQMetaGroup>> DQMetaGroupsModel::ordered(QList<std::shared_ptr<DQMetaGroup>> metaGroups)
{
    // The all-files total counts every group, yet it ties with a category that holds them all, so
    // its place is fixed rather than left to the sizes; "Other" is a remainder and goes last.
    const auto rank = [](const DQMetaGroup &category) {
        switch (category.groupID()) {
        case DQMetaGroupIDAllFiles:
            return 0;
        case DQMetaGroupIDOther:
            return 2;
        default:
            return 1;
        }
    };
    std::stable_sort(metaGroups.begin(), metaGroups.end(),
                     [&rank](const std::shared_ptr<DQMetaGroup> &a, const std::shared_ptr<DQMetaGroup> &b) {
                         const int rankA = rank(*a);
                         const int rankB = rank(*b);
                         // Rank decides before size: All files at 910, Other at 900 and a category
                         // at 10 come out as All files, the category, Other.
                         if (rankA != rankB)
                             return rankA < rankB;
                         return a->size() > b->size();
                     });
    return metaGroups;
}

void DQMetaGroupsModel::reloadFromStore()
{
    // The local shared pointer keeps the store alive during the read; without a store the table is
    // simply empty.
    const std::shared_ptr<DQDuplicatesController> shown = store();
    m_rows = shown ? ordered(shown->metaGroups()) : QList<std::shared_ptr<DQMetaGroup>>();
}

QVariant DQMetaGroupsModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which metaGroupAt returns null, so it ends in the empty
    // value here.
    const std::shared_ptr<DQMetaGroup> category = metaGroupAt(index.row());
    if (!category || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return category->name();
    case GroupIDRole:
        return category->groupID();
    case SizeRole:
        return QVariant::fromValue(category->size());
    case SizeTextRole:
        return DQSizeText::stringWithSize(category->size());
    case CountRole:
        return QVariant::fromValue(category->count());
    case FilesCountRole:
        return QVariant::fromValue(category->filesCount());
    case ColorRole: {
        const DQColor color = category->color();
        // Alpha is scaled from a fraction to the range 0 to 255: 0.5 gives 127.5, rounded to 128.
        return QColor::fromRgb(color.red, color.green, color.blue, qRound(color.alpha * 255));
    }
    case DotImageRole:
        return category->dotImage();
    default:
        return {};
    }
}

std::shared_ptr<DQMetaGroup> DQMetaGroupsModel::metaGroupAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

int DQMetaGroupsModel::groupIDAt(int row) const
{
    const std::shared_ptr<DQMetaGroup> category = metaGroupAt(row);
    return category ? category->groupID() : -1;
}

int DQMetaGroupsModel::rowOfGroupID(int groupID) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row)->groupID() == groupID)
            return row;
    }
    return -1;
}
