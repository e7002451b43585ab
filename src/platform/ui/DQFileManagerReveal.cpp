/*
 * Asks the desktop's file manager over D-Bus to show files selected, and opens their containing
 * folders instead when the bus is not connected or the call fails. Results arrive later through
 * signals: itemsShown() after a successful reply, foldersOpened() after the fallback.
 */
#include "platform/ui/DQFileManagerReveal.h"

#include "platform/DQLog.h"
#include "platform/DQPath.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>

const QString DQFileManagerReveal::ServiceName = QStringLiteral("org.freedesktop.FileManager1");
const QString DQFileManagerReveal::ObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString DQFileManagerReveal::InterfaceName = QStringLiteral("org.freedesktop.FileManager1");

DQFileManagerReveal &DQFileManagerReveal::sharedInstance()
{
    // Never deleted, so no destructor runs during static teardown at exit.
    static DQFileManagerReveal *instance = new DQFileManagerReveal(QDBusConnection::sessionBus());
    return *instance;
}

DQFileManagerReveal::DQFileManagerReveal(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_folderOpener([](const QUrl &folder) { return QDesktopServices::openUrl(folder); })
{}

void DQFileManagerReveal::showItems(const QStringList &paths)
{
    // An empty list ends here without either signal.
    if (paths.isEmpty())
        return;
    if (!m_connection.isConnected()) {
        // Answer on a later pass as the bus would, so callers see one behaviour.
        QTimer::singleShot(0, this, [this, paths] { openContainingFolders(paths); });
        return;
    }
    QStringList uris;
    for (const QString &path : paths)
        uris << DQPath::fileURL(path).toString(QUrl::FullyEncoded);
    QDBusMessage call =
        QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("ShowItems"));
    call << uris << QString();
    // The call does not block; as a child of this object, the watcher cannot outlive it.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, paths](QDBusPendingCallWatcher *finished) {
        // Deletion is deferred because the watcher is still emitting its signal.
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError()) {
            DQLog::format(QStringLiteral("The file manager could not show the items: %@"), reply.error().message());
            openContainingFolders(paths);
            return;
        }
        Q_EMIT itemsShown(paths);
    });
}

void DQFileManagerReveal::openContainingFolders(const QStringList &paths)
{
    QList<QUrl> folders;
    for (const QString &path : paths) {
        const QUrl folder = DQPath::fileURL(DQPath::deletingLastPathComponent(path));
        // Several files in one folder open it once, in order of first appearance.
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QUrl &folder : std::as_const(folders)) {
        // A missing opener counts as a failure, and the loop still goes on to the remaining
        // folders.
        if (!m_folderOpener || !m_folderOpener(folder))
            DQLog::format(QStringLiteral("Could not open the folder %@"), folder.toLocalFile());
    }
    // The list holds the folders tried, whether or not they opened.
    Q_EMIT foldersOpened(folders);
}
