/*
 * Hands out ownership of one process-wide mutex, created on first use.
 */
#include "engine/DQScanLock.h"

std::mutex &DQScanLock::mutex()
{
    static std::mutex lock;
    return lock;
}

std::unique_lock<std::mutex> DQScanLock::acquire()
{
    return std::unique_lock<std::mutex>(mutex());
}
