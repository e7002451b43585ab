/*
 * Tests the helpers that hand blocks to the main thread or block a caller until work is complete.
 * The test bodies run on the main thread, so queued blocks get their turn only while a test spins,
 * and worker threads play the other callers. InterruptibleWait puts the blocking wait on a worker
 * and HeldCompletion lets the test end it at a chosen moment. A test therefore has to spin before
 * it joins a worker that waits for the main thread.
 */
#include "engine/services/DQMainThreadHelpers.h"

#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "support/TestSupport.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Collects log lines for the life of one test.
class LogCapture
{
public:
    LogCapture()
    {
        // The sink holds a pointer to this object, so the destructor must remove it before the
        // lines go away. Log lines can arrive from worker threads, hence the mutex.
        DQLog::setSinkForTesting([this](const QString &line) {
            QMutexLocker lock(&m_mutex);
            m_lines << line;
        });
    }
    ~LogCapture() { DQLog::setSinkForTesting(nullptr); }

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// A completion handed out by the work under test, to be called later from the test.
class HeldCompletion
{
public:
    void hold(DQMainThreadHelpers::Block completion)
    {
        QMutexLocker lock(&m_mutex);
        m_completion = std::move(completion);
    }
    bool isHeld() const
    {
        QMutexLocker lock(&m_mutex);
        return bool(m_completion);
    }
    void call()
    {
        DQMainThreadHelpers::Block completion;
        {
            QMutexLocker lock(&m_mutex);
            // Copied, not moved, so that the completion can be called again: the destructor of
            // InterruptibleWait does so after tests that have already called it. The call itself
            // happens outside the lock, because QMutex is not recursive and a completion that came
            // back to this object would deadlock.
            completion = m_completion;
        }
        if (completion)
            completion();
    }

private:
    mutable QMutex m_mutex;
    DQMainThreadHelpers::Block m_completion;
};

const QString agentInterrupted = QStringLiteral("PrivilegedAgentHasInterrupted");

// Runs the interruptible wait on a worker whose work holds on to its completion (and, when asked,
// posts the interruption itself before it returns).
class InterruptibleWait
{
public:
    explicit InterruptibleWait(bool interruptDuringWork = false)
        : m_worker([this, interruptDuringWork] {
            DQMainThreadHelpers::runAndWaitForCompletionOrAgentInterruption(
                [this, interruptDuringWork](DQMainThreadHelpers::Block completion) {
                    // Stored before the interruption is posted, so the destructor can still end
                    // the wait if the interruption goes unnoticed.
                    m_completion.hold(std::move(completion));
                    if (interruptDuringWork)
                        DQNotificationCenter::defaultCenter().post(agentInterrupted);
                });
            // Reached only once the wait has returned, so returns() stays 0 for as long as the
            // worker is blocked.
            ++m_returns;
        })
    {}
    ~InterruptibleWait()
    {
        // Unblocks a wait that a fault left hanging, so the test fails instead of hanging.
        m_completion.call();
        // Destroying a thread that is still joinable terminates the program, and the worker uses
        // the members until it ends.
        m_worker.join();
    }

    HeldCompletion &completion() { return m_completion; }
    int returns() const { return m_returns.load(); }

private:
    HeldCompletion m_completion;
    std::atomic<int> m_returns{0};
    // Must stay the last member: the thread starts while the object is being constructed and uses
    // m_completion and m_returns at once, so both have to exist by then.
    std::thread m_worker;
};

} // namespace

TEST(DQMainThreadHelpers, syncRunFromAWorkerWaitsForTheMainThread)
{
    // Any non-null address will do as a sender; a null one is logged.
    const int sender = 0;
    std::atomic<bool> ranOnMainThread{false};
    std::atomic<bool> ranBeforeReturn{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        const bool ran =
            DQMainThreadHelpers::runOnMainQueueSync(&sender, [&] { ranOnMainThread = DQMainThread::isMainThread(); });
        // Read on the worker directly after the call, so a call that returned before the block had
        // run would record false here.
        ranBeforeReturn = ran && ranOnMainThread.load();
        returned = true;
    });
    // The main thread has to serve its queue while the worker is blocked; joining first would
    // leave the two waiting for each other.
    EXPECT_TRUE(dqtest::spinUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMainThread);
    EXPECT_TRUE(ranBeforeReturn);
}

TEST(DQMainThreadHelpers, syncAndAsyncRunsOnTheMainThreadAreInline)
{
    const int sender = 0;
    int calls = 0;
    EXPECT_TRUE(DQMainThreadHelpers::runOnMainQueueSync(&sender, [&] { ++calls; }));
    // No spinning takes place between call and check, so a block that was only queued would not be
    // counted yet.
    EXPECT_EQ(calls, 1);
    DQMainThreadHelpers::runOnMainQueueAsync(&sender, [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    DQMainThreadHelpers::runOnMainDispatchQueue([&] { ++calls; });
    EXPECT_EQ(calls, 3);
}

TEST(DQMainThreadHelpers, nullSenderIsLoggedButTheBlockStillRuns)
{
    LogCapture log;
    std::atomic<int> calls{0};
    DQMainThreadHelpers::runOnMainQueueSync(nullptr, [&] { ++calls; });
    DQMainThreadHelpers::runOnMainQueueAsync(nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 2);

    std::atomic<bool> returned{false};
    std::thread worker([&] {
        DQMainThreadHelpers::runOnMainQueueSync(nullptr, [&] { ++calls; });
        DQMainThreadHelpers::runOnMainQueueAsync(nullptr, [&] { ++calls; });
        returned = true;
    });
    // The worker's last block is queued and may run after the worker has set its flag, so both
    // conditions are awaited.
    EXPECT_TRUE(dqtest::spinUntil([&] { return returned.load() && calls.load() == 4; }));
    worker.join();

    // The order is fixed: the main thread logs its two lines before the worker starts, and the
    // worker makes its two calls one after the other.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("runOnMainQueueSync: aSender could not be nil!"),
                                        QStringLiteral("runOnMainQueueAsync: aSender could not be nil!"),
                                        QStringLiteral("runOnMainQueueSync: aSender could not be nil!"),
                                        QStringLiteral("runOnMainQueueAsync: aSender could not be nil!")}));
}

TEST(DQMainThreadHelpers, asyncRunFromAWorkerDoesNotWait)
{
    const int sender = 0;
    std::atomic<int> calls{0};
    // The main thread serves nothing until the worker has returned, so the block cannot have run.
    std::thread worker([&] {
        DQMainThreadHelpers::runOnMainQueueAsync(&sender, [&] { ++calls; });
        DQMainThreadHelpers::runOnMainDispatchQueue([&] { ++calls; });
    });
    worker.join();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(dqtest::spinUntil([&] { return calls.load() == 2; }));
}

TEST(DQMainThreadHelpers, performBlockOnMainThreadWithoutWaitIsQueuedEvenOnTheMainThread)
{
    int calls = 0;
    EXPECT_TRUE(DQMainThreadHelpers::performBlockOnMainThread([&] { ++calls; }, false));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(dqtest::spinUntil([&] { return calls == 1; }));
    // With waiting requested on the main thread itself the block has to run inline; queueing it
    // and then waiting would block the only thread able to run it.
    EXPECT_TRUE(DQMainThreadHelpers::performBlockOnMainThread([&] { ++calls; }, true));
    EXPECT_EQ(calls, 2);
}

TEST(DQMainThreadHelpers, delayedBlockRunsOnceUnlessItsContextIsGone)
{
    QObject context;
    int calls = 0;
    DQMainThreadHelpers::performBlock(
        &context, [&] { ++calls; }, 0.01);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(dqtest::spinUntil([&] { return calls == 1; }));

    auto *doomed = new QObject;
    bool lateCall = false;
    DQMainThreadHelpers::performBlock(
        doomed, [&] { lateCall = true; }, 0.01);
    // The main thread has not spun since the block was scheduled, so it cannot have run before its
    // context is deleted.
    delete doomed;
    // A null context is treated like one that is gone: the block is dropped, even with no delay.
    DQMainThreadHelpers::performBlock(
        nullptr, [&] { lateCall = true; }, 0);
    // Gives a block that was wrongly kept the time to show itself.
    dqtest::spinFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(lateCall);
    EXPECT_EQ(calls, 1);
}

TEST(DQMainThreadHelpers, waitEndsWhenTheCompletionIsCalled)
{
    int runs = 0;
    // Here the completion comes while the work is still running, so it has to be remembered; a
    // wait that only noticed later calls would hang.
    DQMainThreadHelpers::runAndWaitForCompletion([&](DQMainThreadHelpers::Block completion) {
        ++runs;
        completion();
        completion(); // a second call is harmless
    });
    EXPECT_EQ(runs, 1);

    // Completed later, from another thread, after the work itself returned.
    std::thread finisher;
    // The thread takes its own copy of the completion, since the parameter may be gone by the time
    // it is called.
    DQMainThreadHelpers::runAndWaitForCompletion(
        [&](DQMainThreadHelpers::Block completion) { finisher = std::thread([completion] { completion(); }); });
    finisher.join();
}

TEST(DQMainThreadHelpers, interruptibleWaitEndsOnTheAgentNotificationOnce)
{
    InterruptibleWait wait;
    // A held completion proves that the work has started, and the observer is in place before
    // that, so the notification posted next cannot be missed.
    ASSERT_TRUE(dqtest::spinUntil([&] { return wait.completion().isHeld(); }));
    EXPECT_EQ(wait.returns(), 0);

    DQNotificationCenter::defaultCenter().post(agentInterrupted);
    EXPECT_TRUE(dqtest::spinUntil([&] { return wait.returns() == 1; }));

    // The late completion and a second interruption change nothing.
    wait.completion().call();
    DQNotificationCenter::defaultCenter().post(agentInterrupted);
    EXPECT_EQ(wait.returns(), 1);
}

TEST(DQMainThreadHelpers, interruptibleWaitEndsOnCompletionOnce)
{
    InterruptibleWait wait;
    ASSERT_TRUE(dqtest::spinUntil([&] { return wait.completion().isHeld(); }));

    wait.completion().call();
    EXPECT_TRUE(dqtest::spinUntil([&] { return wait.returns() == 1; }));

    DQNotificationCenter::defaultCenter().post(agentInterrupted);
    EXPECT_EQ(wait.returns(), 1);
}

TEST(DQMainThreadHelpers, interruptionDuringTheWorkItselfEndsTheWait)
{
    // The observer must be in place before the work starts.
    InterruptibleWait wait(true);
    // The notification is posted from inside the work, before there is anything to wake, and must
    // still count.
    EXPECT_TRUE(dqtest::spinUntil([&] { return wait.returns() == 1; }));
}

TEST(DQMainThreadHelpers, otherNotificationsDoNotEndTheWait)
{
    InterruptibleWait wait;
    ASSERT_TRUE(dqtest::spinUntil([&] { return wait.completion().isHeld(); }));
    // Differs from the real name only in its first letter, so names have to match in case too.
    DQNotificationCenter::defaultCenter().post(QStringLiteral("privilegedAgentHasInterrupted"));
    DQNotificationCenter::defaultCenter().post(QStringLiteral("SomethingElse"));
    // Spinning a while gives a wrong wake-up the chance to be seen before the count is checked.
    dqtest::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(wait.returns(), 0);
    wait.completion().call();
    EXPECT_TRUE(dqtest::spinUntil([&] { return wait.returns() == 1; }));
}
