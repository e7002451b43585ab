#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <memory>

class DQDuplicatesController;
class DQFile;

// The rows of one of the collector's lists, each a file: the marked files of the result store
// (the collector's list), or the files one removal failed to remove (the failed list). Both are
// ordered so the largest group's files come first and a group's files stay together: group size
// descending, then group name descending; the store's order within a group.
//
// Columns: icon, name, folder, size, and in the collector's list the put-back button (column 4).
// Every cell's FileRole is the row's file. Main thread only.
class DQCollectorListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IconColumn = 0, NameColumn, FolderColumn, SizeColumn, PutBackColumn };
    static constexpr int FileRole = Qt::UserRole + 1;

    explicit DQCollectorListModel(bool withPutBack, QObject *parent = nullptr);

    // The collector's list: the files of the store whose needToRemove is set ("(needToRemove == 1)")
    // and which no run has removed yet.
    void setContent(const std::shared_ptr<DQDuplicatesController> &store);
    // The failed list: these files, in this order.
    void setFiles(const QList<std::shared_ptr<DQFile>> &files);
    // Unbinds: no rows, no store.
    void clear();
    // Reads the store again (the filter and the order applied anew).
    void rearrangeObjects();

    std::shared_ptr<DQFile> fileAt(int row) const;
    int rowOf(const std::shared_ptr<DQFile> &file) const;
    const QList<std::shared_ptr<DQFile>> &files() const { return m_files; }
    // The collector's order over any files.
    static void sortFiles(QList<std::shared_ptr<DQFile>> &files);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reset(QList<std::shared_ptr<DQFile>> files);

    bool m_withPutBack;
    std::weak_ptr<DQDuplicatesController> m_store;
    QList<std::shared_ptr<DQFile>> m_files;
};
