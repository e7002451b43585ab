/*
 * Turns what the scan window did into analytics events and screen views. trackScanningStats()
 * builds the names and labels for an ended scan and sends each event through trackEvent(), which
 * passes it to the registered sink. Screen views take another path: to the service hook if there
 * is one, otherwise to the sink if it is a tracker.
 */
#include "scan-window/DQScanWindowAnalytics.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/BRAnalyticsTracker.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "engine/services/DQDateAdditions.h"
#include "platform/DQStringFormat.h"
#include "scan-window/DQScanWindowServices.h"
#include "scan-window/DQWindowStateMachine.h"

namespace {

constexpr quint64 kBytesPerMegabyte = 1000000;

} // namespace

DQScanWindowAnalytics::DQScanWindowAnalytics(const DQScanWindowServices &services) : m_services(services) {}

void DQScanWindowAnalytics::trackEvent(const QString &category, const QString &action, const QString &label,
                                       qint64 value)
{
    DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, category},
                                                 {BRAnalyticsEventAction, action},
                                                 {BRAnalyticsEventLabel, label},
                                                 {BRAnalyticsEventValue, value}});
}

void DQScanWindowAnalytics::trackScanningStats(DQScanResultType resultType, const DQScanSession::Figures &figures,
                                               const QDateTime &scanStartDate)
{
    QString result = QStringLiteral("Scan Completed");
    if (resultType == DQScanResultTypeStoppedAndShown)
        result = QStringLiteral("Scan Stop and Show");
    else if (resultType == DQScanResultTypeInterrupted)
        result = QStringLiteral("Scan Interrupted");
    // Integer division rounds down: 2 999 999 bytes are reported as "2 MB", and anything under 1
    // 000 000 as "0 MB".
    const quint64 megabytes = figures.size / kBytesPerMegabyte;
    const QString sizeLabel = DQStringFormat::format(QStringLiteral("%ld MB"), {megabytes});

    trackEvent(QStringLiteral("Scan"), result, QString());
    trackEvent(QStringLiteral("Scan"), result + QStringLiteral(" / Total Found Size"), sizeLabel, qint64(megabytes));
    // Without the launch count hook no first-scan event goes out. The flag limits it to one scan,
    // since the launch count stays 1 for the whole first run.
    if (!m_firstScanEventSent && m_services.applicationLaunchCount && m_services.applicationLaunchCount() == 1) {
        m_firstScanEventSent = true;
        trackEvent(QStringLiteral("First Scan"), QStringLiteral("First Scan / Total Found Size"), sizeLabel,
                   qint64(megabytes));
    }
    trackEvent(QStringLiteral("Scan"), result + QStringLiteral(" / Time Elapsed"),
               DQDateAdditions::humanReadableTimeSinceDate(scanStartDate));
    // The number is that of the duplicate groups, not of the files in them.
    trackEvent(QStringLiteral("Scan"), result + QStringLiteral(" / Total Found Items"),
               DQStringFormat::format(QStringLiteral("%ld Duplicates"), {figures.groups}), qint64(figures.groups));
}

void DQScanWindowAnalytics::trackScreen(DQWindowState state)
{
    const QString screen = DQWindowStateMachine::screenName(state);
    if (screen.isEmpty())
        return;
    // The hook wins over the tracker, so a screen is not counted twice. With no sink registered
    // the cast below gives null and nothing is sent.
    if (m_services.trackView) {
        m_services.trackView(screen);
    } else if (auto *tracker = dynamic_cast<BRAnalyticsTracker *>(DQAnalyticsEvents::sink())) {
        tracker->trackView(screen);
    }
}
