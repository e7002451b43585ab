/*
 * Exercises a notification center: filters by name and sender, delivery order and thread, changes
 * to the observer list during a delivery, contexts that end observations, and use from many
 * threads. The fixture's observers append labels to one log, and heard() returns and empties it,
 * so each check covers just the posts since the one before. The log has no lock, so fixture tests
 * let one thread post at a time and join a worker before reading.
 */
#include "platform/DQNotificationCenter.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString scanFinished = QStringLiteral("DQScanFinishedNotification");

// Observers that write their label into a log, so a test reads who heard what, in which order.
class DQNotificationCenterTest : public ::testing::Test
{
protected:
    // The defaults stand for no filter: an empty name hears every name and a null sender hears
    // every sender. A context ties the observation to the life of that object.
    DQNotificationCenter::ObserverId observe(const QString &label, const QString &name = {},
                                             const void *sender = nullptr, QObject *context = nullptr)
    {
        return center.addObserver(name, sender, context, [this, label](const DQNotification &) { log << label; });
    }

    QString heard()
    {
        const QString text = log.join(QLatin1Char(' '));
        log.clear();
        return text;
    }

    DQNotificationCenter center;
    QStringList log;
};

} // namespace

TEST_F(DQNotificationCenterTest, filtersByExactNameAndBySender)
{
    // Senders count by address alone; the values behind the pointers are not read.
    const int first = 1;
    const int second = 2;
    observe(QStringLiteral("name"), scanFinished);
    observe(QStringLiteral("name+first"), scanFinished, &first);
    observe(QStringLiteral("second"), {}, &second);
    observe(QStringLiteral("all"));
    // This one must stay silent in all cases below, since names match with their case.
    observe(QStringLiteral("lowercase"), scanFinished.toLower());

    struct Case
    {
        QString name;
        const void *sender;
        QString expected;
    };
    // In the second case "name" passes on the name, "name+first" fails on the sender, "second"
    // passes on the sender whatever the name, and "all" has no filter, which gives "name second
    // all".
    const Case cases[] = {
        {scanFinished, &first, QStringLiteral("name name+first all")},
        {scanFinished, &second, QStringLiteral("name second all")},
        {scanFinished, nullptr, QStringLiteral("name all")},
        {scanFinished.toUpper(), &first, QStringLiteral("all")},
        {QStringLiteral("Other"), &second, QStringLiteral("second all")},
    };
    for (const Case &c : cases) {
        center.post(c.name, c.sender);
        EXPECT_EQ(heard(), c.expected) << qPrintable(c.name);
    }
}

TEST_F(DQNotificationCenterTest, deliversInRegistrationOrderOnThePostingThreadWithObjectAndUserInfo)
{
    std::vector<std::thread::id> threads;
    // Copies are kept so that name, sender, object and user info can be checked after the post has
    // returned.
    std::vector<DQNotification> received;
    for (int i = 0; i < 3; ++i) {
        center.addObserver(scanFinished, nullptr, nullptr, [&, i](const DQNotification &n) {
            log << QString::number(i);
            threads.push_back(std::this_thread::get_id());
            received.push_back(n);
        });
    }
    const int sender = 0;
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        center.post(scanFinished, &sender, QVariant(quint64(4096)), {{QStringLiteral("count"), 3}});
    });
    // The observers wrote to the log and both vectors on the worker. Joining it first makes those
    // writes visible here without a lock.
    worker.join();

    EXPECT_EQ(heard(), QStringLiteral("0 1 2"));
    ASSERT_EQ(received.size(), 3u);
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(threads[i], poster);
        EXPECT_EQ(received[i].name, scanFinished);
        EXPECT_EQ(received[i].sender, &sender);
        EXPECT_EQ(received[i].object.toULongLong(), 4096u);
        EXPECT_EQ(received[i].userInfo.value(QStringLiteral("count")).toInt(), 3);
    }
}

TEST_F(DQNotificationCenterTest, observersMayRemoveThemselvesOrOthersAndAddObserversDuringDelivery)
{
    // Both ids are declared before the lambdas that capture them by reference, because an id is
    // known only after addObserver has returned.
    DQNotificationCenter::ObserverId selfRemoving = 0;
    DQNotificationCenter::ObserverId removedByOther = 0;
    selfRemoving = center.addObserver(scanFinished, nullptr, nullptr, [&](const DQNotification &) {
        log << QStringLiteral("A");
        center.removeObserver(selfRemoving);
        observe(QStringLiteral("D"), scanFinished); // heard from the next notification on
    });
    center.addObserver(scanFinished, nullptr, nullptr, [&](const DQNotification &) {
        log << QStringLiteral("B");
        center.removeObserver(removedByOther);
    });
    // C is registered after B, so B removes it before its turn comes and the first post gives "A
    // B". By the second post A and C are gone and D, added during the first, is heard after B.
    removedByOther = observe(QStringLiteral("C"), scanFinished);

    center.post(scanFinished);
    EXPECT_EQ(heard(), QStringLiteral("A B"));
    center.post(scanFinished);
    EXPECT_EQ(heard(), QStringLiteral("B D"));
}

TEST_F(DQNotificationCenterTest, observersOfADestroyedContextAreNeverCalled)
{
    auto window = std::make_unique<QObject>();
    auto panel = std::make_unique<QObject>();
    observe(QStringLiteral("window"), scanFinished, nullptr, window.get());
    observe(QStringLiteral("panel"), scanFinished, nullptr, panel.get());
    // This observer shares the panel's context but has no name filter, so removal by context must
    // find it as well as the named one.
    observe(QStringLiteral("panel2"), {}, nullptr, panel.get());
    observe(QStringLiteral("free"), scanFinished);

    center.post(scanFinished);
    EXPECT_EQ(heard(), QStringLiteral("window panel panel2 free"));

    window.reset();
    center.post(scanFinished);
    EXPECT_EQ(heard(), QStringLiteral("panel panel2 free"));

    // The panel is still alive here, so the silence that follows comes from the removal and not
    // from its destruction.
    center.removeObservers(panel.get());
    center.post(scanFinished);
    EXPECT_EQ(heard(), QStringLiteral("free"));
}

TEST_F(DQNotificationCenterTest, aContextDestroyedByAnEarlierObserverSilencesItsObserverInTheSameDelivery)
{
    auto panel = std::make_unique<QObject>();
    center.addObserver(scanFinished, nullptr, nullptr, [&](const DQNotification &) {
        log << QStringLiteral("closer");
        panel.reset();
    });
    // Registered after the closer, so its turn comes when the panel is already destroyed. A
    // delivery that checked contexts only at its start would still call it.
    observe(QStringLiteral("panel"), scanFinished, nullptr, panel.get());

    center.post(scanFinished);
    EXPECT_EQ(heard(), QStringLiteral("closer"));
}

TEST(DQNotificationCenter, registersAndPostsFromManyThreadsAtOnce)
{
    DQNotificationCenter center;
    std::atomic<int> heardByAll{0};
    center.addObserver({}, nullptr, nullptr, [&heardByAll](const DQNotification &) { ++heardByAll; });

    constexpr int threadCount = 8;
    constexpr int posts = 200;
    // Plain ints are enough: each thread posts its own name and delivery runs on the posting
    // thread, so one thread touches one element. The shared total is raised by all threads and has
    // to be atomic.
    std::vector<int> heardOwn(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            const QString name = QStringLiteral("Thread%1").arg(t);
            const auto id =
                center.addObserver(name, nullptr, nullptr, [&heardOwn, t](const DQNotification &) { ++heardOwn[t]; });
            for (int n = 0; n < posts; ++n)
                center.post(name);
            center.removeObserver(id);
            center.post(name); // after removal: only the catch-all hears it
        });
    }
    for (std::thread &t : threads)
        t.join();

    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(heardOwn[t], posts) << "thread " << t;
    // The catch-all also hears the post each thread makes after its removal: 8 * (200 + 1) = 1608.
    EXPECT_EQ(heardByAll.load(), threadCount * (posts + 1));
}
