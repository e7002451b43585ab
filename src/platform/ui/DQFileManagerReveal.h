#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Shows items selected in the file manager: org.freedesktop.FileManager1.ShowItems on the session
// bus, sent without waiting for the answer. When the bus is not there, or the call comes back with
// an error (no file manager offers the interface), the folders holding the items are opened
// instead. Never blocks the thread that asks.
//
// Lives on the main thread; the answer arrives through its event loop.
class DQFileManagerReveal : public QObject
{
    Q_OBJECT

public:
    static const QString ServiceName;   // "org.freedesktop.FileManager1"
    static const QString ObjectPath;    // "/org/freedesktop/FileManager1"
    static const QString InterfaceName; // "org.freedesktop.FileManager1"

    // Opens a folder the way the desktop opens a URL; answers whether it could.
    using FolderOpener = std::function<bool(const QUrl &folder)>;

    // On the session bus (made on first use; main thread).
    static DQFileManagerReveal &sharedInstance();

    explicit DQFileManagerReveal(const QDBusConnection &connection, QObject *parent = nullptr);

    // Tests record the fallback instead of opening folders.
    void setFolderOpener(FolderOpener opener) { m_folderOpener = std::move(opener); }

    void showItems(const QStringList &paths);

Q_SIGNALS:
    // The file manager took the request.
    void itemsShown(const QStringList &paths);
    // The containing folders were opened instead.
    void foldersOpened(const QList<QUrl> &folders);

private:
    void openContainingFolders(const QStringList &paths);

    QDBusConnection m_connection;
    FolderOpener m_folderOpener;
};
