/*
 * Takes folders dragged onto the widget and passes them to the scan control. Drag-enter looks for
 * at least one acceptable folder and keeps the verdict in m_dragAccepted, which drag-move answers
 * from and drag-leave and drop clear. The drop reads the dragged paths afresh and hands over the
 * folders that still qualify. The control is optional: each use checks the pointer first.
 */
#include "scan-window/DQDropView.h"

#include "platform/DQFileSystem.h"
#include "platform/DQPath.h"
#include "scan-window/SWScanItemControl.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

DQDropView::DQDropView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void DQDropView::enableDrop(bool enabled)
{
    setAcceptDrops(enabled);
}

bool DQDropView::isPathAcceptableForScan(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A trailing slash would make the system look through a final symbolic link.
    QString own = path;
    // "/data/link//" becomes "/data/link", so the test sees the link itself; the size check keeps
    // the root "/" from being cut to an empty path.
    while (own.size() > 1 && own.endsWith(QLatin1Char('/')))
        own.chop(1);
    return DQFileSystem::isDirectory(own, DQFileSystem::Links::DoNotFollow);
}

QStringList DQDropView::pathsFromMimeData(const QMimeData *mimeData)
{
    QStringList paths;
    if (!mimeData || !mimeData->hasUrls())
        return paths;
    for (const QUrl &url : mimeData->urls()) {
        // The URL's escapes are the name's bytes, also where they are not UTF-8 ("%E9" from a
        // Latin-1 name); a file of another machine ("file://otherhost/x") gives no path.
        const QString path = DQPath::fromFileURL(url);
        // Keeps absolute paths only, which also drops the URLs that gave no path.
        if (path.startsWith(QLatin1Char('/')))
            paths.append(path);
    }
    return paths;
}

QStringList DQDropView::acceptablePaths(const QMimeData *mimeData)
{
    QStringList folders;
    for (const QString &path : pathsFromMimeData(mimeData)) {
        if (isPathAcceptableForScan(path))
            folders.append(path);
    }
    return folders;
}

void DQDropView::dragEnterEvent(QDragEnterEvent *event)
{
    bool hasFolder = false;
    // One folder is enough to accept a mixed drag, so the search ends at the first; the drop does
    // the full filtering.
    for (const QString &path : pathsFromMimeData(event->mimeData())) {
        if (isPathAcceptableForScan(path)) {
            hasFolder = true;
            break;
        }
    }
    m_dragAccepted = hasFolder;
    if (hasFolder) {
        if (m_scanControl)
            m_scanControl->animateDrop(true);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        SWScanItemControl::trackDropzoneEvent(QStringLiteral("Add Items"),
                                              QStringLiteral("Drag and Drop \u2013 Drop Zone"));
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        SWScanItemControl::trackDropzoneEvent(QStringLiteral("Attempt to Add File"), QString());
    }
}

void DQDropView::dragMoveEvent(QDragMoveEvent *event)
{
    // Moves arrive often, so they reuse the verdict of drag-enter and do not touch the file system
    // again.
    if (m_dragAccepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DQDropView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragAccepted = false;
    if (m_scanControl)
        m_scanControl->animateDrop(false);
    event->accept();
}

void DQDropView::dropEvent(QDropEvent *event)
{
    // Remembered before the reset, because a drop that ends up empty must still know whether the
    // drag-over look was switched on.
    const bool wasAccepted = m_dragAccepted;
    m_dragAccepted = false;
    const QStringList folders = acceptablePaths(event->mimeData());
    if (folders.isEmpty()) {
        // The folders may have gone while the drag was on its way; stop the drag-over look.
        if (wasAccepted && m_scanControl)
            m_scanControl->animateDrop(false);
        event->ignore();
        return;
    }
    if (m_scanControl) {
        m_scanControl->addFoldersForScan(folders, false);
        m_scanControl->animateDrop(false);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
