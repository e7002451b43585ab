/*
 * Carries selection changes over to the main thread, where they update the totals and the
 * collector bar. Each queued call holds copies of its arguments and a share of Targets, so it can
 * still run after the display is gone; the cleared flag then makes it do nothing.
 */
#include "scan-window/DQSelectionDisplay.h"

#include "platform/DQMainThread.h"
#include "scan-window/DQCollectorControl.h"
#include "scan-window/DQCollectorTotals.h"

#include <QPointer>

// Made on the main thread and read only there; the marking queue merely passes it along.
struct DQSelectionDisplay::Targets
{
    // Either widget may be deleted before a queued call runs; its pointer then reads null.
    QPointer<DQCollectorTotals> totals;
    QPointer<DQCollectorControl> bar;
    bool attached = true;

    void add(qint64 size, qint64 count) const
    {
        if (attached && totals)
            totals->addDeltas(size, count);
    }

    // An empty warning means the details are shown alone.
    void show(const QString &warning, const QString &details) const
    {
        if (!attached || !bar)
            return;
        if (!warning.isEmpty())
            bar->showWarning(warning, details, kWarningDelay);
        else
            bar->showDetails(details, kDetailsDelay);
    }
};

DQSelectionDisplay::DQSelectionDisplay(DQCollectorTotals *totals, DQCollectorControl *bar)
    : m_targets(std::make_shared<Targets>())
{
    m_targets->totals = totals;
    m_targets->bar = bar;
}

DQSelectionDisplay::~DQSelectionDisplay()
{
    m_targets->attached = false;
}

void DQSelectionDisplay::shouldIncSelectedSize(qint64 size, qint64 andCount)
{
    DQMainThread::runAsync([targets = m_targets, size, andCount] { targets->add(size, andCount); });
}

void DQSelectionDisplay::shouldDisplayWarning(const QString &warning, const QString &withDetails)
{
    DQMainThread::runAsync([targets = m_targets, warning, withDetails] { targets->show(warning, withDetails); });
}

void DQSelectionDisplay::shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                                               const QString &details)
{
    // One queued call does both, so the totals are updated before the message appears.
    DQMainThread::runAsync([targets = m_targets, size, count, displayWarning, details] {
        targets->add(size, count);
        targets->show(displayWarning, details);
    });
}
