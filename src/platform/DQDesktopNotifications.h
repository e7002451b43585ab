#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>

// A client of the desktop's notification service: org.freedesktop.Notifications at
// /org/freedesktop/Notifications on the session bus, as freedesktop.org defines it.
//
// Where there is no session bus, or nobody on it offers the service (nor can be started for it),
// the calls answer false at once and log that once, so the caller can take its fallback.
//
// Lives on the thread that made it (the main thread for the shared one); call it there. The
// service's replies and signals arrive through that thread's event loop.
class DQDesktopNotifications : public QObject
{
    Q_OBJECT

public:
    static const QString ServiceName;   // "org.freedesktop.Notifications"
    static const QString ObjectPath;    // "/org/freedesktop/Notifications"
    static const QString InterfaceName; // "org.freedesktop.Notifications"
    static const QString DefaultAction; // "default": a click on the notification itself

    struct Notification
    {
        QString applicationName = QStringLiteral("Dupliqa");
        quint32 replacesId = 0;
        QString iconName;
        QString summary;
        QString body;
        QStringList actions;       // pairs: action key, button label
        QVariantMap hints;         // e.g. "sound-file" (a path the service can read)
        qint32 expireTimeout = -1; // milliseconds; -1 lets the service decide
    };

    // The service's id of the notification, 0 when the service answered with an error.
    using NotifyCallback = std::function<void(quint32 id)>;

    // The client on the session bus (made on first use; call on the main thread).
    static DQDesktopNotifications &sessionInstance();

    // A client on the given connection (tests use a private bus).
    explicit DQDesktopNotifications(const QDBusConnection &connection, QObject *parent = nullptr);
    ~DQDesktopNotifications() override;

    QDBusConnection connection() const { return m_connection; }

    // The bus is connected and the service is running or can be started.
    bool isAvailable() const;

    // Hands the notification to the service. False (and nothing sent) when the service is not
    // available; otherwise done, if given, learns the id once the service has answered.
    bool notify(const Notification &notification, NotifyCallback done = {});

    // Asks the service to take the notification away; false when the service is not available.
    bool closeNotification(quint32 id);

Q_SIGNALS:
    // reason: 1 expired, 2 dismissed by the user, 3 closed by a call, 4 undefined.
    void notificationClosed(quint32 id, quint32 reason);
    void actionInvoked(quint32 id, const QString &actionKey);

private Q_SLOTS:
    void onNotificationClosed(uint id, uint reason);
    void onActionInvoked(uint id, const QString &actionKey);

private:
    bool checkAvailable() const;

    QDBusConnection m_connection;
    mutable std::atomic<bool> m_loggedUnavailable{false};
};
