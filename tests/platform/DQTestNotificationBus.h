/*
 * Gives a test its own D-Bus daemon and a notification service that answers and records calls on
 * it. PrivateBus starts the daemon in its constructor and hands out named connections;
 * FakeNotificationServer takes such a connection, claims the service on it and answers through
 * handleMessage. Neither constructor throws, so check isRunning and isRegistered before relying on
 * them. Declare the bus before the server, so that the server unregisters while its connection is
 * still open.
 */
#pragma once

// A private message bus with a stand-in for the desktop's notification service, for the tests of
// the notification client and of the controllers built on it. Header-only, so the test programs of
// several layers can share it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace dqtest {

// One dbus-daemon of our own, listening in a private folder, with no service files (so nothing
// on the machine can be started on it). Stopped when the object goes.
class PrivateBus
{
public:
    // Any failure leaves m_address empty and a reason in m_error, so isRunning() answers false and
    // error() tells why.
    PrivateBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) {
            m_error = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write the bus configuration");
            return;
        }
        // With unix:dir the daemon picks the socket's name inside the folder itself, so the
        // address is known only once the daemon prints it. The policy lets any connection own
        // names, send and listen in, which the fake service needs to claim its name.
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig>\n"
                                  "  <type>session</type>\n"
                                  "  <listen>unix:dir=%1</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n"
                                  "  <policy context=\"default\">\n"
                                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                  "    <allow eavesdrop=\"true\"/>\n"
                                  "    <allow own=\"*\"/>\n"
                                  "  </policy>\n"
                                  "</busconfig>\n")
                       .arg(m_folder.path())
                       .toUtf8());
        file.close();

        m_daemon.setProgram(program);
        // Without --nofork the daemon could detach, and the destructor's kill would miss it.
        // --print-address writes the address to standard output.
        m_daemon.setArguments(
            {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        // Keeps warnings on standard error out of the address and leaves them for the error text
        // below.
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon.start();
        if (!m_daemon.waitForStarted(10000)) {
            m_error = QStringLiteral("dbus-daemon did not start");
            return;
        }
        QByteArray output;
        // The address may arrive in pieces, so reading goes on until a line end, or until a wait
        // fails because nothing came for ten seconds or the daemon exited.
        while (!output.contains('\n') && m_daemon.waitForReadyRead(10000))
            output += m_daemon.readAllStandardOutput();
        m_address = QString::fromUtf8(output).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (m_address.isEmpty())
            m_error =
                QStringLiteral("dbus-daemon printed no address: ") + QString::fromUtf8(m_daemon.readAllStandardError());
    }

    ~PrivateBus()
    {
        // Closing by name also takes the connections out of Qt's own register, and happens before
        // the daemon is killed, so they don't lose it while still open.
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            // Waits for the end, because the members destroyed next include the process object and
            // the folder holding its socket.
            m_daemon.waitForFinished(10000);
        }
    }

    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString error() const { return m_error; }
    QString address() const { return m_address; }

    // A connection of its own to this bus, closed when the bus goes.
    QDBusConnection connect(const QString &name)
    {
        // Qt finds connections by name, so each participant needs a different one; the list lets
        // the destructor close them all.
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Declared first and so destroyed last: the folder is removed after the process object that
    // used it.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

// Answers the notification service's calls on a bus and records them. The bus library may call
// it on its own thread, hence the lock.
class FakeNotificationServer : public QDBusVirtualObject
{
public:
    // The arguments of one accepted Notify call, in the order in which the call carries them.
    struct Notify
    {
        QString applicationName;
        // Recorded but not acted on: an accepted call gets a new id even when this is not 0.
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

    explicit FakeNotificationServer(const QDBusConnection &connection) : m_connection(connection)
    {
        // The object goes up before the name is claimed, so a client that sees the name finds
        // something to answer it. If the object cannot be registered, the name is not requested.
        m_registered = m_connection.registerVirtualObject(kPath, this, QDBusConnection::SingleNode) &&
                       m_connection.registerService(kService);
    }

    ~FakeNotificationServer() override
    {
        // Reverse order of the constructor: the name goes first, so no client is led to a path
        // that no longer answers.
        m_connection.unregisterService(kService);
        m_connection.unregisterObject(kPath);
    }

    bool isRegistered() const { return m_registered; }

    QList<Notify> notifications() const
    {
        // The copy is made under the lock, so a test can walk through the result while further
        // calls are being recorded.
        QMutexLocker locker(&m_mutex);
        return m_notifications;
    }
    QList<uint> closeCalls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_closeCalls;
    }
    // From now on Notify answers with an error.
    void setRefusing(bool refusing)
    {
        QMutexLocker locker(&m_mutex);
        // A refused call is neither recorded nor given an id. Passing false brings back normal
        // answers.
        m_refusing = refusing;
    }

    // Sends the signal for whatever id it is given, so a test can also announce an action on a
    // notification the client never made.
    void emitActionInvoked(uint id, const QString &actionKey)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
        signal << id << actionKey;
        m_connection.send(signal);
    }
    void emitNotificationClosed(uint id, uint reason)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
        signal << id << reason;
        m_connection.send(signal);
    }

    // Returning true says that a reply was sent here; false leaves the call to the bus library. A
    // known method name with the wrong number of arguments also ends in false.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != kInterface)
            return false;
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("Notify") && arguments.size() == 8) {
            Notify call;
            call.applicationName = arguments.at(0).toString();
            call.replacesId = arguments.at(1).toUInt();
            call.icon = arguments.at(2).toString();
            call.summary = arguments.at(3).toString();
            call.body = arguments.at(4).toString();
            call.actions = arguments.at(5).toStringList();
            // A dictionary arrives as an undecoded QDBusArgument, for which toMap() would give an
            // empty map, so it needs the D-Bus cast.
            call.hints = qdbus_cast<QVariantMap>(arguments.at(6));
            call.expireTimeout = arguments.at(7).toInt();
            uint id = 0;
            bool refusing = false;
            {
                // The refusal is read and the call recorded in one locked step. The replies go out
                // after the lock is released, so no bus call runs while it is held.
                QMutexLocker locker(&m_mutex);
                refusing = m_refusing;
                if (!refusing) {
                    m_notifications.append(call);
                    // The first accepted call gets 41, the next 42; a refused call in between uses
                    // up no number.
                    id = m_nextId++;
                }
            }
            if (refusing)
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                         QStringLiteral("refused for the test")));
            else
                connection.send(message.createReply(QVariant::fromValue(id)));
            return true;
        }
        if (message.member() == QLatin1String("CloseNotification") && arguments.size() == 1) {
            const uint id = arguments.at(0).toUInt();
            {
                QMutexLocker locker(&m_mutex);
                // Recorded even if the id was not given out, so a test can see what the client
                // really asked for.
                m_closeCalls.append(id);
            }
            connection.send(message.createReply());
            // Reason 3 is the notification standard's code for a notification closed by this call.
            // The reply goes out before the signal, so the client sees its call finish first.
            emitNotificationClosed(id, 3);
            return true;
        }
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
            return true;
        }
        return false;
    }

    QString introspect(const QString &) const override
    {
        // The argument types of Notify match the eight that handleMessage reads; change them
        // together.
        return QStringLiteral("<interface name=\"org.freedesktop.Notifications\">"
                              "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" "
                              "direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/><arg "
                              "type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/><arg type=\"u\" "
                              "direction=\"out\"/></method>"
                              "<method name=\"CloseNotification\"><arg type=\"u\" direction=\"in\"/></method>"
                              "<signal name=\"NotificationClosed\"><arg type=\"u\"/><arg type=\"u\"/></signal>"
                              "<signal name=\"ActionInvoked\"><arg type=\"u\"/><arg type=\"s\"/></signal>"
                              "</interface>");
    }

private:
    QDBusConnection m_connection;
    bool m_registered = false;
    // Guards both lists, m_refusing and m_nextId. It is mutable so that the const getters can lock
    // it.
    mutable QMutex m_mutex;
    QList<Notify> m_notifications;
    QList<uint> m_closeCalls;
    bool m_refusing = false;
    // Starts well above 1, so a client that counted its own notifications instead of reading the
    // reply would be caught.
    uint m_nextId = 41;
};

} // namespace dqtest
