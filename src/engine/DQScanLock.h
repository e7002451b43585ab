#pragma once

#include <mutex>

// One scan at a time in the whole process. Scans share process-wide state (the folder comparison
// cache, the exclusion rules' preparation, the library readers), so a scan's worker holds this lock
// from its first step to its last; the worker of a newer scan waits here until an older one, told
// to stop, has wound down. Only scan workers take it: the main thread never waits for a scan.
class DQScanLock
{
public:
    DQScanLock() = delete;

    // Blocks until no other scan runs.
    static std::unique_lock<std::mutex> acquire();

private:
    static std::mutex &mutex();
};
