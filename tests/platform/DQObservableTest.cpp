/*
 * Tests observable objects that announce a change before and after it is stored, either on the
 * calling thread or by hopping to the main thread. Node makes the changes, the fixture's record()
 * turns each notice into a Notice value, and runWorker() makes changes from another thread while
 * the main thread either serves events or stays deaf. That contrast shows when a changer waits for
 * the main thread and when it must not. The quitting state is shared by the whole process, so the
 * fixture resets it around each test.
 */
#include "platform/DQObservable.h"

#include "platform/DQMainThread.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A model object the way the file tree announces its size: will-change, store under the lock,
// did-change, with the notices on the main thread.
class Node : public DQObservable
{
public:
    quint64 size() const
    {
        // Observers call size() from inside a notice, possibly on another thread than the one that
        // stores, so reading takes the lock too.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_size;
    }
    // whileStoring runs between the two notices, under the lock.
    void setSize(quint64 size, const std::function<void()> &whileStoring = {})
    {
        // Sent before the lock is taken. An observer on the main thread may call size(), and if
        // the worker held the mutex while waiting for that notice, neither thread could go on.
        willChangeValueForKeyOnMainThread(sizeKey());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_size = size;
            if (whileStoring)
                whileStoring();
        }
        // The lock is released by now, for the same reason as above, and an observer reading
        // size() sees the new value.
        didChangeValueForKeyOnMainThread(sizeKey());
    }
    static QString sizeKey() { return QStringLiteral("size"); }

private:
    mutable std::mutex m_mutex;
    quint64 m_size = 0;
};

// One notice as its observer saw it. The size read at that moment tells whether the notice came
// before or after the store.
struct Notice
{
    DQChangePhase phase;
    QString key;
    bool onMainThread;
    quint64 sizeSeen;

    // Lets whole vectors be compared, so one check covers the number, order and content of the
    // notices.
    bool operator==(const Notice &) const = default;
};

class DQObservableTest : public ::testing::Test
{
protected:
    void SetUp() override { DQMainThread::resetQuittingForTesting(); }
    void TearDown() override { DQMainThread::resetQuittingForTesting(); }

    // Records every notice of the key into `notices` (guarded: a worker may deliver).
    DQObservable::ObservationId record(const std::shared_ptr<Node> &node, const QString &key,
                                       QObject *context = nullptr)
    {
        // The node keeps the callback, so a shared pointer captured in it would keep the node
        // alive through itself.
        std::weak_ptr<Node> weak = node;
        return node->addObserver(key, context, [this, weak](DQChangePhase phase, const QString &changed) {
            const auto strong = weak.lock();
            // The size is read before the notices mutex is taken. A test also counts notices from
            // whileStoring, which locks the node first and the notices second; holding them here
            // in the opposite order could deadlock.
            const Notice notice{phase, changed, DQMainThread::isMainThread(), strong ? strong->size() : 0};
            std::lock_guard<std::mutex> lock(m_noticesMutex); // never held with the node's lock
            m_notices.push_back(notice);
        });
    }

    std::vector<Notice> takeNotices()
    {
        std::lock_guard<std::mutex> lock(m_noticesMutex);
        // Leaves the list empty, so the next call returns only notices recorded after this one.
        return std::exchange(m_notices, {});
    }
    size_t noticeCount()
    {
        std::lock_guard<std::mutex> lock(m_noticesMutex);
        return m_notices.size();
    }

    // Runs fn on a worker while the main thread serves its event loop (`serve`) or only waits,
    // the way a busy main thread behaves. Answers whether the worker finished in time; a stuck one
    // is released by quitting and serving, so a fault fails the test instead of hanging it.
    static bool runWorker(const std::function<void()> &fn, bool serve)
    {
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            fn();
            finished = true;
        });
        const auto hasFinished = [&finished] { return finished.load(); };
        QDeadlineTimer deadline(5s);
        // Sleeping here processes no events, so a worker that hops to the main thread stays
        // blocked until the five seconds run out and the call answers false.
        while (!serve && !finished && !deadline.hasExpired())
            QThread::usleep(200);
        const bool done = serve ? dqtest::spinUntil(hasFinished) : finished.load();
        if (!done) {
            DQMainThread::beginQuitting();
            dqtest::spinUntil(hasFinished);
        }
        // The worker refers to the local flag and to fn, so it has to end before this function
        // returns. Destroying a thread that is still joinable would also terminate the program.
        worker.join();
        return done;
    }

private:
    std::mutex m_noticesMutex;
    std::vector<Notice> m_notices;
};

} // namespace

TEST_F(DQObservableTest, noticesReachObserversOfTheKeyOnTheCallingThread)
{
    auto node = std::make_shared<Node>();
    record(node, Node::sizeKey());
    record(node, QStringLiteral("wasRemoved"));

    std::thread worker([&] {
        node->willChangeValueForKey(Node::sizeKey());
        node->didChangeValueForKey(Node::sizeKey());
    });
    worker.join();
    node->willChangeValueForKey(QStringLiteral("wasRemoved"));
    node->willChangeValueForKey(QStringLiteral("needToRemove")); // nobody observes it

    // The plain calls do not hop, so the worker's two notices are recorded off the main thread and
    // the one made by the test itself is on it. Nothing was stored, so each size is 0.
    const std::vector<Notice> expected = {
        {DQChangePhase::WillChange, Node::sizeKey(), false, 0},
        {DQChangePhase::DidChange, Node::sizeKey(), false, 0},
        {DQChangePhase::WillChange, QStringLiteral("wasRemoved"), true, 0},
    };
    EXPECT_EQ(takeNotices(), expected);
}

TEST_F(DQObservableTest, objectsWithoutObserversOfTheKeyNeverWaitForTheMainThread)
{
    auto unobserved = std::make_shared<Node>();
    auto observedElsewhere = std::make_shared<Node>();
    record(observedElsewhere, QStringLiteral("wasRemoved"));
    auto observerGone = std::make_shared<Node>();
    {
        // Destroyed at the end of this block, which ends the observation without a call to
        // removeObserver.
        QObject closedView;
        record(observerGone, Node::sizeKey(), &closedView);
    }
    EXPECT_FALSE(unobserved->hasObservers());
    // hasObservers() counts observers of any key, so it cannot decide alone whether a change of
    // the size has to hop. This node is observed, yet not for that key.
    EXPECT_TRUE(observedElsewhere->hasObservers());

    // The main thread serves nothing meanwhile: a single hop would never finish.
    ASSERT_TRUE(runWorker(
        [&] {
            // Three nodes with two notices per change make 60000 notices, and a single one that
            // waited for the main thread would stop the worker.
            for (quint64 i = 1; i <= 10000; ++i) {
                unobserved->setSize(i);
                observedElsewhere->setSize(i);
                observerGone->setSize(i);
            }
        },
        false));
    EXPECT_EQ(unobserved->size(), 10000u);
    EXPECT_EQ(observedElsewhere->size(), 10000u);
    EXPECT_EQ(observerGone->size(), 10000u);
    EXPECT_FALSE(observerGone->hasObservers());
    // Serves events for a moment, so that a notice queued without waiting would arrive and be
    // counted.
    dqtest::spinFor(20ms);
    EXPECT_EQ(noticeCount(), 0u);
}

TEST_F(DQObservableTest, observedNoticesArriveOnTheMainThreadInOrderWhileTheChangerWaits)
{
    // From a worker the notices hop and the worker waits for each; on the main thread they are
    // delivered at once. Either way the changer sees each notice delivered before it goes on.
    for (const bool fromWorker : {true, false}) {
        auto node = std::make_shared<Node>();
        record(node, Node::sizeKey());
        const quint64 newSize = fromWorker ? 42 : 7;
        size_t afterWill = 0;
        size_t afterDid = 0;
        const auto change = [&] {
            // Runs under the node's lock between the two notices. A count of 1 proves the first
            // was delivered before the store, and a count of 2 after setSize() proves the second
            // was delivered before it returned.
            node->setSize(newSize, [&] { afterWill = noticeCount(); });
            afterDid = noticeCount();
        };
        if (fromWorker)
            ASSERT_TRUE(runWorker(change, true));
        else
            change();

        EXPECT_EQ(afterWill, 1u) << "from worker " << fromWorker;
        EXPECT_EQ(afterDid, 2u) << "from worker " << fromWorker;
        const std::vector<Notice> expected = {
            {DQChangePhase::WillChange, Node::sizeKey(), true, 0},
            {DQChangePhase::DidChange, Node::sizeKey(), true, newSize},
        };
        EXPECT_EQ(takeNotices(), expected) << "from worker " << fromWorker;
    }
}

TEST_F(DQObservableTest, afterQuittingBeganAWorkersNoticesAreDroppedInsteadOfWaiting)
{
    auto node = std::make_shared<Node>();
    record(node, Node::sizeKey());
    // Has to come before the worker starts. The main thread serves nothing in this test, so
    // setSize() can return only if its notices are dropped.
    DQMainThread::beginQuitting();

    ASSERT_TRUE(runWorker([&] { node->setSize(5); }, false));
    // Only the notices are dropped; the value itself is still stored.
    EXPECT_EQ(node->size(), 5u);
    dqtest::spinFor(20ms);
    EXPECT_EQ(noticeCount(), 0u);
}

TEST_F(DQObservableTest, anObserverMayAddAndRemoveObservationsDuringANotice)
{
    auto node = std::make_shared<Node>();
    QStringList heard;
    DQObservable::ObservationId first = 0;
    DQObservable::ObservationId removedByFirst = 0;
    first = node->addObserver(Node::sizeKey(), nullptr, [&](DQChangePhase, const QString &) {
        heard << QStringLiteral("first");
        node->removeObserver(first);
        node->removeObserver(removedByFirst);
        // An observer added during a notice is not called for that same notice: the first gives
        // "first" alone and the next gives "added" alone. Just one is added, as the observer that
        // adds it has removed itself.
        node->addObserver(Node::sizeKey(), nullptr,
                          [&](DQChangePhase, const QString &) { heard << QStringLiteral("added"); });
    });
    removedByFirst = node->addObserver(Node::sizeKey(), nullptr,
                                       [&](DQChangePhase, const QString &) { heard << QStringLiteral("removed"); });

    node->willChangeValueForKey(Node::sizeKey());
    EXPECT_EQ(heard, QStringList{QStringLiteral("first")});
    heard.clear();
    node->didChangeValueForKey(Node::sizeKey());
    EXPECT_EQ(heard, QStringList{QStringLiteral("added")});
}

TEST_F(DQObservableTest, anObservationEndsWithItsContextOrItsRemoval)
{
    auto node = std::make_shared<Node>();
    auto view = std::make_unique<QObject>();
    record(node, Node::sizeKey(), view.get());
    const auto kept = record(node, QStringLiteral("wasRemoved"));
    ASSERT_TRUE(node->hasObservers());

    // Ends the observation of the size, while the one of "wasRemoved" has no context and goes on.
    // That is why hasObservers() still answers true after the change.
    view.reset();
    node->setSize(1);
    EXPECT_EQ(noticeCount(), 0u);
    EXPECT_TRUE(node->hasObservers());

    node->removeObserver(kept);
    EXPECT_FALSE(node->hasObservers());
    node->willChangeValueForKey(QStringLiteral("wasRemoved"));
    EXPECT_EQ(noticeCount(), 0u);
}

TEST_F(DQObservableTest, observersRegisteredFromManyThreadsAtOnceAllHear)
{
    auto node = std::make_shared<Node>();
    std::atomic<int> heard{0};
    constexpr int threadCount = 8;
    constexpr int perThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                node->addObserver(Node::sizeKey(), nullptr, [&heard](DQChangePhase, const QString &) { ++heard; });
        });
    }
    for (std::thread &t : threads)
        t.join();

    node->willChangeValueForKey(Node::sizeKey());
    // 8 threads with 50 registrations each give 400 calls for one notice, so a registration lost
    // in a race would show as a lower count.
    EXPECT_EQ(heard.load(), threadCount * perThread);
}

TEST_F(DQObservableTest, aCopyOfAnObservedObjectStartsWithoutObservers)
{
    // Has no copy operations of its own, so copying a Group uses whatever the base class does with
    // its observers.
    struct Group : DQObservable
    {
        quint64 totalSize = 0;
    };
    Group original;
    original.totalSize = 10;
    original.addObserver(QStringLiteral("totalSize"), nullptr, [](DQChangePhase, const QString &) {});

    Group copy = original;
    EXPECT_EQ(copy.totalSize, 10u);
    EXPECT_FALSE(copy.hasObservers());

    Group other;
    other.addObserver(QStringLiteral("totalSize"), nullptr, [](DQChangePhase, const QString &) {});
    copy = Group();
    // The source has no observers and the target has one. Had the assignment taken over the
    // source's list, the target would have lost its own.
    other = copy;
    EXPECT_TRUE(other.hasObservers()); // assignment takes values, not observers
    EXPECT_TRUE(original.hasObservers());
}
