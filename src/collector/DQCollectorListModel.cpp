/*
 * Serves table rows from its own list of files, m_files, which is replaced as a whole inside a
 * model reset. setContent() keeps a weak link to the store, and rearrangeObjects() fills the list
 * from it, filtered and sorted; setFiles() drops the link and takes the files as given. A changed
 * mark therefore shows only after the next rearrangeObjects().
 */
#include "collector/DQCollectorListModel.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"

#include <QFileInfo>

#include <algorithm>

DQCollectorListModel::DQCollectorListModel(bool withPutBack, QObject *parent)
    : QAbstractTableModel(parent), m_withPutBack(withPutBack)
{}

void DQCollectorListModel::sortFiles(QList<std::shared_ptr<DQFile>> &files)
{
    struct Key
    {
        quint64 size = 0;
        QString name;
    };
    // A file without a group gets size 0 and an empty name, which puts it after the files of every
    // group with a size above 0.
    const auto keyOf = [](const std::shared_ptr<DQFile> &file) {
        const std::shared_ptr<DQGroup> group = file->parentGroup();
        return group ? Key{group->size(), group->name()} : Key{};
    };
    // Groups "a" and "b" of size 500 and "c" of size 900 come out as c, b, a. The sort has to be
    // stable, since files of one group compare equal and must keep the order they came in.
    std::stable_sort(files.begin(), files.end(), [&](const auto &a, const auto &b) {
        const Key ka = keyOf(a);
        const Key kb = keyOf(b);
        if (ka.size != kb.size)
            return ka.size > kb.size;
        return QString::compare(ka.name, kb.name, Qt::CaseInsensitive) > 0;
    });
}

void DQCollectorListModel::setContent(const std::shared_ptr<DQDuplicatesController> &store)
{
    m_store = store;
    rearrangeObjects();
}

void DQCollectorListModel::setFiles(const QList<std::shared_ptr<DQFile>> &files)
{
    m_store.reset();
    // The caller's order is kept: despite its name this copy is not sorted.
    QList<std::shared_ptr<DQFile>> sorted = files;
    reset(sorted);
}

void DQCollectorListModel::clear()
{
    m_store.reset();
    reset({});
}

void DQCollectorListModel::rearrangeObjects()
{
    const std::shared_ptr<DQDuplicatesController> store = m_store.lock();
    if (!store) {
        // When the store is gone, a list with put-back buttons is emptied. A list without them
        // keeps its rows, because setFiles() leaves it with no store by design.
        if (!m_files.isEmpty() && m_withPutBack)
            reset({});
        return;
    }
    QList<std::shared_ptr<DQFile>> marked;
    for (const std::shared_ptr<DQFile> &file : store->allFiles()) {
        // A file a stopped run already removed is done with, even though it is still marked.
        if (file && file->needToRemove() && !file->wasRemoved())
            marked.append(file);
    }
    sortFiles(marked);
    reset(std::move(marked));
}

void DQCollectorListModel::reset(QList<std::shared_ptr<DQFile>> files)
{
    // A reset makes attached views drop their indexes, so a caller that wants to keep the
    // selection must restore it afterwards.
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
}

std::shared_ptr<DQFile> DQCollectorListModel::fileAt(int row) const
{
    // Takes any row, so callers can pass -1 or an outdated row and test the result for null.
    return row >= 0 && row < m_files.size() ? m_files.at(row) : nullptr;
}

int DQCollectorListModel::rowOf(const std::shared_ptr<DQFile> &file) const
{
    // Matches the same file object, not an equal path, and gives -1 when it is not in the list.
    return int(m_files.indexOf(file));
}

int DQCollectorListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

int DQCollectorListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_withPutBack ? 5 : 4);
}

QVariant DQCollectorListModel::data(const QModelIndex &index, int role) const
{
    const std::shared_ptr<DQFile> file = fileAt(index.row());
    if (!file)
        return {};
    // A bare pointer that owns nothing; the file is kept alive by m_files here, which the next
    // reset replaces.
    if (role == FileRole)
        return QVariant::fromValue(static_cast<const void *>(file.get()));
    if (role == Qt::ToolTipRole && index.column() != PutBackColumn)
        return file->path();
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::TextAlignmentRole && index.column() == PutBackColumn)
        return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && index.column() == PutBackColumn)
        return DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_KeepFile"));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return file->title();
    case FolderColumn:
        // The folder alone: "/a/b/c.txt" shows as "/a/b".
        return QFileInfo(file->path()).path();
    case SizeColumn:
        return DQSizeText::stringWithSize(file->sizeOnDisk());
    case PutBackColumn:
        // The put-back button: the file goes back out of the list.
        return QStringLiteral("\u21a9");
    default:
        return {};
    }
}

QVariant DQCollectorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return DQLocalizedStrings::localizedString(QStringLiteral("CollectorColumnTitle_Name"));
    case FolderColumn:
        return DQLocalizedStrings::localizedString(QStringLiteral("CollectorColumnTitle_Folder"));
    case SizeColumn:
        return DQLocalizedStrings::localizedString(QStringLiteral("CollectorColumnTitle_Size"));
    default:
        return {};
    }
}
