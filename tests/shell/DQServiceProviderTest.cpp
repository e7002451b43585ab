/*
 * Exercises the hand-over of folders from a second start of the program to the copy already
 * running, over a private D-Bus bus. Two connections stand for the two starts: the provider under
 * test registers on the first, and requests go out through the second. Accepted folders reach the
 * fixture's callback only after a delay, so the tests spin the event loop until they arrive.
 * Refusals are not reported to the sender and are read from the captured log.
 */
#include "shell/DQServiceProvider.h"

#include "DQHandOverTestSupport.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQTestNotificationBus.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;
using HandOverResult = DQServiceProvider::HandOverResult;

using dqtest::HandOver;
using dqtest::handOverFromAnotherStart;

class DQServiceProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, which then finds no
        // provider; reset() on an empty pointer does nothing.
        ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
        DQLog::setSinkForTesting([this](const QString &line) { logged.append(line); });
        first = bus.connect(QStringLiteral("first-start"));
        second = bus.connect(QStringLiteral("second-start"));
        provider = std::make_unique<DQServiceProvider>([this](const QStringList &folders) { intakes.append(folders); });
        ASSERT_TRUE(provider->registerOn(first));
    }

    void TearDown() override
    {
        // The provider goes while its connection and the log sink are still there. The sink is
        // taken off next because it writes into the fixture, which is about to be destroyed.
        provider.reset();
        DQLog::setSinkForTesting(nullptr);
    }

    dqtest::PrivateBus bus;
    // QDBusConnection has no default constructor, so both start under an empty name and are
    // replaced in SetUp.
    QDBusConnection first{QString()};
    QDBusConnection second{QString()};
    std::unique_ptr<DQServiceProvider> provider;
    // One entry for each call of the callback, which tells one request with two folders from two
    // requests with one.
    QList<QStringList> intakes;
    QStringList logged;
    dqtest::TempTree tree;
};

TEST_F(DQServiceProviderTest, aSecondStartHandsItsFoldersToTheFirstWhichTakesOnlyRealFolders)
{
    const QString photos = tree.mkdir(QStringLiteral("Photos"));
    const QString music = tree.mkdir(QStringLiteral("Music with spaces"));
    const QString file = tree.write(QStringLiteral("notes.txt"), "text");
    const QString link = tree.filePath(QStringLiteral("link-to-photos"));
    ASSERT_TRUE(QFile::link(photos, link));

    struct Refused
    {
        QString path;
        const char *reason;
    };
    // The link and the two dotted absolute paths all lead to the real Photos folder, yet are
    // refused for how they are written or reached. "./Photos" is reported as relative, so that
    // check comes before the one for dot components. A file URL is taken as plain text, which does
    // not begin with a slash.
    const Refused refused[] = {
        {QStringLiteral("Photos"), "not an absolute path"},
        {QStringLiteral("./Photos"), "not an absolute path"},
        {QStringLiteral("file://") + photos, "not an absolute path"},
        {photos + QStringLiteral("/../Photos"), "a \".\" or \"..\" component"},
        {tree.path() + QStringLiteral("/./Photos"), "a \".\" or \"..\" component"},
        {tree.filePath(QStringLiteral("missing")), "does not exist"},
        {link, "a symbolic link"},
        {file, "not a folder"},
    };
    // Good paths stand at both ends with the refused ones between them, so a bad path must not
    // stop those after it from being taken.
    QStringList paths{photos};
    for (const Refused &r : refused)
        paths.append(r.path);
    // The slash at the end must be gone on arrival, as the expected list has the name without it.
    paths.append(music + QStringLiteral("/"));

    ASSERT_TRUE(DQServiceProvider::isRunningInstanceOn(second));
    const HandOver outcome = handOverFromAnotherStart(second, paths);
    // HandedOver says only that the running copy took the request. The message stays empty
    // although eight of the ten paths are refused.
    EXPECT_EQ(outcome.result, HandOverResult::HandedOver);
    EXPECT_TRUE(outcome.message.isEmpty());

    ASSERT_TRUE(dqtest::spinUntil([&] { return !intakes.isEmpty(); }, 10s));
    EXPECT_EQ(intakes, QList<QStringList>{QStringList({photos, music})});
    for (const Refused &r : refused) {
        EXPECT_TRUE(logged.contains(
            QStringLiteral("Refused folder from outside: %1 (%2)").arg(r.path, QString::fromLatin1(r.reason))))
            << r.path.toStdString();
    }
    EXPECT_TRUE(logged.contains(QStringLiteral("Folders to scan: %1, %2").arg(photos, music)));
}

TEST_F(DQServiceProviderTest, aFolderWhoseNameIsNotUtf8ArrivesAsItsOwnBytes)
{
    // The U+FFFD spelling is a file: taken for it, the folder would be refused.
    tree.write(QStringLiteral("Fotos \uFFFD"), "x");
    // The byte E9 on its own is not valid UTF-8, so plain decoding would turn it into U+FFFD and
    // lose it. The string has to carry the byte in a form that DQPath::toNative can turn back,
    // which is checked below.
    const QString folder = dqtest::mkdirNative(tree, "Fotos \xE9");

    EXPECT_EQ(handOverFromAnotherStart(second, {folder}).result, HandOverResult::HandedOver);
    ASSERT_TRUE(dqtest::spinUntil([&] { return !intakes.isEmpty(); }, 10s));
    EXPECT_EQ(intakes, QList<QStringList>{QStringList{folder}});
    EXPECT_EQ(DQPath::toNative(intakes.first().first()), dqtest::nativePath(tree, "Fotos \xE9"));
    EXPECT_TRUE(logged.contains(QStringLiteral("Folders to scan: ") + DQPath::displayForm(folder)));
}

TEST_F(DQServiceProviderTest, aRequestWithoutAnyFolderIsAnsweredAndNothingReachesTheDropZone)
{
    // Nothing at all: the service's own error comes back.
    HandOver outcome = handOverFromAnotherStart(second, {});
    // The error travels in the message and not in the result: a running copy did answer, so even
    // an empty request counts as handed over.
    EXPECT_EQ(outcome.result, HandOverResult::HandedOver);
    EXPECT_EQ(outcome.message, DQServiceProvider::NoFolderPathError);

    // Only refused paths: taken, and only logged.
    outcome = handOverFromAnotherStart(second, {QStringLiteral("relative/path"), tree.filePath(QStringLiteral("x"))});
    EXPECT_EQ(outcome.result, HandOverResult::HandedOver);
    // Twice the intake delay, so a folder taken by mistake would have reached the callback by now.
    dqtest::spinFor(DQServiceProvider::IntakeDelayMilliseconds * 2ms);
    EXPECT_TRUE(intakes.isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("Nothing to scan with Dupliqa")));
}

TEST_F(DQServiceProviderTest, aNewProviderOfTheSameProcessTakesOverWhileAnotherProcessCannot)
{
    QList<QStringList> newIntakes;
    auto replacement =
        std::make_unique<DQServiceProvider>([&](const QStringList &folders) { newIntakes.append(folders); });
    // A bus name belongs to a connection, so a second provider on the same connection can take
    // over, while one on another connection is turned away.
    ASSERT_TRUE(replacement->registerOn(first));
    // The old provider goes after the new one took over; the new one keeps serving.
    provider.reset();

    auto intruder = std::make_unique<DQServiceProvider>([](const QStringList &) {});
    EXPECT_FALSE(intruder->registerOn(second));
    // A provider that failed to register must not, when destroyed, take the service down with it;
    // the hand-over below would then fail.
    intruder.reset();

    const QString folder = tree.mkdir(QStringLiteral("Documents"));
    EXPECT_EQ(handOverFromAnotherStart(second, {folder}).result, HandOverResult::HandedOver);
    ASSERT_TRUE(dqtest::spinUntil([&] { return !newIntakes.isEmpty(); }, 10s));
    EXPECT_EQ(newIntakes, QList<QStringList>{QStringList{folder}});
    EXPECT_TRUE(intakes.isEmpty());
}

TEST_F(DQServiceProviderTest, withoutARunningCopyAStartGoesOnByItself)
{
    provider.reset();
    // The name is given up explicitly, so the test does not depend on the provider's destructor to
    // do it.
    first.unregisterService(DQServiceProvider::ServiceName);
    EXPECT_FALSE(DQServiceProvider::isRunningInstanceOn(second));
    EXPECT_EQ(DQServiceProvider::handOverToRunningInstance(second, {tree.path()}), HandOverResult::NoRunningInstance);
    // No bus at all.
    const QDBusConnection none(QStringLiteral("no-such-connection"));
    // A connection under an unknown name is simply not connected. Both the hand-over and the
    // registration must report that as an ordinary outcome.
    EXPECT_EQ(DQServiceProvider::handOverToRunningInstance(none, {tree.path()}), HandOverResult::NoRunningInstance);
    DQServiceProvider lonely([](const QStringList &) {});
    EXPECT_FALSE(lonely.registerOn(none));
}

} // namespace
