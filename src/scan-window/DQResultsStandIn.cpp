/*
 * Answers the results commands by calling the restore callback, in two cases after sending an
 * analytics event, and takes the selection reports without keeping anything from them.
 * filterChanged() sends its event and leaves the window alone. The callback is called without a
 * test, so the constructor must be given a callable function; an empty std::function throws when
 * called.
 */
#include "scan-window/DQResultsStandIn.h"

#include "platform/DQLog.h"
#include "scan-window/DQScanWindowAnalytics.h"

#include <utility>

DQResultsStandIn::DQResultsStandIn(std::function<void()> restoreWindow) : m_restoreWindow(std::move(restoreWindow)) {}

void DQResultsStandIn::showCollector()
{
    DQScanWindowAnalytics::trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Remove Selected"), QString());
    m_restoreWindow();
    DQLog::write(QStringLiteral("The collector is not available yet"));
}

void DQResultsStandIn::autoCollect()
{
    m_restoreWindow();
}

void DQResultsStandIn::autoSelectAll()
{
    m_restoreWindow();
}

void DQResultsStandIn::autoDecollect()
{
    m_restoreWindow();
}

void DQResultsStandIn::putAllFilesBack()
{
    // The label tells that the whole selection is meant; the variant started from the list sends
    // no event.
    DQScanWindowAnalytics::trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Remove Selection"),
                                      QStringLiteral("All"));
    m_restoreWindow();
}

void DQResultsStandIn::putAllFilesBackFromList()
{
    m_restoreWindow();
}

void DQResultsStandIn::filterChanged()
{
    DQScanWindowAnalytics::trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Search for Results"), QString());
}

void DQResultsStandIn::shouldIncSelectedSize(qint64 size, qint64 andCount)
{
    Q_UNUSED(size);
    Q_UNUSED(andCount);
}

void DQResultsStandIn::shouldDisplayWarning(const QString &warning, const QString &withDetails)
{
    Q_UNUSED(warning);
    Q_UNUSED(withDetails);
}

void DQResultsStandIn::shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                                             const QString &details)
{
    // Splits the combined report into its two halves through the virtual methods, so a subclass
    // that overrides one of them still receives its half.
    shouldIncSelectedSize(size, count);
    shouldDisplayWarning(displayWarning, details);
}
