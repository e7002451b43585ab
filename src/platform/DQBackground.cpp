#include "platform/DQBackground.h"

#include <QThreadPool>

#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {
// The kernel's limit for a thread name, without the terminating zero.
constexpr qsizetype maxThreadNameBytes = 15;

// Work for the global pool waits here, under a lock of ours, instead of travelling inside the
// pool's runnables: the pool hands its runnables over under locks inside Qt, which a
// ThreadSanitizer build cannot see (Qt is not built with it). Each runnable takes the oldest job.
struct PoolJobs
{
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
};

PoolJobs &poolJobs()
{
    // Never destroyed: the pool's threads may still be winding down while the statics go.
    static PoolJobs *const jobs = new PoolJobs;
    return *jobs;
}
} // namespace

void DQBackground::runOnGlobalPool(std::function<void()> fn)
{
    if (!fn)
        return;
    PoolJobs &pending = poolJobs();
    {
        std::lock_guard<std::mutex> lock(pending.mutex);
        pending.jobs.push_back(std::move(fn));
    }
    QThreadPool::globalInstance()->start([] {
        PoolJobs &queued = poolJobs();
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(queued.mutex);
            job = std::move(queued.jobs.front());
            queued.jobs.pop_front();
        }
        job();
    });
}

void DQBackground::startDetachedThread(QString name, std::function<void()> fn)
{
    if (!fn)
        return;
    std::thread([name = std::move(name), fn = std::move(fn)] {
        setCurrentThreadName(name);
        fn();
    }).detach();
}

void DQBackground::setCurrentThreadName(const QString &name)
{
    const QByteArray bytes = systemThreadName(name);
    pthread_setname_np(pthread_self(), bytes.constData());
}

QByteArray DQBackground::systemThreadName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.size() <= maxThreadNameBytes)
        return bytes;
    qsizetype end = maxThreadNameBytes;
    // Step back over continuation bytes so the cut falls before a character, not inside it.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}
