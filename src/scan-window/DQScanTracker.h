#pragma once

#include "scan-window/DQScanSession.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// Follows the scan window's current scan through the engine's notifications. Progress, errors and
// refused roots arrive on the scan's threads, the finish on the main thread while the worker waits.
// Where a report arrives the tracker only matches its sender to the current session, reads the
// store's figures and stops a failed scan there and then; every other step goes to the main queue,
// tagged with the session, to the handlers. Reports of any other locator are dropped, and so are a
// failed session's later reports.
//
// Made, given sessions and destroyed on the main thread; handlers run there, never after the
// tracker has gone.
class DQScanTracker
{
public:
    using Session = std::shared_ptr<DQScanSession>;

    struct Handlers
    {
        std::function<void(const Session &session, double percentage, const DQScanSession::Figures &figures)> progress;
        std::function<void(const Session &session)> finished;
        // The session's first error; the scan has been stopped already.
        std::function<void(const Session &session)> errorOccured;
        // A dropped root is excluded (system false) or a protected system location (system true).
        std::function<void(const Session &session, bool system)> droppedFilesAreRefused;
    };

    explicit DQScanTracker(Handlers handlers);
    ~DQScanTracker();

    DQScanTracker(const DQScanTracker &) = delete;
    DQScanTracker &operator=(const DQScanTracker &) = delete;

    // The session whose reports count from now on (none: no report counts).
    void setCurrent(const Session &session);

private:
    // What the observers share with the tracker; they outlive it while reports are on their way.
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::vector<quint64> m_observers;
};
