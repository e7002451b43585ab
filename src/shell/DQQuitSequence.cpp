#include "shell/DQQuitSequence.h"

#include <utility>

DQQuitSequence::DQQuitSequence(Steps steps, int serveMilliseconds, int graceMilliseconds, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_serveMilliseconds(serveMilliseconds)
    , m_graceMilliseconds(graceMilliseconds)
{
    m_timer.setSingleShot(true);
    // The bounds are promises to the user who asked to quit: not stretched by timer coalescing.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DQQuitSequence::timedOut);
}

void DQQuitSequence::start()
{
    if (m_phase != Phase::NotStarted)
        return;
    m_phase = Phase::ServingWorker;
    if (!m_steps.stopScan()) {
        m_steps.beginQuitting();
        finish(true);
        return;
    }
    m_timer.start(m_serveMilliseconds);
}

void DQQuitSequence::workerEnded()
{
    stopWaiting(true);
}

void DQQuitSequence::finishNow()
{
    stopWaiting(false);
}

void DQQuitSequence::stopWaiting(bool workerEnded)
{
    if (m_phase != Phase::ServingWorker && m_phase != Phase::RefusingWorker)
        return;
    m_timer.stop();
    if (m_phase == Phase::ServingWorker)
        m_steps.beginQuitting();
    finish(workerEnded);
}

void DQQuitSequence::timedOut()
{
    if (m_phase == Phase::ServingWorker) {
        m_phase = Phase::RefusingWorker;
        m_steps.beginQuitting();
        m_timer.start(m_graceMilliseconds);
        return;
    }
    if (m_phase == Phase::RefusingWorker)
        finish(false);
}

void DQQuitSequence::finish(bool workerEnded)
{
    // Finished before the last steps run, so that anything they set off finds nothing left to do.
    m_phase = Phase::Finished;
    m_steps.finish(workerEnded);
}
