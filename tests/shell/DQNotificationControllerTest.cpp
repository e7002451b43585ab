/*
 * These tests send notifications over a private message bus to a fake notification service and
 * look at what arrives there. A post goes from the controller through the desktop client and the
 * bus to the fake server, and clicks travel back the same way as signals. Whether the application
 * is active, playing a sound and bringing the application forward are callbacks that the fixture
 * answers or records. Since the bus works asynchronously, tests wait for an expected event with
 * spinUntil(), and where nothing should happen they let the event loop run for a while before they
 * check.
 */
#include "shell/DQNotificationController.h"

#include "engine/DQSizeText.h"
#include "platform/DQDesktopNotifications.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQTestNotificationBus.h"
#include "shell/DQSoundsController.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

class DQNotificationControllerTest : public ::testing::Test
{
protected:
    // The server has to be registered before the controller posts, or the controller would find no
    // service and fall back to the sound. Client and server use separate named connections, so
    // messages really cross the bus.
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
        server = std::make_unique<dqtest::FakeNotificationServer>(bus.connect(QStringLiteral("controller-server")));
        ASSERT_TRUE(server->isRegistered());
        desktop = std::make_unique<DQDesktopNotifications>(bus.connect(QStringLiteral("controller-client")));
        controller = makeController(desktop.get());
    }

    // The controller holds a plain pointer to the client, so it goes first; the bus itself, a
    // member, is destroyed after all three.
    void TearDown() override
    {
        controller.reset();
        desktop.reset();
        server.reset();
    }

    // `client` stays owned by the caller and must outlive the controller. It may be null, which
    // stands for a desktop without a notification client.
    std::unique_ptr<DQNotificationController> makeController(DQDesktopNotifications *client)
    {
        DQNotificationController::Environment environment;
        environment.desktop = client;
        environment.applicationIsActive = [this] {
            // The thread is noted here because this question is part of each post; it shows where
            // the controller did its work.
            activeAskedOn = QThread::currentThread();
            return active.load();
        };
        // The key of the sound is recorded instead of being played, so the order and number of
        // fallback sounds can be compared.
        environment.playSound = [this](const QString &key) { soundsPlayed.append(key); };
        environment.activateApplication = [this] { ++activations; };
        return std::make_unique<DQNotificationController>(std::move(environment));
    }

    dqtest::PrivateBus bus;
    std::unique_ptr<dqtest::FakeNotificationServer> server;
    std::unique_ptr<DQDesktopNotifications> desktop;
    std::unique_ptr<DQNotificationController> controller;

    std::atomic<bool> active{false};
    QThread *activeAskedOn = nullptr;
    QStringList soundsPlayed;
    int activations = 0;
};

// The expected texts come from the same string tables as the real ones, so the tests do not depend
// on the language in use.
QString localized(const QString &key, const QString &table = QStringLiteral("Localizable"))
{
    return DQLocalizedStrings::localizedString(key, table);
}

QString sizeBody(const QString &key, quint64 size)
{
    return DQLocalizedStrings::format(key, QStringLiteral("Localizable"), DQSizeText::stringWithSize(size));
}

// The order of the rows matters: the n-th call at the server is compared with the n-th row. The
// row with size 0 shows that a size of zero keeps the text with a size and does not switch to the
// "nothing found" one.
TEST_F(DQNotificationControllerTest, eachFinishedTaskPostsItsNotificationWithButtonsAndSound)
{
    struct Case
    {
        std::function<void(DQNotificationController &)> post;
        QString title;
        QString body;
    };
    const Case cases[] = {
        {[](DQNotificationController &c) { c.postScanCompleteNotificationWithSize(1500000000); },
         localized("NotificationTitle_ScanComplete"), sizeBody("NotificationInformative_ScanComplete", 1500000000)},
        {[](DQNotificationController &c) { c.postScanCompleteNotificationWithSize(0); },
         localized("NotificationTitle_ScanComplete"), sizeBody("NotificationInformative_ScanComplete", 0)},
        {[](DQNotificationController &c) { c.postScanCompleteNotificationAndNothingFound(); },
         localized("NotificationTitle_ScanComplete"), localized("NotificationInformative_NothingFound")},
        {[](DQNotificationController &c) { c.postCleanCompleteNotificationWithSize(2500000); },
         localized("NotificationTitle_CleanComplete"), sizeBody("NotificationInformative_CleanComplete", 2500000)},
        {[](DQNotificationController &c) { c.postAutoSelectCompleteNotificationWithSize(730000); },
         localized("NotificationTitle_AutoSelectComplete"),
         sizeBody("NotificationInformative_AutoSelectComplete", 730000)},
    };
    for (const Case &c : cases)
        c.post(*controller);

    // The posts return before the service has seen them, so the test waits until as many calls
    // have arrived as there are rows.
    ASSERT_TRUE(dqtest::spinUntil([&] { return size_t(server->notifications().size()) == std::size(cases); }));
    const auto calls = server->notifications();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &call = calls.at(qsizetype(i));
        EXPECT_EQ(call.applicationName, QStringLiteral("Dupliqa"));
        EXPECT_EQ(call.summary, cases[i].title) << i;
        EXPECT_EQ(call.body, cases[i].body) << i;
        // Actions are a flat list in which each key is followed by its label: "default" with the
        // text for showing, "cancel" with the text for cancelling. The keys come back later when a
        // button is clicked.
        EXPECT_EQ(call.actions,
                  (QStringList{QStringLiteral("default"), localized("NotificationButton_Show", "Buttons"),
                               QStringLiteral("cancel"), localized("NotificationButton_Cancel", "Buttons")}));
        // The hint must name a file that exists, because the service, a separate process on a real
        // desktop, opens it by its path.
        const QFileInfo sound(call.hints.value(QStringLiteral("sound-file")).toString());
        EXPECT_TRUE(sound.isFile()) << sound.filePath().toStdString();
        EXPECT_EQ(sound.fileName(), QStringLiteral("CompletionSound.wav"));
    }
    // The service plays the sound with the notification; we do not play it a second time.
    dqtest::spinFor(50ms);
    EXPECT_TRUE(soundsPlayed.isEmpty());
}

// A user who is looking at the application needs neither a notification nor a sound, so the
// fallback must stay silent as well.
TEST_F(DQNotificationControllerTest, nothingIsPostedOrPlayedWhileTheApplicationIsActive)
{
    active = true;
    controller->postScanCompleteNotificationWithSize(10);
    controller->postScanCompleteNotificationAndNothingFound();
    controller->postCleanCompleteNotificationWithSize(10);
    controller->postAutoSelectCompleteNotificationWithSize(10);
    // Something that does not happen can't be waited for, so the event loop gets time in which a
    // wrong post would arrive.
    dqtest::spinFor(100ms);
    EXPECT_TRUE(server->notifications().isEmpty());
    EXPECT_TRUE(soundsPlayed.isEmpty());
}

TEST_F(DQNotificationControllerTest, postingFromAWorkerHopsToTheMainThread)
{
    std::thread worker([this] { controller->postAutoSelectCompleteNotificationWithSize(4096); });
    // The main thread stands still in join(), so posting must return without waiting for it; a
    // blocking hop would hang here. The work itself runs once spinUntil() turns the event loop.
    worker.join();
    ASSERT_TRUE(dqtest::spinUntil([&] { return server->notifications().size() == 1; }));
    EXPECT_EQ(activeAskedOn, QThread::currentThread());
}

// The four situations run one after another in one test, and the expected count of sounds rises by
// one each time, so a missing or doubled sound shows up at its own step.
TEST_F(DQNotificationControllerTest, withoutAWorkingServiceTheCompletionSoundPlaysInstead)
{
    // A bus nobody listens on, a bus without the service, a service that refuses, no client at all.
    auto unreachable = std::make_unique<DQDesktopNotifications>(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/dupliqa-controller-bus"), QStringLiteral("controller-bogus")));
    {
        // The inner scope ends the controller before the client it points to is reset below.
        auto noBus = makeController(unreachable.get());
        noBus->postCleanCompleteNotificationWithSize(1);
        EXPECT_FALSE(noBus->notificationsAvailable());
        ASSERT_TRUE(dqtest::spinUntil([&] { return soundsPlayed.size() == 1; }));
    }
    unreachable.reset();
    // Qt keeps a connection under its name until it is told to drop it, and the client that used
    // it has to be gone first.
    QDBusConnection::disconnectFromBus(QStringLiteral("controller-bogus"));

    {
        auto noClient = makeController(nullptr);
        noClient->postScanCompleteNotificationAndNothingFound();
        ASSERT_TRUE(dqtest::spinUntil([&] { return soundsPlayed.size() == 2; }));
    }

    // The service is present but answers with an error, so the fallback can start only after the
    // reply. This step has to come before the server is destroyed.
    server->setRefusing(true);
    controller->postScanCompleteNotificationWithSize(1);
    ASSERT_TRUE(dqtest::spinUntil([&] { return soundsPlayed.size() == 3; }));

    // The bus keeps running without the service, and the existing controller has to notice that it
    // has gone.
    server.reset();
    EXPECT_FALSE(controller->notificationsAvailable());
    controller->postScanCompleteNotificationWithSize(1);
    ASSERT_TRUE(dqtest::spinUntil([&] { return soundsPlayed.size() == 4; }));
    // One clean and three scan messages all lead to the same sound; the fallback does not
    // distinguish between tasks.
    EXPECT_EQ(soundsPlayed, QStringList(4, DQSoundsController::CleanDidFinish));
}

TEST_F(DQNotificationControllerTest, clickingOurNotificationActivatesTheApplicationAndCancelClosesIt)
{
    EXPECT_TRUE(controller->notificationsAvailable());
    controller->postCleanCompleteNotificationWithSize(1);
    // The service has answered with the id before it signals anything about it.
    ASSERT_TRUE(dqtest::spinUntil([&] { return server->notifications().size() == 1; }));
    server->emitActionInvoked(999, QStringLiteral("default")); // another program's notification
    // 41 is the id the fake server gave to this notification. The signal with 999 was sent before
    // it, so if foreign ids were accepted, the count would reach 2 and fail at the latest in the
    // last check.
    server->emitActionInvoked(41, QStringLiteral("default"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return activations == 1; }));

    // Cancelling asks the service to close the notification with the same id and must not bring
    // the application forward, so `activations` stays at 1.
    server->emitActionInvoked(41, QStringLiteral("cancel"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return server->closeCalls().size() == 1; }));
    EXPECT_EQ(server->closeCalls().first(), 41u);
    dqtest::spinFor(50ms);
    EXPECT_EQ(activations, 1);
}

TEST(DQNotificationControllerShared, isTheEnginesNotificationPoster)
{
    // The cast turns the controller's address into that of its base class, so that two pointers of
    // the same type are compared.
    EXPECT_EQ(DQNotificationPoster::poster(),
              static_cast<DQNotificationPoster *>(&DQNotificationController::sharedInstance()));
}

} // namespace
