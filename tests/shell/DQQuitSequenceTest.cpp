// The steps of a quit, with a fake scan whose worker ends when the test says so, or never.

#include "shell/DQQuitSequence.h"

#include "support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Phase = DQQuitSequence::Phase;

// The steps write these texts into one list, so comparing the list checks which steps ran, how
// often and in what order.
const QString kStop = QStringLiteral("stop scan");
const QString kQuitting = QStringLiteral("begin quitting");
const QString kEnded = QStringLiteral("finish, worker ended");
const QString kStillRunning = QStringLiteral("finish, worker still running");

// The fake steps write into the fixture, so a sequence is kept as a local of the test and ends
// before the list does.
class DQQuitSequenceTest : public ::testing::Test
{
protected:
    // A sequence over a fake scan; `workerRunning` is what telling the scan to stop answers.
    std::unique_ptr<DQQuitSequence> make(bool workerRunning, int serveMilliseconds, int graceMilliseconds)
    {
        DQQuitSequence::Steps fake;
        fake.stopScan = [this, workerRunning] {
            steps << kStop;
            return workerRunning;
        };
        fake.beginQuitting = [this] { steps << kQuitting; };
        // The flag tells the two ways to finish apart: the worker had ended, or the quit went on
        // without it.
        fake.finish = [this](bool workerEnded) { steps << (workerEnded ? kEnded : kStillRunning); };
        return std::make_unique<DQQuitSequence>(std::move(fake), serveMilliseconds, graceMilliseconds);
    }

    QStringList steps;
};

TEST_F(DQQuitSequenceTest, withoutAWorkerTheQuitRunsThroughAtOnce)
{
    // Both limits are ten seconds, so a quit that is finished right after start() cannot have got
    // there by a timeout.
    auto quit = make(false, 10000, 10000);
    quit->start();
    EXPECT_EQ(steps, (QStringList{kStop, kQuitting, kEnded}));
    EXPECT_EQ(quit->phase(), Phase::Finished);
}

TEST_F(DQQuitSequenceTest, aWorkerThatEndsWhileServedMovesTheQuitOnInOrder)
{
    auto quit = make(true, 10000, 10000);
    quit->start();
    // Back to the event loop: nothing more runs inside the start.
    EXPECT_EQ(steps, QStringList{kStop});
    EXPECT_EQ(quit->phase(), Phase::ServingWorker);
    // Well below the ten seconds of the first limit, the sequence must keep waiting and take no
    // step by itself.
    dqtest::spinFor(30ms);
    EXPECT_EQ(steps, QStringList{kStop});

    quit->workerEnded();
    EXPECT_EQ(steps, (QStringList{kStop, kQuitting, kEnded}));
    EXPECT_EQ(quit->phase(), Phase::Finished);
}

TEST_F(DQQuitSequenceTest, aWorkerThatEndsAfterQuittingBeganFinishesTheQuitAtOnce)
{
    // The serving time of 20 ms runs out and quitting begins; the long grace time then leaves the
    // report of the worker as the one thing that can finish the quit this soon.
    auto quit = make(true, 20, 10000);
    quit->start();
    ASSERT_TRUE(dqtest::spinUntil([&] { return quit->phase() == Phase::RefusingWorker; }, 5s));
    EXPECT_EQ(steps, (QStringList{kStop, kQuitting}));

    quit->workerEnded();
    EXPECT_EQ(steps, (QStringList{kStop, kQuitting, kEnded}));
}

TEST_F(DQQuitSequenceTest, aWorkerThatNeverEndsStillLetsTheQuitFinishAtTheBound)
{
    // With both limits at 20 ms the two phases run out one after the other, and the final step is
    // told that the worker is still running.
    auto quit = make(true, 20, 20);
    quit->start();
    ASSERT_TRUE(dqtest::spinUntil([&] { return quit->phase() == Phase::Finished; }, 5s));
    EXPECT_EQ(steps, (QStringList{kStop, kQuitting, kStillRunning}));
}

TEST_F(DQQuitSequenceTest, laterRequestsAndReportsChangeNothing)
{
    auto quit = make(true, 10000, 10000);
    // A report before the start is dropped, not remembered: the start below still stops after its
    // first step to wait for the worker.
    quit->workerEnded();
    EXPECT_TRUE(steps.isEmpty()) << "a report before the start";
    quit->start();
    quit->start();
    EXPECT_EQ(steps, QStringList{kStop});
    quit->workerEnded();
    quit->workerEnded();
    quit->start();
    // After the end even finishNow() adds nothing, so the final step runs once however many
    // requests come in.
    quit->finishNow();
    dqtest::spinFor(30ms);
    EXPECT_EQ(steps, (QStringList{kStop, kQuitting, kEnded}));
}

TEST_F(DQQuitSequenceTest, anEndingEventLoopRunsWhatIsLeftWithoutWaiting)
{
    for (const bool quittingBegun : {false, true}) {
        SCOPED_TRACE(quittingBegun);
        steps.clear();
        // The short limit lets the case reach the second phase by itself; the long one keeps the
        // other case in the first phase.
        auto quit = make(true, quittingBegun ? 20 : 10000, 10000);
        quit->start();
        if (quittingBegun) {
            ASSERT_TRUE(dqtest::spinUntil([&] { return quit->phase() == Phase::RefusingWorker; }, 5s));
        }
        quit->finishNow();
        // Both cases end with the same list: finishNow() adds the steps not yet run, and does not
        // repeat the beginning of quitting where it had already happened.
        EXPECT_EQ(steps, (QStringList{kStop, kQuitting, kStillRunning}));
        EXPECT_EQ(quit->phase(), Phase::Finished);
    }
}

} // namespace
