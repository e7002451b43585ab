#pragma once

#include "results/DQGroupObservations.h"
#include "results/DQResultsTableModel.h"
#include "results/DQRowIndex.h"

#include <QHash>
#include <QList>

#include <memory>
#include <vector>

class DQDuplicatesController;
class DQFile;
class DQGroup;
class DQNode;

// The files table's rows: the members of the groups selected in the groups table. With exactly one
// group they are its members; with none or several, each group comes as a grouping row followed by
// its members, in the groups' table order. Members come remove-forbidden first, then those inside a
// photo or music library, then the rest by path, ignoring case.
//
// A row's stable key is its file, or the group of a grouping row. The store announces
// "duplicatesGroups" on the main thread when groups or files leave it; the model resets around
// that, keeping the groups still listed with their remaining members. Marks published by the
// selecting controller come back as dataChanged over the group's rows. Main thread only.
class DQFilesModel : public DQResultsTableModel
{
    Q_OBJECT

public:
    using Groups = QList<std::shared_ptr<DQGroup>>;

    enum Role {
        GroupingRowRole = Qt::UserRole + 1, // bool, the row stands for a group
        PathRole,                           // a member's full path
        SizeRole,                           // quint64 bytes on disk (a grouping row: the group's total)
        SizeTextRole,                       // that size as every window shows it
        NeedToRemoveRole,                   // bool, marked for removal (also as Qt::CheckStateRole)
        RemoveForbiddenRole,                // bool
        SelectionTypeRole,                  // int DQSelectionType
        FilesToRemoveCountRole,             // a grouping row: qint64 members marked
        ChildrenCountRole,                  // a grouping row: quint64 members
    };

    explicit DQFilesModel(const std::shared_ptr<DQDuplicatesController> &store, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Grouping rows cannot be selected.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The groups table's selection, in its table order. Resets the model.
    void setGroups(const Groups &groups);
    const Groups &groups() const { return m_groups; }
    // True while the rows include grouping rows (any number of groups but one).
    bool showsGroupingRows() const { return m_groups.size() != 1; }

    bool isGroupingRow(int row) const;
    // The row's file; none for a grouping row.
    std::shared_ptr<DQFile> fileAt(int row) const;
    // The row's group: a grouping row's own, or the group of the member.
    std::shared_ptr<DQGroup> groupAt(int row) const;
    // A row's key: its file, or a grouping row's group. rowOfKey is -1 for a key not shown (now).
    std::shared_ptr<DQNode> keyAt(int row) const;
    int rowOfKey(const DQNode *key) const;

    // The members of a group in the files table's order.
    static std::vector<std::shared_ptr<DQFile>> membersInTableOrder(const DQGroup &group);

private:
    // A row points into the kept member list of one of the shown groups.
    struct Row
    {
        int group = 0;   // index in m_groups
        int member = -1; // index in that group's member list; -1 for its grouping row
    };

    int rows() const override { return int(m_rows.size()); }
    // Keeps the groups still listed in the store, with their remaining members.
    void reloadFromStore() override;
    void onMarksPublished(const DQGroup &group);
    void rebuild();
    const Row *rowAt(int row) const;
    // The row's member; none for a grouping row.
    const std::shared_ptr<DQFile> *fileOf(const Row &row) const;

    Groups m_groups;
    // Each shown group's members in table order, as the group keeps them.
    std::vector<std::shared_ptr<const std::vector<std::shared_ptr<DQFile>>>> m_members;
    std::vector<Row> m_rows;
    std::vector<int> m_firstRows;               // each group's first row, then the row count
    QHash<const DQGroup *, int> m_groupIndexes; // made when first needed
    mutable DQRowIndex m_rowIndex;
    mutable DQGroupObservations m_observations;
};
