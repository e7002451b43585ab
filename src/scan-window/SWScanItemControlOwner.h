#pragma once

#include <QString>
#include <QStringList>

class QObject;

// What the round scan control asks of the window that owns it (the scan window controller). The
// control holds it without owning it; without an owner the calls are simply not made.
class SWScanItemControlOwner
{
public:
    virtual ~SWScanItemControlOwner() = default;

    // The folders now in the drop zone, in order; new folders are merged in front of them.
    virtual QStringList droppedItemsArray() const = 0;
    // After every change of the shown folders: the whole list and the caption shown for it.
    virtual void addPathsForScan(const QStringList &paths, const QString &folderName) = 0;
    // Folders were added with an immediate start; sender is the control.
    virtual void startScan(QObject *sender) = 0;
    // The control's refresh command; sender is the control.
    virtual void refreshDrop(QObject *sender) = 0;
    // The control has cleared itself and is ready for a new scan (a pending rescan may start).
    virtual void readyToResan() = 0;
};
