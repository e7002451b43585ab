#include "platform/DQMainThread.h"

#include "platform/DQLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<bool> s_quitting{false};

// How long a waiting runSync sleeps between looks at the quitting flag. Quitting wakes nobody
// directly, so this bounds how long a worker keeps waiting after it began.
constexpr std::chrono::milliseconds waitSlice(10);

void logDropped(const char *what)
{
    // Only tools without an application get here; one line is enough to explain lost work.
    static std::once_flag once;
    std::call_once(once, [what] {
        DQLog::write(QStringLiteral("DQMainThread: no application, %1 dropped").arg(QString::fromLatin1(what)));
    });
}

// A block handed to the main thread by runSync. The state moves Pending -> Running -> Done on the
// main thread, or Pending -> Cancelled when the caller gives up or the posted event dies unrun;
// whoever wins the compare-and-swap out of Pending decides, so a block never runs after its
// caller stopped waiting.
enum SyncState : int { Pending, Running, Done, Cancelled };

struct SyncCall
{
    std::atomic<int> state{Pending};
    std::mutex mutex;
    std::condition_variable settled;
    std::function<void()> fn;

    bool leavePending(int to)
    {
        bool won = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            int expected = Pending;
            won = state.compare_exchange_strong(expected, to);
        }
        if (won)
            settled.notify_all();
        return won;
    }

    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            state.store(Done);
        }
        settled.notify_all();
    }

    void runOnMainThread()
    {
        if (!leavePending(Running))
            return;
        // Settles also when fn throws, so the waiting caller is never left hanging.
        struct Finisher
        {
            SyncCall *call;
            ~Finisher() { call->finish(); }
        } finisher{this};
        std::function<void()> block = std::move(fn);
        block();
    }
};

// Travels inside the posted block. Qt deletes unrun events when their receiver or the event queue
// goes away; the ticket then tells the caller at once instead of at the next quitting check.
struct SyncTicket
{
    explicit SyncTicket(std::shared_ptr<SyncCall> c) : call(std::move(c)) {}
    SyncTicket(const SyncTicket &) = delete;
    SyncTicket &operator=(const SyncTicket &) = delete;
    ~SyncTicket() { call->leavePending(Cancelled); }

    const std::shared_ptr<SyncCall> call;
};

// Blocks travel to the main thread inside posted events, but Qt's event queue hands them over
// under a lock inside Qt, which a ThreadSanitizer build cannot see (Qt is not built with it). So
// each block is also put in and taken out of its event under this lock of ours: it orders the
// handover for the sanitizer at the cost of one uncontended lock per block. Recursive, because Qt
// may delete an event it refuses inside postEvent, while the poster holds the lock.
std::recursive_mutex s_handoff;

int blockEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

class BlockEvent final : public QEvent
{
public:
    // Made under s_handoff, so everything the block carries is ordered before the main thread
    // takes it.
    explicit BlockEvent(std::function<void()> fn) : QEvent(QEvent::Type(blockEventType())), m_fn(std::move(fn)) {}

    // A block deleted unrun (its receiver or the event queue went away) is released here.
    ~BlockEvent() override
    {
        std::function<void()> unrun;
        std::lock_guard<std::recursive_mutex> lock(s_handoff);
        unrun = std::move(m_fn);
    }

    // The block of a block event, or none for another event. Even the event's type is read under
    // the lock: the event was made on the posting thread.
    static std::function<void()> take(QEvent *event)
    {
        std::lock_guard<std::recursive_mutex> lock(s_handoff);
        if (event->type() != blockEventType())
            return {};
        return std::move(static_cast<BlockEvent *>(event)->m_fn);
    }

private:
    std::function<void()> m_fn;
};

// The main thread's end of the handover; made with the application and destroyed with it, which
// deletes the blocks still posted to it unrun.
class BlockReceiver final : public QObject
{
public:
    explicit BlockReceiver(QObject *parent);
    ~BlockReceiver() override;

protected:
    // Qt hands events of registered types here, and only blocks are ever posted to this object.
    void customEvent(QEvent *event) override
    {
        if (const std::function<void()> block = BlockEvent::take(event))
            block();
    }
};

BlockReceiver *s_receiver = nullptr; // guarded by s_handoff

BlockReceiver::BlockReceiver(QObject *parent) : QObject(parent)
{
    std::lock_guard<std::recursive_mutex> lock(s_handoff);
    s_receiver = this;
}

BlockReceiver::~BlockReceiver()
{
    std::lock_guard<std::recursive_mutex> lock(s_handoff);
    if (s_receiver == this)
        s_receiver = nullptr;
}

// Drops fn when there is no receiver (no application, or it is being destroyed).
void postToMainThread(std::function<void()> fn)
{
    std::lock_guard<std::recursive_mutex> lock(s_handoff);
    // Posted under the lock too, so the receiver cannot be destroyed meanwhile.
    if (s_receiver)
        QCoreApplication::postEvent(s_receiver, new BlockEvent(std::move(fn)));
}

void hookApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // A new application starts serving again (only tests ever make a second one).
    s_quitting.store(false);
    new BlockReceiver(app);
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { DQMainThread::beginQuitting(); });
    // Past this point nothing will serve posted blocks any more.
    qAddPostRoutine([] { DQMainThread::beginQuitting(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(hookApplication)

bool DQMainThread::isMainThread()
{
    if (const QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return gettid() == getpid();
}

void DQMainThread::runAsync(std::function<void()> fn)
{
    if (!fn)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        logDropped("asynchronous block");
        return;
    }
    postToMainThread(std::move(fn));
}

void DQMainThread::runNowOrAsync(std::function<void()> fn)
{
    if (!fn)
        return;
    if (isMainThread())
        fn();
    else
        runAsync(std::move(fn));
}

bool DQMainThread::runSync(std::function<void()> fn)
{
    if (!fn)
        return true;
    if (isMainThread()) {
        fn();
        return true;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || isQuitting())
        return false;

    auto call = std::make_shared<SyncCall>();
    call->fn = std::move(fn);
    {
        auto ticket = std::make_shared<SyncTicket>(call);
        postToMainThread([ticket] { ticket->call->runOnMainThread(); });
    }

    std::unique_lock<std::mutex> lock(call->mutex);
    for (;;) {
        const int state = call->state.load();
        if (state == Done)
            return true;
        if (state == Cancelled)
            return false;
        if (state == Pending && isQuitting()) {
            int expected = Pending;
            if (call->state.compare_exchange_strong(expected, Cancelled))
                return false;
            continue; // the main thread took it just now: wait for it
        }
        call->settled.wait_for(lock, waitSlice);
    }
}

void DQMainThread::runAfter(QObject *context, int milliseconds, std::function<void()> fn)
{
    if (!context || !fn)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        logDropped("delayed block");
        return;
    }
    const int delay = std::max(0, milliseconds);
    if (!isMainThread()) {
        // Timers belong to the thread that starts them; start this one on the main thread.
        runAsync([guard = QPointer<QObject>(context), delay, fn = std::move(fn)]() mutable {
            if (guard)
                runAfter(guard.data(), delay, std::move(fn));
        });
        return;
    }
    if (context->thread() == app->thread()) {
        QTimer::singleShot(delay, context, std::move(fn));
        return;
    }
    // A context of another thread would run fn on that thread; keep fn on the main thread and only
    // watch the context's lifetime.
    QTimer::singleShot(delay, app, [guard = QPointer<QObject>(context), fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

void DQMainThread::beginQuitting()
{
    s_quitting.store(true);
}

bool DQMainThread::isQuitting()
{
    return s_quitting.load();
}

void DQMainThread::resetQuittingForTesting()
{
    s_quitting.store(false);
}
