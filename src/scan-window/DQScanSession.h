#pragma once

#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class DQDuplicatesController;
class DQDuplicatesLocator;

// One scan as the scan window follows it: the locator that runs it, whether it reported an
// error, and whether its worker still holds the locator. The session is the scan's tag: each report of the engine
// travels to the main thread with the session of the locator that sent it, and the window acts on it only while that
// session is its current one, so a stopped or replaced scan's late reports change nothing.
//
// Shared between the main thread and the scan's threads while their reports travel. The locator is
// shared with its worker too: dropping a session never ends the worker, which winds down alone.
class DQScanSession
{
public:
    // The result store's figures, read where a report arrives.
    struct Figures
    {
        quint64 size = 0;
        quint64 groups = 0;
        quint64 files = 0;
    };

    // A session with a new, idle locator.
    DQScanSession();
    ~DQScanSession();

    DQScanSession(const DQScanSession &) = delete;
    DQScanSession &operator=(const DQScanSession &) = delete;

    const std::shared_ptr<DQDuplicatesLocator> &locator() const { return m_locator; }
    std::shared_ptr<DQDuplicatesController> duplicatesController() const;

    // Starts the scan of the paths (main thread); false for an empty list, and nothing starts.
    // `workerEnded` is called from the main queue once the scan's worker has let go of the locator.
    bool scanPaths(const QStringList &paths, std::function<void()> workerEnded);
    // From a start until the worker has let go (workerEnded). Main thread.
    bool workerRunning() const { return m_workerRunning; }
    void workerEnded() { m_workerRunning = false; }
    // Ends the scan at its next check. Any thread.
    void stopScan();

    // The first error report marks the session; true only for the call that marked it. Any thread.
    bool markErrored() { return !m_errored.exchange(true); }
    bool errored() const { return m_errored.load(); }

    // The figures of the session's store now; zero before the walk has made one. Any thread.
    Figures figures() const;
    static Figures figuresOf(const std::shared_ptr<DQDuplicatesController> &store);

private:
    const std::shared_ptr<DQDuplicatesLocator> m_locator;
    std::atomic<bool> m_errored{false};
    bool m_workerRunning = false;
};
