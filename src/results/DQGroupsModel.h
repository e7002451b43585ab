#pragma once

#include "engine/DQMemberFilter.h"
#include "results/DQGroupObservations.h"
#include "results/DQResultsTableModel.h"
#include "results/DQRowIndex.h"

#include <QList>

#include <memory>
#include <vector>

class DQDuplicatesController;
class DQGroup;
class DQNode;
class DQPreferences;

// The groups table's rows: the result store's groups that pass its search filter, narrowed to one
// category, in the order of the sort type and direction kept in the settings.
//
// The store announces "duplicatesGroups" on the main thread around every change of its list (a
// new search, groups or files leaving it) and the model resets around that; a new sort moves the
// rows as a layout change, so persistent indexes (the view's selection) follow their groups. A
// row's stable key is its group: keyAt and rowOfKey let a view take its selection across a reset.
// Marks published by the selecting controller come back as dataChanged for the group's row.
// Main thread only.
class DQGroupsModel : public DQResultsTableModel
{
    Q_OBJECT

public:
    using Groups = QList<std::shared_ptr<DQGroup>>;

    enum Role {
        TotalSizeRole = Qt::UserRole + 1, // quint64 bytes on disk
        SizeTextRole,                     // the total size as every window shows it
        ChildrenCountRole,                // quint64 members
        FilesToRemoveCountRole,           // qint64 members marked for removal
        UtiTypeRole,                      // type identifier text
        CommonPathRole,                   // the members' shared folder
        MetaGroupTypeRole,                // int category (DQMetaGroupID)
    };

    // Reads the sort type and direction from the settings and sorts by them.
    DQGroupsModel(const std::shared_ptr<DQDuplicatesController> &store, DQPreferences &preferences,
                  QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The category shown (a DQMetaGroupID); "All files" (0) shows every category.
    int category() const { return m_category; }
    void setCategory(int groupID);

    // The search is the store's: it lists the groups with a member that passes, and rebuilds its
    // category totals. The text is matched as plain characters, never parsed. searchFilter is the
    // filter set last; the rows follow in a reset when the store applies it, at once for a small
    // store, once its matching off the main thread is done for a large one.
    DQMemberFilter searchFilter() const;
    void setSearchFilter(const DQMemberFilter &filter);

    // The sort, a DQGroupSort type and a direction (true: ascending). Every sort is stored in the
    // settings ("SortingType", "SortingDirection").
    int sortType() const { return m_sortType; }
    bool sortAscending() const { return m_ascending; }
    // A new type sorts in that type's own direction (sorting by type keeps the current one); the
    // same type again changes nothing.
    void setSortType(int type);
    // The same direction again changes nothing.
    void setSortAscending(bool ascending);
    // Sorts again by the current type and direction, as they are (after a marking run, whose marks
    // may have moved groups sorted by their marked count).
    void sort();

    // The rows in table order.
    const Groups &groups() const { return m_rows; }
    std::shared_ptr<DQGroup> groupAt(int row) const;
    // A row's key is its group; rowOfKey is -1 for a group not listed (now).
    std::shared_ptr<DQNode> keyAt(int row) const;
    int rowOfKey(const DQNode *key) const;

Q_SIGNALS:
    // The type or the direction changed (the direction may have changed with a new type).
    void sortChanged(int type, bool ascending);

private:
    int rows() const override { return int(m_rows.size()); }
    // Takes the store's list anew, in the current category and order.
    void reloadFromStore() override;
    void onMarksPublished(const DQGroup &group);
    // Sorts the category's groups into the rows.
    void arrange();
    // Sorts the rows again, answering the new row of each old one.
    std::vector<int> rearrange();
    void sortAsLayoutChange();
    void storeSortInSettings();

    DQPreferences &m_preferences;
    int m_category = 0;
    int m_sortType = 0;
    bool m_ascending = false;
    Groups m_inStoreOrder; // the category's groups, in the store's order: ties keep it
    Groups m_rows;
    std::vector<int> m_order; // each row's position in m_inStoreOrder
    mutable DQRowIndex m_rowIndex;
    mutable DQGroupObservations m_observations;
};
