#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The steps of a quit that goes ahead, moved on by the event loop. The running scan is told to
// stop. While its worker winds down, the main thread goes on serving the worker's requests (it may
// be waiting for the main thread to finish a step) for up to `serveMilliseconds`; then quitting
// begins, the main thread refuses those requests so that the worker ends at its next check, and
// the worker gets `graceMilliseconds` more; then the last steps run, whether or not it has ended.
// The worker's queued report that it has let go (workerEnded) moves the sequence on at once.
//
// Nothing here waits, sleeps or runs an event loop of its own: start() returns at once, and timers
// and delayed calls that fire in the meantime find the sequence under way. A second start() does
// nothing. Main thread only.
class DQQuitSequence : public QObject
{
    Q_OBJECT

public:
    enum class Phase {
        NotStarted,
        ServingWorker,  // the scan was told to stop; its worker's requests are still served
        RefusingWorker, // quitting has begun; the worker's requests are refused
        Finished,       // the last steps have run
    };

    struct Steps
    {
        // Tells the scan to stop; true while its worker still has to let go.
        std::function<bool()> stopScan;
        // From now on the main thread refuses the workers' requests.
        std::function<void()> beginQuitting;
        // The last steps; `workerEnded` is false when the worker was still running at the bound.
        std::function<void(bool workerEnded)> finish;
    };

    DQQuitSequence(Steps steps, int serveMilliseconds, int graceMilliseconds, QObject *parent = nullptr);

    void start();
    // The worker's queued report; ignored before the start and after the finish.
    void workerEnded();
    // The event loop is ending under the sequence: what is left of it runs now, without waiting.
    void finishNow();

    Phase phase() const { return m_phase; }

private:
    void timedOut();
    void stopWaiting(bool workerEnded);
    void finish(bool workerEnded);

    Steps m_steps;
    const int m_serveMilliseconds;
    const int m_graceMilliseconds;
    Phase m_phase = Phase::NotStarted;
    QTimer m_timer;
};
