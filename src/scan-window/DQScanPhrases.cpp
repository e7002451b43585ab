/*
 * Feeds the status view with texts from a scenario source while a timer runs. start() makes a new
 * source, shows the first two texts and starts the timer; each later phrase comes from that same
 * source through tick(). After reset() there is no source, and a tick would merely be counted.
 */
#include "scan-window/DQScanPhrases.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQStringFormat.h"
#include "scan-window/DQScanScenario.h"
#include "scan-window/DQStatusTextView.h"

#include <QTimer>

DQScanPhrases::DQScanPhrases(DQStatusTextView *statusView, QObject *parent)
    : QObject(parent), m_statusView(statusView), m_timer(new QTimer(this))
{
    m_timer->setInterval(kTickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
}

DQScanPhrases::~DQScanPhrases() = default;

void DQScanPhrases::start()
{
    m_scenario = std::make_unique<DQScanScenario>(DQScanScenario::ScanningScenarios);
    m_timer->start();

    // A separate, short-lived source, because the start phrases are another entry of the file and
    // the phrase is drawn when the source is made.
    m_statusView->setStatus(DQScanScenario(DQScanScenario::ScanStartPhrases).randomPhrase());
    QString phrase = m_scenario->nextPhrase();
    // Covers an unreadable file as well as an empty scenario.
    if (phrase.isEmpty())
        phrase = DQStringFormat::format(
            DQLocalizedStrings::localizedString(QStringLiteral("StatusTextViewSubStatus_UndefinedFinishTime")), {});
    m_statusView->setSubStatus(phrase);
}

void DQScanPhrases::stop()
{
    m_timer->stop();
}

void DQScanPhrases::reset()
{
    stop();
    m_scenario.reset();
}

bool DQScanPhrases::isRunning() const
{
    return m_timer->isActive();
}

void DQScanPhrases::tick()
{
    // A new phrase on every second tick: every 20 seconds.
    if (m_ticks % 2 == 0 && m_scenario) {
        m_statusView->setAnimationTime(1.0);
        const QString phrase = m_scenario->nextPhrase();
        if (!phrase.isEmpty())
            m_statusView->setSubStatus(phrase);
    }
    // The count runs on from scan to scan. From 0 the phrase changes after 10, 30 and 50 seconds;
    // from an odd count the first change comes after 20.
    ++m_ticks;
}
