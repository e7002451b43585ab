/*
 * Decides which dragged files the table takes and passes them on as a notice. One fitting item
 * lets the whole drag in; that answer is kept and reused while the drag moves, and the drop then
 * sorts the items one by one. The accept type therefore has to be set before a drag enters. Apart
 * from this, clicks reported by controls in the cells are turned into row selections.
 */
#include "shell/preferences/DQFilenamesDropView.h"

#include "engine/DQFileManagerAdditions.h"
#include "platform/DQFileSystem.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQPath.h"
#include "shell/preferences/DQGeometryStrings.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>

#include <sys/stat.h>

const QString DQFilenamesDropView::ItemsDroppedNotification = QStringLiteral("com.orvane.Dupliqa.itemsDroppedToPrefs");
const QString DQFilenamesDropView::SelectionChangedNotification =
    QStringLiteral("com.orvane.Dupliqa.preferencesSelectionChanged");

DQFilenamesDropView::DQFilenamesDropView(QWidget *parent) : QTableWidget(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    DQNotificationCenter::defaultCenter().addObserver(
        SelectionChangedNotification, this, this,
        [this](const DQNotification &notification) { selectionDidChange(notification); });
}

bool DQFilenamesDropView::isPlainFolder(const QString &path)
{
    // Links are not followed, so a link to a folder reports its own mode, fails S_ISDIR and is no
    // plain folder.
    const std::optional<struct stat> status = DQFileSystem::status(path, DQFileSystem::Links::DoNotFollow);
    return status && S_ISDIR(status->st_mode) && !DQFileManagerAdditions::filePathIsBundle(path);
}

bool DQFilenamesDropView::fits(const QString &path, int acceptType)
{
    switch (acceptType) {
    case AcceptAnything:
        return true;
    case AcceptFolders:
        return isPlainFolder(path);
    default:
        // Packages, links and paths whose status could not be read fit here, since isPlainFolder
        // says no to them.
        return !isPlainFolder(path);
    }
}

QStringList DQFilenamesDropView::droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        const QString path = DQPath::fromFileURL(url);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

quint64 DQFilenamesDropView::draggingEntered(const QMimeData *data)
{
    // Cleared first, so a drag that does not fit cannot inherit the answer of an earlier one.
    m_enteredOperation = DragOperationNone;
    for (const QString &path : droppedPaths(data)) {
        if (fits(path, m_acceptType)) {
            m_enteredOperation = DragOperationCopy;
            break;
        }
    }
    return m_enteredOperation;
}

bool DQFilenamesDropView::performDragOperation(const QMimeData *data)
{
    QList<QUrl> urls;
    // Unlike the check on entering, this looks at each item: where folders are wanted, two folders
    // and a file dropped together post just the two folders.
    for (const QString &path : droppedPaths(data)) {
        if (fits(path, m_acceptType))
            urls.append(DQPath::fileURL(path));
    }
    if (urls.isEmpty())
        return false;
    DQNotificationCenter::defaultCenter().post(ItemsDroppedNotification, this, QVariant::fromValue(urls));
    return true;
}

void DQFilenamesDropView::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggingEntered(event->mimeData()) == DragOperationCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DQFilenamesDropView::dragMoveEvent(QDragMoveEvent *event)
{
    // The answer from draggingEntered is reused, so no file status is read again for each mouse
    // move.
    if (m_enteredOperation == DragOperationCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DQFilenamesDropView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void DQFilenamesDropView::dropEvent(QDropEvent *event)
{
    if (performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DQFilenamesDropView::selectionDidChange(const DQNotification &notification)
{
    const std::optional<QPointF> inWindow = DQGeometryStrings::pointFromString(notification.object.toString());
    if (!inWindow)
        return;
    // The notice carries window coordinates, while rowAt expects those of the viewport.
    const QPoint inTable = viewport()->mapFrom(window(), inWindow->toPoint());
    const int row = rowAt(inTable.y());
    // rowAt goes by height alone and gives -1 below the last row; the rectangle check also turns
    // away points beside the visible rows.
    if (row < 0 || !viewport()->rect().contains(inTable))
        return;
    // The row alone, whatever keys are held: the click belongs to that row's control.
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
