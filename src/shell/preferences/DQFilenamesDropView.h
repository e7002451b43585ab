#pragma once

#include <QList>
#include <QTableWidget>
#include <QUrl>

class QMimeData;
struct DQNotification;

// A table of the preferences that takes files dropped on it. What it takes depends on the list it
// shows (acceptType): 0 plain folders only, 1 and 2 anything but plain folders, 3 anything. A drop
// is not acted on here: the items that fit go out as "com.orvane.Dupliqa.itemsDroppedToPrefs",
// sender this table, object the list of their file URLs, and the preferences decide what they
// mean for the list shown.
//
// It also selects the row of a click that a cell's own control took (a click into a token
// field): "com.orvane.Dupliqa.preferencesSelectionChanged" from this table, object the click's
// position in the window as a point string. Only this table's own notices count, so a click in
// one table never moves another table's selection.
class DQFilenamesDropView : public QTableWidget
{
    Q_OBJECT

public:
    static const QString ItemsDroppedNotification;     // "com.orvane.Dupliqa.itemsDroppedToPrefs"
    static const QString SelectionChangedNotification; // "com.orvane.Dupliqa.preferencesSelectionChanged"

    enum AcceptType : int { AcceptFolders = 0, AcceptFiles = 1, AcceptExtensions = 2, AcceptAnything = 3 };
    enum DragOperation : quint64 { DragOperationNone = 0, DragOperationCopy = 1 };

    explicit DQFilenamesDropView(QWidget *parent = nullptr);

    int acceptType() const { return m_acceptType; }
    void setAcceptType(int acceptType) { m_acceptType = acceptType; }
    quint64 enteredOperation() const { return m_enteredOperation; }

    // A folder that is not a package or an application. An item that cannot be looked at (or a
    // link) is no plain folder.
    static bool isPlainFolder(const QString &path);
    static bool fits(const QString &path, int acceptType);
    // The local files of a drag, in their order.
    static QStringList droppedPaths(const QMimeData *data);

    // The answer to a drag as it enters (and while it moves).
    quint64 draggingEntered(const QMimeData *data);
    // Posts the fitting items; false (nothing posted) when none fits.
    bool performDragOperation(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void selectionDidChange(const DQNotification &notification);

    int m_acceptType = AcceptFolders;
    quint64 m_enteredOperation = DragOperationNone;
};
