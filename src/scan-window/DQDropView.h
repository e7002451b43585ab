#pragma once

#include "scan-window/SWScanItemControl.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QMimeData;

// The area of the scan view that takes folders dragged from the file manager and hands them to
// the round scan control. Put the control (and whatever else the drop zone shows) inside it:
// children that do not take drops themselves pass drags on to it.
//
// Only folders are taken: local directories by their own attributes, so a symbolic link (even
// one to a folder) and every file are refused. A drag that holds no folder is refused outright;
// a drop of mixed items takes the folders, in the order they were dragged.
class DQDropView : public QWidget
{
    Q_OBJECT

public:
    explicit DQDropView(QWidget *parent = nullptr);

    // The control that shows what is dragged and dropped. Not owned.
    SWScanItemControl *scanControl() const { return m_scanControl; }
    void setScanControl(SWScanItemControl *control) { m_scanControl = control; }

    // A directory by its own attributes (not following a final symbolic link); packages, being
    // directories, are accepted.
    static bool isPathAcceptableForScan(const QString &path);
    // The local paths a drag carries, in order (file URLs of this machine only).
    static QStringList pathsFromMimeData(const QMimeData *mimeData);
    // The acceptable ones among them.
    static QStringList acceptablePaths(const QMimeData *mimeData);

    bool isDropEnabled() const { return acceptDrops(); }

public Q_SLOTS:
    // The scan window switches drops off while a scan runs; drags are then ignored.
    void enableDrop(bool enabled);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointer<SWScanItemControl> m_scanControl;
    bool m_dragAccepted = false;
};
