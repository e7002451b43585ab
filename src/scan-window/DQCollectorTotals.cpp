#include "scan-window/DQCollectorTotals.h"

#include "platform/DQLog.h"

#include <limits>

DQCollectorTotals::DQCollectorTotals(QObject *parent) : QObject(parent) {}

quint64 DQCollectorTotals::applied(quint64 value, qint64 delta, bool *clamped)
{
    bool outside = false;
    quint64 result = value;
    if (delta < 0) {
        // The magnitude of the smallest qint64 does not fit a qint64, but it fits a quint64.
        const quint64 decrease = quint64(-(delta + 1)) + 1;
        outside = decrease > value;
        result = outside ? 0 : value - decrease;
    } else {
        const quint64 increase = quint64(delta);
        outside = increase > std::numeric_limits<quint64>::max() - value;
        result = outside ? std::numeric_limits<quint64>::max() : value + increase;
    }
    if (clamped)
        *clamped = outside;
    return result;
}

void DQCollectorTotals::addDeltas(qint64 sizeDelta, qint64 countDelta)
{
    bool sizeClamped = false;
    bool countClamped = false;
    const quint64 size = applied(m_size, sizeDelta, &sizeClamped);
    const quint64 count = applied(m_count, countDelta, &countClamped);
    if (sizeClamped || countClamped)
        DQLog::write(QStringLiteral("Marked totals out of range: %1 files %2 bytes changed by %3 files %4 bytes; kept "
                                    "at %5 files %6 bytes")
                         .arg(m_count)
                         .arg(m_size)
                         .arg(countDelta)
                         .arg(sizeDelta)
                         .arg(count)
                         .arg(size));
    setValues(size, count);
}

void DQCollectorTotals::reset()
{
    setValues(0, 0);
}

void DQCollectorTotals::setValues(quint64 size, quint64 count)
{
    const bool wasNotEmpty = collectorNotEmpty();
    const bool sizeChangedNow = size != m_size;
    const bool countChangedNow = count != m_count;
    m_size = size;
    m_count = count;
    if (sizeChangedNow)
        Q_EMIT sizeChanged(m_size);
    if (countChangedNow)
        Q_EMIT countChanged(m_count);
    if (wasNotEmpty != collectorNotEmpty())
        Q_EMIT collectorNotEmptyChanged(collectorNotEmpty());
}
