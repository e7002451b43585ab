#pragma once

#include <QObject>

#include <memory>

class DQScanScenario;
class DQStatusTextView;
class QTimer;

// The changing phrases of a running scan: at the start a start phrase on the status line and the
// scenario's first phrase below it, then the scenario's next phrase every 20 seconds (every second
// tick of a 10-second timer) until duplicates appear or the scan ends. Main thread only.
class DQScanPhrases : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMilliseconds = 10000;

    // The status view is the scan view's; it outlives the phrases.
    explicit DQScanPhrases(DQStatusTextView *statusView, QObject *parent = nullptr);
    ~DQScanPhrases() override;

    // A new scenario from its first phrase, with the timer running.
    void start();
    // The timer stops; the scenario stays for a later tick.
    void stop();
    // Stops and drops the scenario.
    void reset();
    bool isRunning() const;

    // The timer's tick.
    void tick();

private:
    DQStatusTextView *m_statusView;
    std::unique_ptr<DQScanScenario> m_scenario;
    QTimer *m_timer;
    quint64 m_ticks = 0;
};
