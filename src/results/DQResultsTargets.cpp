/*
 * Resolves what a command acts on by reading the tables' clicked row or selection, checking it and
 * asking the matching model for the object. Nothing is cached, so results follow the current state
 * of tables and models. The group lists come from the store instead, which is held weakly and
 * yields empty lists once it is gone. Callers must be ready for null pointers and empty lists.
 */
#include "results/DQResultsTargets.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQGroup.h"
#include "engine/DQMetaGroup.h"
#include "results/DQFilesModel.h"
#include "results/DQGroupsModel.h"
#include "results/DQMenuTableView.h"
#include "results/DQMetaGroupsModel.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

DQResultsTargets::DQResultsTargets(const Tables &tables, const std::weak_ptr<DQDuplicatesController> &store)
    : m_tables(tables), m_store(store)
{
}

std::shared_ptr<DQFile> DQResultsTargets::clickedFile() const
{
    // The row is checked against the model's present size, so a negative or outdated row gives
    // null rather than reaching fileAt().
    const int row = m_tables.files->clickedRow();
    if (row < 0 || row >= m_tables.filesModel->rowCount())
        return nullptr;
    return m_tables.filesModel->fileAt(row);
}

std::shared_ptr<DQFile> DQResultsTargets::selectedFile() const
{
    const QModelIndexList rows = m_tables.files->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    const int row = rows.first().row();
    if (row < 0 || row >= m_tables.filesModel->rowCount())
        return nullptr;
    return m_tables.filesModel->fileAt(row);
}

DQResultsTargets::Groups DQResultsTargets::clickedGroups() const
{
    const int row = m_tables.groups->clickedRow();
    if (row >= 0 && row < m_tables.groupsModel->rowCount()) {
        // With rows 2, 5 and 7 selected, a click on 5 returns all three groups, while a click on 4
        // returns only the group of row 4.
        if (m_tables.groups->selectionModel()->isRowSelected(row, {}))
            return selectedGroups();
        return {m_tables.groupsModel->groupAt(row)};
    }
    // Reached only when the groups table has no valid clicked row; a plain file row does not count
    // here and falls through to the empty list.
    const int fileRow = m_tables.files->clickedRow();
    if (fileRow >= 0 && fileRow < m_tables.filesModel->rowCount() && m_tables.filesModel->isGroupingRow(fileRow))
        return {m_tables.filesModel->groupAt(fileRow)};
    return {};
}

std::shared_ptr<DQGroup> DQResultsTargets::clickedGroup() const
{
    // Unlike clickedGroups(), this ignores the selection and gives the one group under the mouse.
    const int row = m_tables.groups->clickedRow();
    if (row >= 0 && row < m_tables.groupsModel->rowCount())
        return m_tables.groupsModel->groupAt(row);
    const int fileRow = m_tables.files->clickedRow();
    if (fileRow >= 0 && fileRow < m_tables.filesModel->rowCount() && m_tables.filesModel->isGroupingRow(fileRow))
        return m_tables.filesModel->groupAt(fileRow);
    return nullptr;
}

DQResultsTargets::Groups DQResultsTargets::selectedGroups() const
{
    // By the selection's ranges: with every group selected there is one range, where an index per
    // selected row would cost a pass of its own over thousands of rows.
    std::vector<int> rows;
    for (const QItemSelectionRange &range : m_tables.groups->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges need not come in table order: 8-9 followed by 2-3 collects 8, 9, 2, 3, which sorts to
    // 2, 3, 8, 9. std::unique drops only adjacent repeats, so it has to run after the sort.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    Groups groups;
    groups.reserve(qsizetype(rows.size()));
    for (const int row : rows) {
        // A row for which the model has no group is skipped, so the list holds no null pointers
        // and may be shorter than the selection.
        if (auto group = m_tables.groupsModel->groupAt(row))
            groups.append(std::move(group));
    }
    return groups;
}

std::shared_ptr<DQMetaGroup> DQResultsTargets::clickedCategory() const
{
    const int row = m_tables.categories->clickedRow();
    if (row < 0 || row >= m_tables.categoriesModel->rowCount())
        return nullptr;
    return m_tables.categoriesModel->metaGroupAt(row);
}

std::shared_ptr<DQMetaGroup> DQResultsTargets::selectedCategory() const
{
    const QModelIndexList rows = m_tables.categories->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    return m_tables.categoriesModel->metaGroupAt(rows.first().row());
}

DQResultsTargets::Groups DQResultsTargets::groupsOfCategory(int groupID) const
{
    Groups groups = duplicatesGroups();
    if (groupID == 0)
        return groups;
    // Filters the local list in place, keeping the order of the remaining groups; the store's own
    // list is not touched.
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [groupID](const std::shared_ptr<DQGroup> &group) {
                                    return group->metaGroupType() != groupID;
                                }),
                 groups.end());
    return groups;
}

DQResultsTargets::Groups DQResultsTargets::duplicatesGroups() const
{
    // The locked pointer keeps the store alive for the length of the call.
    const auto store = m_store.lock();
    return store ? store->duplicatesGroups() : Groups();
}

DQResultsTargets::Groups DQResultsTargets::allDuplicatesGroups() const
{
    const auto store = m_store.lock();
    return store ? store->allDuplicatesGroups() : Groups();
}
