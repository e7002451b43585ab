/*
 * Checks the desktop notification client against a fake server, both connected to a private D-Bus
 * bus, so the user's own session is not touched. Calls go out from the client and are recorded by
 * the server, while answers and signals come back asynchronously, which is why the tests spin the
 * event loop until the awaited value arrives. The last test does without the fixture and gives the
 * client a connection that could not be made.
 */
#include "platform/DQDesktopNotifications.h"

#include "platform/DQLog.h"
#include "platform/DQTestNotificationBus.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

class DQDesktopNotificationsTest : public ::testing::Test
{
protected:
    // The server has to be registered before the client is built. A fatal failure here keeps the
    // test body from running, so the bodies can use both pointers unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
        server = std::make_unique<dqtest::FakeNotificationServer>(bus.connect(QStringLiteral("notification-server")));
        ASSERT_TRUE(server->isRegistered());
        client = std::make_unique<DQDesktopNotifications>(bus.connect(QStringLiteral("notification-client")));
    }

    void TearDown() override
    {
        // Both objects hold connections to the bus, so they go while it still runs. reset() also
        // copes with a null pointer, which matters because TearDown runs after a failed SetUp and
        // the last fixture test has dropped the server already.
        client.reset();
        server.reset();
    }

    dqtest::PrivateBus bus;
    std::unique_ptr<dqtest::FakeNotificationServer> server;
    std::unique_ptr<DQDesktopNotifications> client;
};

TEST_F(DQDesktopNotificationsTest, notifySendsEveryFieldAndLearnsTheServiceId)
{
    DQDesktopNotifications::Notification notification;
    notification.replacesId = 7;
    notification.iconName = QStringLiteral("dupliqa");
    notification.summary = QStringLiteral("Scan Complete");
    // The ampersand and the tag are there to show that the client passes the body on unchanged
    // instead of escaping it.
    notification.body = QStringLiteral("Found 1.5 GB of duplicates & more <b>");
    notification.actions = {QStringLiteral("default"), QStringLiteral("Show"), QStringLiteral("cancel"),
                            QStringLiteral("Cancel")};
    notification.hints = {{QStringLiteral("sound-file"), QStringLiteral("/tmp/Completion Sound.wav")}};
    notification.expireTimeout = 5000;

    EXPECT_TRUE(client->isAvailable());
    // Optional, so that "no answer yet" can be told from an answered id of 0, which stands for a
    // refusal.
    std::optional<quint32> answeredId;
    ASSERT_TRUE(client->notify(notification, [&](quint32 id) { answeredId = id; }));
    ASSERT_TRUE(dqtest::spinUntil([&] { return answeredId.has_value(); }));

    const auto calls = server->notifications();
    ASSERT_EQ(calls.size(), 1);
    const auto &call = calls.first();
    EXPECT_EQ(call.applicationName, QStringLiteral("Dupliqa"));
    EXPECT_EQ(call.replacesId, 7u);
    EXPECT_EQ(call.icon, QStringLiteral("dupliqa"));
    EXPECT_EQ(call.summary, notification.summary);
    EXPECT_EQ(call.body, notification.body);
    EXPECT_EQ(call.actions, notification.actions);
    EXPECT_EQ(call.hints.value(QStringLiteral("sound-file")).toString(), QStringLiteral("/tmp/Completion Sound.wav"));
    EXPECT_EQ(call.expireTimeout, 5000);
    // The id is the one the server assigned, not the replaced id 7 that was sent.
    EXPECT_EQ(*answeredId, 41u);
}

TEST_F(DQDesktopNotificationsTest, theServiceSignalsReachTheClientAndCloseIsSent)
{
    QSignalSpy actions(client.get(), &DQDesktopNotifications::actionInvoked);
    QSignalSpy closed(client.get(), &DQDesktopNotifications::notificationClosed);

    // No notification was sent before, so the client forwards the signal without checking the id
    // against its own.
    server->emitActionInvoked(41, QStringLiteral("default"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return actions.count() == 1; }));
    EXPECT_EQ(actions.at(0).at(0).toUInt(), 41u);
    EXPECT_EQ(actions.at(0).at(1).toString(), QStringLiteral("default"));

    ASSERT_TRUE(client->closeNotification(41));
    ASSERT_TRUE(dqtest::spinUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(server->closeCalls(), QList<uint>{41});
    EXPECT_EQ(closed.at(0).at(0).toUInt(), 41u);
    // In the notification protocol, reason 3 marks a notification closed by a close call, as
    // opposed to one that expired or was dismissed.
    EXPECT_EQ(closed.at(0).at(1).toUInt(), 3u);
}

TEST_F(DQDesktopNotificationsTest, aRefusedNotificationAnswersIdZero)
{
    server->setRefusing(true);
    std::optional<quint32> answeredId;
    // notify still returns true, because the call did go out; the refusal shows up later, as id 0
    // in the callback. Callers have to look at both.
    ASSERT_TRUE(client->notify({}, [&](quint32 id) { answeredId = id; }));
    ASSERT_TRUE(dqtest::spinUntil([&] { return answeredId.has_value(); }));
    EXPECT_EQ(*answeredId, 0u);
}

TEST_F(DQDesktopNotificationsTest, aBusWithoutTheServiceRefusesAtOnce)
{
    server.reset();
    EXPECT_FALSE(client->isAvailable());
    bool called = false;
    EXPECT_FALSE(client->notify({}, [&](quint32) { called = true; }));
    EXPECT_FALSE(client->closeNotification(1));
    // Gives a wrongly queued callback time to arrive. When notify returns false, its callback must
    // not run later either.
    dqtest::spinFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(called);
}

TEST(DQDesktopNotificationsWithoutBus, callsFailCleanlyAndTheProblemIsLoggedOnce)
{
    QStringList lines;
    DQLog::setSinkForTesting([&](const QString &line) { lines.append(line); });
    {
        DQDesktopNotifications client(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/dupliqa-test-bus"), QStringLiteral("bogus-bus")));
        EXPECT_FALSE(client.isAvailable());
        EXPECT_FALSE(client.notify({}));
        EXPECT_FALSE(client.notify({}));
        EXPECT_FALSE(client.closeNotification(3));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bogus-bus"));
    // The sink refers to the local list, so it has to be removed before the test returns.
    DQLog::setSinkForTesting(nullptr);
    // Five calls failed or answered false without a bus, yet one line was logged. Checking the
    // size first also keeps first() from being called on an empty list.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Desktop notifications unavailable: no session bus")));
}

} // namespace
