#include "platform/DQMainThread.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class DQMainThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { DQMainThread::resetQuittingForTesting(); }
    void TearDown() override { DQMainThread::resetQuittingForTesting(); }
};

// Waits for a worker of the test: serving the main loop when `serve` is set, otherwise merely
// waiting (the way a main thread must never wait in the product), calling `poll` at each look.
// A worker still stuck after the deadline is released by quitting and serving the loop, so a
// fault shows as a failure and not as a hung test. Answers whether it finished in time.
bool finishWorker(std::thread &worker, const std::atomic<bool> &finished, bool serve,
                  const std::function<void()> &poll = {})
{
    bool done = false;
    if (serve) {
        done = dqtest::spinUntil([&] { return finished.load(); });
    } else {
        QDeadlineTimer deadline(5s);
        while (!finished && !deadline.hasExpired()) {
            if (poll)
                poll();
            QThread::usleep(200);
        }
        done = finished;
    }
    if (!done) {
        DQMainThread::beginQuitting();
        dqtest::spinUntil([&] { return finished.load(); });
    }
    worker.join();
    return done;
}

bool runWorker(const std::function<void()> &fn, bool serve)
{
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        fn();
        finished = true;
    });
    return finishWorker(worker, finished, serve);
}

} // namespace

TEST_F(DQMainThreadTest, aWorkersRunSyncReturnsOnlyAfterTheMainThreadRanTheBlock)
{
    std::atomic<bool> blockRan{false};
    std::atomic<bool> blockOnMain{false};
    bool workerIsMain = true;
    bool answered = false;
    bool blockRanBeforeReturn = false;
    ASSERT_TRUE(runWorker(
        [&] {
            workerIsMain = DQMainThread::isMainThread();
            answered = DQMainThread::runSync([&] {
                blockOnMain = DQMainThread::isMainThread() && QThread::currentThread() == qApp->thread();
                blockRan = true;
            });
            blockRanBeforeReturn = blockRan;
        },
        true));
    EXPECT_TRUE(DQMainThread::isMainThread());
    EXPECT_FALSE(workerIsMain);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(blockRanBeforeReturn);
    EXPECT_TRUE(blockOnMain);
}

TEST_F(DQMainThreadTest, onTheMainThreadRunSyncRunsInlineAlsoNestedAndWhileQuitting)
{
    for (const bool quitting : {false, true}) {
        if (quitting)
            DQMainThread::beginQuitting();
        std::vector<int> order;
        const bool answered = DQMainThread::runSync([&] {
            order.push_back(1);
            EXPECT_TRUE(DQMainThread::runSync([&] { order.push_back(2); }));
            order.push_back(3);
        });
        EXPECT_TRUE(answered) << "quitting " << quitting;
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "quitting " << quitting;
    }
}

TEST_F(DQMainThreadTest, afterQuittingBeganAWorkersRunSyncRefusesWithoutTheMainThread)
{
    DQMainThread::beginQuitting();
    std::atomic<bool> blockRan{false};
    bool answered = true;
    ASSERT_TRUE(runWorker([&] { answered = DQMainThread::runSync([&] { blockRan = true; }); }, false));
    EXPECT_FALSE(answered);
    dqtest::spinFor(50ms);
    EXPECT_FALSE(blockRan);
}

TEST_F(DQMainThreadTest, aWaitingWorkerGivesUpWhenQuittingBeginsAndItsBlockNeverRuns)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> blockRan{false};
    bool answered = true;
    std::thread worker([&] {
        started = true;
        answered = DQMainThread::runSync([&] { blockRan = true; });
        finished = true;
    });
    while (!started)
        QThread::usleep(100);
    QThread::msleep(20); // most likely the block is queued by now; either way the outcome must be the same
    DQMainThread::beginQuitting();
    ASSERT_TRUE(finishWorker(worker, finished, false));

    EXPECT_FALSE(answered);
    dqtest::spinFor(50ms); // the posted block is still queued: serving it now must not run it
    EXPECT_FALSE(blockRan);
}

TEST_F(DQMainThreadTest, aBlockAlreadyRunningWhenQuittingBeginsIsWaitedFor)
{
    std::atomic<int> value{0};
    bool answered = false;
    int valueSeenByWorker = 0;
    ASSERT_TRUE(runWorker(
        [&] {
            answered = DQMainThread::runSync([&] {
                DQMainThread::beginQuitting();
                QThread::msleep(30); // give the waiting worker a chance to look at the flag
                value = 42;
            });
            valueSeenByWorker = value;
        },
        true));
    EXPECT_TRUE(answered);
    EXPECT_EQ(valueSeenByWorker, 42);
}

TEST_F(DQMainThreadTest, aBlockDiscardedUnrunReleasesItsCaller)
{
    // Tearing down the event queue deletes posted blocks unrun; the caller must hear so even though
    // quitting was never announced.
    std::atomic<bool> finished{false};
    std::atomic<bool> blockRan{false};
    bool answered = true;
    std::thread worker([&] {
        answered = DQMainThread::runSync([&] { blockRan = true; });
        finished = true;
    });
    ASSERT_TRUE(finishWorker(worker, finished, false, [] { QCoreApplication::removePostedEvents(nullptr); }));
    EXPECT_FALSE(answered);
    EXPECT_FALSE(blockRan);
}

TEST_F(DQMainThreadTest, quittingBeginsWhenTheApplicationIsAboutToQuit)
{
    ASSERT_FALSE(DQMainThread::isQuitting());
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(DQMainThread::isQuitting());
}

TEST_F(DQMainThreadTest, runAsyncQueuesInOrderEvenOnTheMainThread)
{
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        DQMainThread::runAsync([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(dqtest::spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(DQMainThreadTest, runNowOrAsyncIsInlineOnTheMainThreadAndQueuedFromWorkers)
{
    bool ranInline = false;
    DQMainThread::runNowOrAsync([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> ran{false};
    ASSERT_TRUE(runWorker(
        [&] {
            DQMainThread::runNowOrAsync([&] {
                ranOnMain = DQMainThread::isMainThread();
                ran = true;
            });
        },
        false));
    EXPECT_TRUE(dqtest::spinUntil([&] { return ran.load(); }));
    EXPECT_TRUE(ranOnMain);
}

TEST_F(DQMainThreadTest, runAfterCallsOnTheMainThreadUnlessItsContextIsDeletedFirst)
{
    struct Case
    {
        const char *what;
        bool fromWorker;
        bool deleteContext;
    };
    const Case cases[] = {
        {"from main", false, false},
        {"from main, context deleted", false, true},
        {"from a worker", true, false},
        {"from a worker, context deleted", true, true},
    };
    for (const Case &c : cases) {
        auto context = std::make_unique<QObject>();
        QObject sentinelContext;
        std::atomic<bool> called{false};
        std::atomic<bool> calledOnMain{false};
        std::atomic<bool> sentinel{false};
        const auto schedule = [&] {
            DQMainThread::runAfter(context.get(), 10, [&] {
                calledOnMain = DQMainThread::isMainThread();
                called = true;
            });
            // Scheduled the same way and due much later: once it fired, a dropped call had every chance.
            DQMainThread::runAfter(&sentinelContext, 200, [&] { sentinel = true; });
        };
        if (c.fromWorker)
            ASSERT_TRUE(runWorker(schedule, false));
        else
            schedule();
        if (c.deleteContext)
            context.reset();

        if (c.deleteContext) {
            ASSERT_TRUE(dqtest::spinUntil([&] { return sentinel.load(); })) << c.what;
            EXPECT_FALSE(called) << c.what;
        } else {
            ASSERT_TRUE(dqtest::spinUntil([&] { return called.load(); })) << c.what;
            EXPECT_TRUE(calledOnMain) << c.what;
        }
    }
}
