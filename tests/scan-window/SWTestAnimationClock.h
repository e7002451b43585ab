#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <algorithm>

// Drives every Qt animation of the process from the test instead of the wall clock, while it
// lives: time only moves in advanceBy(), in frames of 16 ms, so what an animation shows after a
// given time is exact and no test waits.
class SWTestAnimationClock : public QAnimationDriver
{
public:
    SWTestAnimationClock() { install(); }
    ~SWTestAnimationClock() override { uninstall(); }

    // Qt asks for the time since the driver last started.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

    void advanceBy(qint64 milliseconds)
    {
        while (milliseconds > 0) {
            // Animations started since the last frame join the clock through a queued call.
            QCoreApplication::processEvents();
            const qint64 step = std::min<qint64>(16, milliseconds);
            m_elapsed += step;
            milliseconds -= step;
            advance();
        }
        QCoreApplication::processEvents();
    }

protected:
    void start() override
    {
        m_startedAt = m_elapsed;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
};
