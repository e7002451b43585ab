#include "platform/DQSerialQueue.h"

#include "platform/DQBackground.h"

#include <QThread>

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

QByteArray currentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return QByteArray(name);
}

// Holds a queue's first task until the test has queued the rest behind it.
class Gate
{
public:
    void open() { m_promise.set_value(); }
    void wait() const { m_future.wait(); }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_future = m_promise.get_future().share();
};

} // namespace

TEST(DQSerialQueue, tasksRunOneAtATimeInQueueOrderOnTheQueuesOwnThread)
{
    DQSerialQueue queue(QStringLiteral("dq.test.order"));
    DQSerialQueue other(QStringLiteral("dq.test.other"));
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> alwaysCurrent{true};
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            if (!queue.isCurrent() || other.isCurrent())
                alwaysCurrent = false;
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            if (i % 50 == 0)
                std::this_thread::yield();
            inside.fetch_sub(1);
        });
    }
    ASSERT_TRUE(queue.waitForIdle(5000));

    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(alwaysCurrent);
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(order[i], i);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(DQSerialQueue, tasksFromSeveralThreadsKeepEachSendersOrder)
{
    DQSerialQueue queue(QStringLiteral("dq.test.senders"));
    constexpr int senders = 4;
    constexpr int perSender = 200;
    std::vector<std::pair<int, int>> runs; // (sender, sequence), touched by the queue only
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&queue, &runs, s] {
            for (int n = 0; n < perSender; ++n)
                queue.async([&runs, s, n] { runs.emplace_back(s, n); });
        });
    }
    for (std::thread &t : threads)
        t.join();
    ASSERT_TRUE(queue.waitForIdle(5000));

    ASSERT_EQ(runs.size(), size_t(senders * perSender));
    std::vector<int> next(senders, 0);
    for (const auto &[sender, sequence] : runs)
        ASSERT_EQ(sequence, next[sender]++) << "sender " << sender;
}

TEST(DQSerialQueue, destroyingTheQueueRunsEveryQueuedTaskAndWhatTheyQueue)
{
    std::atomic<int> ran{0};
    Gate gate;
    std::thread opener;
    {
        DQSerialQueue queue(QStringLiteral("dq.test.drain"));
        queue.async([&] {
            gate.wait();
            ++ran;
            // Queued while the destructor is already waiting.
            for (int i = 0; i < 3; ++i)
                queue.async([&ran] { ++ran; });
        });
        for (int i = 0; i < 50; ++i)
            queue.async([&ran] { ++ran; });
        // Opened a little later, most likely once the destructor below is waiting.
        opener = std::thread([&gate] {
            std::this_thread::sleep_for(20ms);
            gate.open();
        });
    }
    opener.join();
    EXPECT_EQ(ran.load(), 1 + 50 + 3);
}

TEST(DQSerialQueue, waitForIdleAnswersFalseWhileBusyAndFromInsideTheQueue)
{
    DQSerialQueue queue(QStringLiteral("dq.test.idle"));
    Gate gate;
    std::promise<bool> insideAnswer;
    queue.async([&] {
        insideAnswer.set_value(queue.waitForIdle(-1));
        gate.wait();
    });
    EXPECT_FALSE(insideAnswer.get_future().get());
    EXPECT_FALSE(queue.waitForIdle(20));
    gate.open();
    EXPECT_TRUE(queue.waitForIdle(5000));
    EXPECT_TRUE(queue.waitForIdle(0)); // idle stays idle
}

TEST(DQSerialQueue, aQueueDestroyedByItsOwnTaskStillRunsTheRest)
{
    auto queue = std::make_unique<DQSerialQueue>(QStringLiteral("dq.test.self"));
    Gate gate;
    // Shared with the task: the worker may still be inside set_value when this test returns.
    auto restRan = std::make_shared<std::promise<void>>();
    queue->async([&] {
        gate.wait();
        queue.reset();
    });
    queue->async([restRan] { restRan->set_value(); });
    gate.open();
    EXPECT_EQ(restRan->get_future().wait_for(5s), std::future_status::ready);
}

TEST(DQSerialQueue, aQueueWhoseLastOwnerRidesOnItsOwnTaskIsNotTouchedOnceFreed)
{
    // The way an owner that must not wait hands its queue over: the last reference goes into a task
    // on that very queue. The worker may run the task, and free the queue, while async is still
    // returning; only a sanitizer sees the late touch, so this runs under ThreadSanitizer in CI.
    // A busy worker makes the late touch likely: it picks the task up without being woken.
    for (int round = 0; round < 100; ++round) {
        auto queue = std::make_shared<DQSerialQueue>(QStringLiteral("dq.test.handover"));
        DQSerialQueue &target = *queue;
        std::atomic<bool> handedOver{false};
        target.async([&handedOver] {
            while (!handedOver.load())
                std::this_thread::yield();
        });
        auto freed = std::make_shared<std::promise<void>>();
        handedOver = true;
        target.async([last = std::move(queue), freed]() mutable {
            last.reset();
            freed->set_value();
        });
        ASSERT_EQ(freed->get_future().wait_for(5s), std::future_status::ready) << "round " << round;
    }
}

TEST(DQSerialQueue, theWorkerThreadCarriesTheQueuesName)
{
    std::promise<QByteArray> name; // outlives the queue, which joins its worker
    DQSerialQueue queue(QStringLiteral("com.orvane.Dupliqa.marking"));
    queue.async([&name] { name.set_value(currentThreadName()); });
    EXPECT_EQ(name.get_future().get(), QByteArray("com.orvane.Dupl"));
    EXPECT_EQ(queue.name(), QStringLiteral("com.orvane.Dupliqa.marking"));
}

TEST(DQBackground, threadNamesAreCutToFifteenBytesBetweenCharacters)
{
    struct Case
    {
        QString name;
        QByteArray expected;
    };
    const Case cases[] = {
        {QStringLiteral("scan"), "scan"},
        {QStringLiteral("exactly15bytes!"), "exactly15bytes!"},
        {QStringLiteral("sixteen16bytes!!"), "sixteen16bytes!"},
        // Two-byte characters: the eighth would end at byte 16, so seven remain.
        {QString::fromUtf8("ééééééééé"), QString::fromUtf8("ééééééé").toUtf8()},
        // A three-byte character starting at byte 14 does not fit at all.
        {QString::fromUtf8("abcdefghijklmn€"), "abcdefghijklmn"},
        {QString(), QByteArray()},
    };
    for (const Case &c : cases) {
        const QByteArray cut = DQBackground::systemThreadName(c.name);
        EXPECT_EQ(cut, c.expected) << qPrintable(c.name);
        EXPECT_LE(cut.size(), 15);
        EXPECT_TRUE(QString::fromUtf8(cut).toUtf8() == cut) << "a character was split: " << qPrintable(c.name);
    }
}

TEST(DQBackground, aDetachedThreadRunsItsBlockUnderItsName)
{
    // Shared: nobody joins the thread, which may still be inside set_value when this test returns.
    auto seen = std::make_shared<std::promise<std::pair<QByteArray, std::thread::id>>>();
    DQBackground::startDetachedThread(QStringLiteral("dq.test.detached.thread"), [seen] {
        seen->set_value({currentThreadName(), std::this_thread::get_id()});
    });
    auto future = seen->get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    const auto [name, id] = future.get();
    EXPECT_EQ(name, QByteArray("dq.test.detache"));
    EXPECT_NE(id, std::this_thread::get_id());
}

TEST(DQBackground, theGlobalPoolRunsBlocksOffTheCallingThread)
{
    auto ranOn = std::make_shared<std::promise<std::thread::id>>();
    DQBackground::runOnGlobalPool([ranOn] { ranOn->set_value(std::this_thread::get_id()); });
    auto future = ranOn->get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
}
