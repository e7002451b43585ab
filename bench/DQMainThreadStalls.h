#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest time between two ticks of a 10 ms timer on the main thread since the last restart:
// how long the event loop was ever kept from the user during a step of a benchmark.
class DQMainThreadStalls
{
public:
    explicit DQMainThreadStalls(QObject *context)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, context,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }
    void restart()
    {
        m_longest = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 longestGap() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
