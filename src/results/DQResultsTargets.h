#pragma once

#include <QList>

#include <memory>

class DQDuplicatesController;
class DQFile;
class DQFilesModel;
class DQGroup;
class DQGroupsModel;
class DQMenuTableView;
class DQMetaGroup;
class DQMetaGroupsModel;

// The objects a results command acts on, found afresh from the three tables at every call: the
// clicked or selected file, the clicked or selected groups, the clicked or selected category, and
// the groups of a category. "Clicked" is the row under the mouse while a click or the context menu
// it opened is being handled (DQMenuTableView::clickedRow). Main thread only.
class DQResultsTargets
{
public:
    using Groups = QList<std::shared_ptr<DQGroup>>;

    struct Tables
    {
        DQMenuTableView *categories = nullptr;
        DQMetaGroupsModel *categoriesModel = nullptr;
        DQMenuTableView *groups = nullptr;
        DQGroupsModel *groupsModel = nullptr;
        DQMenuTableView *files = nullptr;
        DQFilesModel *filesModel = nullptr;
    };

    DQResultsTargets(const Tables &tables, const std::weak_ptr<DQDuplicatesController> &store);

    const Tables &tables() const { return m_tables; }
    std::shared_ptr<DQDuplicatesController> store() const { return m_store.lock(); }

    // The files table's clicked row when it is a file row.
    std::shared_ptr<DQFile> clickedFile() const;
    // The files table's current selected file row.
    std::shared_ptr<DQFile> selectedFile() const;
    // The clicked group row: all selected groups when it is among them, else that one; otherwise
    // the group of a clicked grouping row in the files table.
    Groups clickedGroups() const;
    // The clicked group row's group, else the group of a clicked grouping row.
    std::shared_ptr<DQGroup> clickedGroup() const;
    // The selected groups in table order.
    Groups selectedGroups() const;
    std::shared_ptr<DQMetaGroup> clickedCategory() const;
    std::shared_ptr<DQMetaGroup> selectedCategory() const;
    // The listed groups (search applied) of a category; "All files" (0) gives all of them.
    Groups groupsOfCategory(int groupID) const;
    // The listed groups, search applied.
    Groups duplicatesGroups() const;
    // Every group of the store, whatever the search.
    Groups allDuplicatesGroups() const;

private:
    Tables m_tables;
    std::weak_ptr<DQDuplicatesController> m_store;
};
