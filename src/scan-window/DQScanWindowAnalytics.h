#pragma once

#include "scan-window/DQScanResultType.h"
#include "scan-window/DQScanSession.h"
#include "scan-window/DQWindowState.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

struct DQScanWindowServices;

// The scan window's usage analytics: single events, the statistics of a scan that ended (their
// names say how it ended), the "First Scan" event once per run in the program's first run, and the
// screen view of a window state. Events go to the registered analytics sink (DQAnalyticsEvents);
// screen views to the application's hook, else to the registered tracker. Main thread only.
class DQScanWindowAnalytics
{
public:
    // The services are the scan window controller's; they outlive this object.
    explicit DQScanWindowAnalytics(const DQScanWindowServices &services);

    static void trackEvent(const QString &category, const QString &action, const QString &label, qint64 value = 1);
    // The four (five in the first run) statistics events of a scan that ended as `result`.
    void trackScanningStats(DQScanResultType result, const DQScanSession::Figures &figures,
                            const QDateTime &scanStartDate);
    // The screen view of a state, for the states that name a screen.
    void trackScreen(DQWindowState state);

private:
    const DQScanWindowServices &m_services;
    // The "First Scan" event goes out once per run.
    bool m_firstScanEventSent = false;
};
