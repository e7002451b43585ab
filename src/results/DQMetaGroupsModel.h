#pragma once

#include "results/DQResultsTableModel.h"

#include <QList>

#include <memory>

class DQDuplicatesController;
class DQMetaGroup;

// The categories table's rows: the result store's category totals, "All files" first, "Other"
// last and the categories between them by size, largest first (equal sizes keep the store's
// order).
//
// The store rebuilds its totals as new objects whenever its filter changes or groups or files
// leave it, announcing "metaGroups" on the main thread; the model resets around that. Since the
// objects are new every time, a category's stable key is its id (DQMetaGroupID), which survives the
// rebuild. Main thread only.
class DQMetaGroupsModel : public DQResultsTableModel
{
    Q_OBJECT

public:
    enum Role {
        GroupIDRole = Qt::UserRole + 1, // int, the DQMetaGroupID
        SizeRole,                       // quint64 bytes
        SizeTextRole,                   // the size as every window shows it
        CountRole,                      // quint64 groups
        FilesCountRole,                 // quint64 files
        ColorRole,                      // QColor of the diagram
        DotImageRole,                   // name of the category's dot image
    };

    explicit DQMetaGroupsModel(const std::shared_ptr<DQDuplicatesController> &store, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    std::shared_ptr<DQMetaGroup> metaGroupAt(int row) const;
    // The row's key; -1 for a row that does not exist.
    int groupIDAt(int row) const;
    // The row of the category with that id; -1 when the store has none (now).
    int rowOfGroupID(int groupID) const;

    // The table's order of the categories.
    static QList<std::shared_ptr<DQMetaGroup>> ordered(QList<std::shared_ptr<DQMetaGroup>> metaGroups);

private:
    int rows() const override { return int(m_rows.size()); }
    void reloadFromStore() override;

    QList<std::shared_ptr<DQMetaGroup>> m_rows;
};
