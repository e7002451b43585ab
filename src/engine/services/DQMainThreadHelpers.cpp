#include "engine/services/DQMainThreadHelpers.h"

#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"

#include <QMetaObject>
#include <QTimer>

#include <climits>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The end of one wait. The first signal settles it; the completion and the notification observer
// share it, so whichever of them comes late (even after the waiter returned) finds it settled.
class WaitGate
{
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_open)
                return;
            m_open = true;
        }
        m_opened.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

void runAndWait(const DQMainThreadHelpers::CompletionBlock &block, const std::shared_ptr<WaitGate> &gate)
{
    if (!block)
        return;
    block([gate] { gate->open(); });
    gate->wait();
}

} // namespace

bool DQMainThreadHelpers::runOnMainQueueSync(const void *sender, const Block &block)
{
    if (!sender)
        DQLog::write(QStringLiteral("runOnMainQueueSync: aSender could not be nil!"));
    return performBlockOnMainThread(block, true);
}

void DQMainThreadHelpers::runOnMainQueueAsync(const void *sender, const Block &block)
{
    if (!sender)
        DQLog::write(QStringLiteral("runOnMainQueueAsync: aSender could not be nil!"));
    DQMainThread::runNowOrAsync(block);
}

void DQMainThreadHelpers::runOnMainDispatchQueue(const Block &block)
{
    DQMainThread::runNowOrAsync(block);
}

void DQMainThreadHelpers::runAndWaitForCompletion(const CompletionBlock &block)
{
    runAndWait(block, std::make_shared<WaitGate>());
}

void DQMainThreadHelpers::runAndWaitForCompletionOrAgentInterruption(const CompletionBlock &block)
{
    if (!block)
        return;
    const auto gate = std::make_shared<WaitGate>();
    DQNotificationCenter &center = DQNotificationCenter::defaultCenter();
    // Observed before the work starts, so an interruption during the block itself still counts.
    const DQNotificationCenter::ObserverId observer =
        center.addObserver(QStringLiteral("PrivilegedAgentHasInterrupted"), nullptr, nullptr,
                           [gate](const DQNotification &) { gate->open(); });
    struct ObserverRemover
    {
        DQNotificationCenter &center;
        DQNotificationCenter::ObserverId id;
        ~ObserverRemover() { center.removeObserver(id); }
    } remover{center, observer};
    runAndWait(block, gate);
}

void DQMainThreadHelpers::performBlock(QObject *context, const Block &block, double afterDelay)
{
    if (!context || !block)
        return;
    const double milliseconds = std::ceil(afterDelay * 1000.0);
    const int delay = milliseconds <= 0 ? 0 : milliseconds >= INT_MAX ? INT_MAX : int(milliseconds);
    // The timer must start on the context's own thread; queued there when we are elsewhere. Both
    // the hop and the timer are dropped with the context.
    QMetaObject::invokeMethod(
        context, [context, delay, block] { QTimer::singleShot(delay, context, block); }, Qt::AutoConnection);
}

bool DQMainThreadHelpers::performBlockOnMainThread(const Block &block, bool waitUntilDone)
{
    if (waitUntilDone)
        return DQMainThread::runSync(block);
    DQMainThread::runAsync(block);
    return true;
}
