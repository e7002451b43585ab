/*
 * Exercises DQFileManagerReveal along both of its routes: asking a file manager over D-Bus to show
 * the items, and opening the containing folders when that does not work. A fake file manager on a
 * private bus records the requests and either accepts or refuses them. The fixture replaces the
 * folder opener with one that only notes the folder, so no window appears. Results arrive through
 * signals, so the tests attach their spies before calling showItems() and then wait.
 */
#include "platform/ui/DQFileManagerReveal.h"

#include "platform/DQLog.h"
#include "platform/DQTestNotificationBus.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Answers ShowItems on a private bus and records the calls (the bus may call from its own thread).
class FakeFileManager : public QDBusVirtualObject
{
public:
    FakeFileManager(const QDBusConnection &connection, bool refusing) : m_connection(connection), m_refusing(refusing)
    {
        // The object is registered before the service name is claimed, so a client that finds the
        // name also finds something answering behind it. A constructor cannot return a failure, so
        // the outcome is kept for isRegistered().
        m_registered =
            m_connection.registerVirtualObject(DQFileManagerReveal::ObjectPath, this, QDBusConnection::SingleNode) &&
            m_connection.registerService(DQFileManagerReveal::ServiceName);
    }
    ~FakeFileManager() override
    {
        // Gives up the name first, the reverse of the registration, and leaves the connection
        // without a pointer to a destroyed object.
        m_connection.unregisterService(DQFileManagerReveal::ServiceName);
        m_connection.unregisterObject(DQFileManagerReveal::ObjectPath);
    }

    bool isRegistered() const { return m_registered; }
    QList<QVariantList> calls() const
    {
        // The returned list is a copy taken under the lock, so the caller can read it while
        // further calls arrive.
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false tells Qt that the message was not handled here; returning true makes
        // this method responsible for the reply.
        if (message.interface() != DQFileManagerReveal::InterfaceName || message.member() != QLatin1String("ShowItems"))
            return false;
        {
            // The call is recorded before the reply goes out, so once a client has seen the
            // answer, calls() already contains it. The lock is released before sending.
            QMutexLocker locker(&m_mutex);
            m_calls.append(message.arguments());
        }
        connection.send(m_refusing ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                              QStringLiteral("refused for the test"))
                                   : message.createReply());
        return true;
    }

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
                              "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method>"
                              "</interface>");
    }

private:
    QDBusConnection m_connection;
    bool m_refusing = false;
    bool m_registered = false;
    mutable QMutex m_mutex;
    QList<QVariantList> m_calls;
};

class FileManagerReveal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is set through a static function and so outlasts the fixture, which is why
        // TearDown() resets it.
        DQLog::setSinkForTesting([](const QString &) {});
    }
    void TearDown() override { DQLog::setSinkForTesting(nullptr); }

    // Records the folders the reveal falls back to.
    void record(DQFileManagerReveal &reveal)
    {
        // The lambda keeps a pointer to the fixture, so the reveal must not outlive it; the tests
        // hold theirs as a local variable. Returning true reports the folder as opened.
        reveal.setFolderOpener([this](const QUrl &folder) {
            m_opened.append(folder);
            return true;
        });
    }

    QList<QUrl> m_opened;
};

TEST_F(FileManagerReveal, withoutABusItOpensEachContainingFolderOnceAndLater)
{
    // A name that was never connected gives a disconnected QDBusConnection, which stands for a
    // desktop without a session bus.
    DQFileManagerReveal reveal(QDBusConnection(QStringLiteral("no-such-connection")));
    record(reveal);
    QSignalSpy opened(&reveal, &DQFileManagerReveal::foldersOpened);
    // The first two paths share a folder, so three items lead to two folders, in order of first
    // appearance. The last path has no file extension, and still its parent, /music, is opened.
    reveal.showItems(
        {QStringLiteral("/photos/a b/1.jpg"), QStringLiteral("/photos/a b/2.jpg"), QStringLiteral("/music/album")});
    EXPECT_TRUE(m_opened.isEmpty()) << "the caller is never held up";
    ASSERT_TRUE(opened.wait(5000));
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/photos/a b")),
                                     QUrl::fromLocalFile(QStringLiteral("/music"))}));
}

TEST_F(FileManagerReveal, asksTheFileManagerOnTheBusAndFallsBackWhenItAnswersWithAnError)
{
    dqtest::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << qPrintable(bus.error());
    const struct
    {
        const char *what;
        bool serviceThere;
        bool refusing;
        bool fallsBack;
    } cases[] = {
        {"the file manager shows the item", true, false, false},
        {"the file manager refuses", true, true, true},
        {"nobody offers the service", false, false, true},
    };
    // Qt looks up bus connections by name, so the counter gives every case fresh ones.
    int connection = 0;
    for (const auto &c : cases) {
        const QString suffix = QString::number(++connection);
        const QDBusConnection server = bus.connect(QStringLiteral("file-manager-") + suffix);
        // Lives for one pass of the loop, so its service name is released before the next case,
        // and the last case finds nobody offering it.
        std::optional<FakeFileManager> fileManager;
        if (c.serviceThere) {
            fileManager.emplace(server, c.refusing);
            ASSERT_TRUE(fileManager->isRegistered()) << c.what;
        }
        DQFileManagerReveal reveal(bus.connect(QStringLiteral("client-") + suffix));
        // The cases share one fixture, so folders noted by the previous case have to be dropped.
        m_opened.clear();
        record(reveal);
        QSignalSpy shown(&reveal, &DQFileManagerReveal::itemsShown);
        QSignalSpy opened(&reveal, &DQFileManagerReveal::foldersOpened);
        reveal.showItems({QStringLiteral("/photos/a b/1.jpg")});
        // Waits for whichever signal comes first; the checks below then decide whether it was the
        // right one.
        ASSERT_TRUE(dqtest::spinUntil([&] { return !shown.isEmpty() || !opened.isEmpty(); })) << c.what;
        EXPECT_EQ(opened.size() == 1, c.fallsBack) << c.what;
        EXPECT_EQ(m_opened.size(), c.fallsBack ? 1 : 0) << c.what;
        if (fileManager) {
            ASSERT_EQ(fileManager->calls().size(), 1) << c.what;
            // The path must arrive as a file URL, with the space in "a b" encoded as %20.
            EXPECT_EQ(fileManager->calls().at(0).at(0).toStringList(),
                      QStringList{QStringLiteral("file:///photos/a%20b/1.jpg")});
            EXPECT_EQ(fileManager->calls().at(0).at(1).toString(), QString());
        }
    }
}

} // namespace
