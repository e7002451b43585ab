#pragma once

#include <QObject>
#include <QtGlobal>

// The number and total size of the files marked for removal. The selecting controller reports only
// changes (deltas), so these two are the running sums of everything it reported since the result set
// was built. Main thread only.
//
// A sum never wraps: a delta that would take it below zero (or past the largest value) stops at the
// edge and writes a log line, since a title bar reading eighteen quintillion bytes helps nobody and
// the mismatch is worth knowing about.
class DQCollectorTotals : public QObject
{
    Q_OBJECT

public:
    explicit DQCollectorTotals(QObject *parent = nullptr);

    quint64 count() const { return m_count; }
    quint64 size() const { return m_size; }
    bool collectorNotEmpty() const { return m_count > 0; }

    // Adds both deltas; the size changes (and is announced) before the count, so a view that
    // redraws on the count sees the size of the same change.
    void addDeltas(qint64 sizeDelta, qint64 countDelta);
    // Back to nothing marked (a new result set).
    void reset();

    // `value` moved by `delta`, held inside 0 ... the largest value; `clamped` tells whether it had to be.
    static quint64 applied(quint64 value, qint64 delta, bool *clamped = nullptr);

Q_SIGNALS:
    void sizeChanged(quint64 size);
    void countChanged(quint64 count);
    void collectorNotEmptyChanged(bool notEmpty);

private:
    void setValues(quint64 size, quint64 count);

    quint64 m_count = 0;
    quint64 m_size = 0;
};
