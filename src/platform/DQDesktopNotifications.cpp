/*
 * Talks to the desktop's notification service over D-Bus. The constructor subscribes to the
 * service's two signals, which the private slots pass on as Qt signals. notify() and
 * closeNotification() first ask checkAvailable(), then send without waiting for an answer. The id
 * of a new notification comes later through the callback, and callers need it to replace or close
 * that notification or to recognise its signals.
 */
#include "platform/DQDesktopNotifications.h"

#include "platform/DQLog.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QThread>

const QString DQDesktopNotifications::ServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString DQDesktopNotifications::ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DQDesktopNotifications::InterfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString DQDesktopNotifications::DefaultAction = QStringLiteral("default");

DQDesktopNotifications &DQDesktopNotifications::sessionInstance()
{
    // The static makes creation happen once, even with several threads calling. The object is
    // never deleted, so its destructor does not run at exit.
    static DQDesktopNotifications *const instance = [] {
        auto *created = new DQDesktopNotifications(QDBusConnection::sessionBus());
        // If the first use came from another thread, replies and signals would otherwise depend on
        // that thread's event loop. Without an application object it stays where it was made.
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *instance;
}

DQDesktopNotifications::DQDesktopNotifications(const QDBusConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    // Without a bus the object is still usable: its calls just answer false.
    if (!m_connection.isConnected())
        return;
    // By the well-known name: the bus library follows whoever owns it, also a service started later.
    m_connection.connect(ServiceName, ObjectPath, InterfaceName, QStringLiteral("NotificationClosed"), this,
                         SLOT(onNotificationClosed(uint, uint)));
    // The slot is found by its signature text at run time, so a change to the slot's parameters
    // must be repeated here and in the destructor.
    m_connection.connect(ServiceName, ObjectPath, InterfaceName, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
}

DQDesktopNotifications::~DQDesktopNotifications()
{
    if (!m_connection.isConnected())
        return;
    m_connection.disconnect(ServiceName, ObjectPath, InterfaceName, QStringLiteral("NotificationClosed"), this,
                            SLOT(onNotificationClosed(uint, uint)));
    m_connection.disconnect(ServiceName, ObjectPath, InterfaceName, QStringLiteral("ActionInvoked"), this,
                            SLOT(onActionInvoked(uint, QString)));
}

bool DQDesktopNotifications::isAvailable() const
{
    if (!m_connection.isConnected())
        return false;
    QDBusConnectionInterface *bus = m_connection.interface();
    if (!bus)
        return false;
    // A running service is enough. Otherwise the bus may be able to start it on demand, which the
    // list of activatable names tells.
    if (bus->isServiceRegistered(ServiceName).value())
        return true;
    return bus->activatableServiceNames().value().contains(ServiceName);
}

bool DQDesktopNotifications::checkAvailable() const
{
    if (isAvailable())
        return true;
    // exchange() returns the old value, so only the first failing call logs. The flag is never
    // reset, so a later loss of the service is not logged again.
    if (!m_loggedUnavailable.exchange(true)) {
        DQLog::write(
            m_connection.isConnected()
                ? QStringLiteral("Desktop notifications unavailable: no notification service on the session bus.")
                : QStringLiteral("Desktop notifications unavailable: no session bus (%1).")
                      .arg(m_connection.lastError().message()));
    }
    return false;
}

bool DQDesktopNotifications::notify(const Notification &notification, NotifyCallback done)
{
    if (!checkAvailable())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("Notify"));
    // The order and types must match the service's Notify method, as D-Bus checks the signature:
    // the id goes as an unsigned and the timeout as a signed 32-bit integer.
    call << notification.applicationName << uint(notification.replacesId) << notification.iconName
         << notification.summary << notification.body << notification.actions << notification.hints
         << int(notification.expireTimeout);
    // The watcher is a child of this object. If the object is destroyed before the answer comes,
    // the callback is never called.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                // Deleted later because this code runs inside the watcher's own signal.
                finished->deleteLater();
                quint32 id = 0;
                if (reply.isError())
                    DQLog::format(QStringLiteral("Desktop notification refused: %@"), reply.error().message());
                else
                    id = reply.value();
                // Called on failure too, with id 0, so a caller can still take its fallback.
                if (done)
                    done(id);
            });
    // True means only that the call was handed over; a refusal shows up in the callback.
    return true;
}

bool DQDesktopNotifications::closeNotification(quint32 id)
{
    if (!checkAvailable())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("CloseNotification"));
    // The id is the one the callback of notify() received.
    call << uint(id);
    // The service answers with an error for a notification that is already gone: nothing to do then.
    m_connection.call(call, QDBus::NoBlock);
    return true;
}

// The id is not compared with the notifications sent from here, so a receiver must check that it
// is one of its own.
void DQDesktopNotifications::onNotificationClosed(uint id, uint reason)
{
    Q_EMIT notificationClosed(id, reason);
}

void DQDesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    Q_EMIT actionInvoked(id, actionKey);
}
