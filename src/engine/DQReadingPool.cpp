/*
 * Runs closures on a fixed set of threads that share one queue, while letting any caller that
 * needs a result run the closure itself. Submitted work enters the queue under the pool's mutex
 * and wakes a thread; the thread and a waiting caller then compete to claim it, and the loser
 * either moves on or sleeps until it is done. The same mutex guards the periodic judgement of read
 * counts, which moves the width up or down, and threads whose index is at or past the width sleep
 * on a separate condition.
 */
#include "engine/DQReadingPool.h"

#include "platform/DQBackground.h"

#include <QString>

#include <algorithm>
#include <atomic>

// A unit of work. Whoever moves it out of Pending runs it; the others wait for Done.
class DQReadingPool::Task
{
public:
    enum State : int { Pending, Running, Done };

    explicit Task(std::function<void()> fn) : m_fn(std::move(fn)) {}

    // The compare-exchange succeeds for one caller only, so a task runs once even when a pool
    // thread and a waiter reach it together.
    bool claim()
    {
        int expected = Pending;
        return m_state.compare_exchange_strong(expected, Running, std::memory_order_acq_rel);
    }

    // Call only after claim() returned true.
    void runClaimed()
    {
        m_fn();
        m_fn = nullptr; // lets go of what the work captured as soon as it is over
        {
            // Storing Done under the mutex keeps a waiter from checking the state, missing the
            // notification and then sleeping forever.
            std::lock_guard lock(m_mutex);
            m_state.store(Done, std::memory_order_release);
        }
        m_done.notify_all();
    }

    void waitUntilDone()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_state.load(std::memory_order_acquire) == Done; });
    }

private:
    std::function<void()> m_fn;
    std::atomic<int> m_state{Pending};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

DQReadingPool::DQReadingPool(unsigned threadCount) : DQReadingPool(threadCount, threadCount, nullptr) {}

// With equal widths there is nothing to switch between, so the counter is dropped and judging
// returns at once.
DQReadingPool::DQReadingPool(unsigned threadCount, unsigned threadsWhileCached, ReadCounter counter)
    : m_width(threadCount)
    , m_threadsWhileCached(std::min(threadsWhileCached, threadCount))
    , m_counter(m_threadsWhileCached < threadCount ? std::move(counter) : nullptr)
{
    if (m_counter)
        m_judged = m_counter();
    m_threads.reserve(threadCount);
    for (unsigned i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this, i] { threadLoop(i); });
}

DQReadingPool::~DQReadingPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        // Dropped tasks stay Pending, so whoever still holds a handle can run one by waiting on
        // it.
        m_queue.clear();
        m_queued.store(0, std::memory_order_relaxed);
    }
    m_wakeUp.notify_all();
    m_widened.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

unsigned DQReadingPool::defaultThreadCount()
{
    const unsigned machine = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the number is unknown; the clamp makes that one
    // thread.
    return std::clamp(machine, 1u, maxThreads);
}

unsigned DQReadingPool::defaultThreadsWhileCached()
{
    return std::min(defaultThreadCount(), maxThreadsWhileCached);
}

void DQReadingPool::judgeReadsLocked()
{
    if (!m_counter)
        return;
    const DQRegularFile::ReadCounts now = m_counter();
    const quint64 reads = now.reads - m_judged.reads;
    // Leaving m_judged untouched here lets small batches add up until there are enough reads to
    // judge.
    if (reads < readsJudgedTogether)
        return;
    const quint64 waited = now.waited - m_judged.waited;
    m_judged = now;
    const unsigned before = m_width.load(std::memory_order_relaxed);
    unsigned width = before;
    // For 256 reads, 16 waits widen (16 * 16 = 256) and 3 narrow (3 * 64 = 192); 4 to 15 keep the
    // width, so it does not flip around a single limit.
    if (waited * widenAtOneIn >= reads)
        width = unsigned(m_threads.size());
    else if (waited * narrowBelowOneIn < reads)
        width = m_threadsWhileCached;
    if (width == before)
        return;
    m_width.store(width, std::memory_order_relaxed);
    if (width > before)
        m_widened.notify_all();
    else
        m_wakeUp.notify_all(); // the threads now past the width step aside
}

bool DQReadingPool::run(Task &task)
{
    if (!task.claim())
        return false;
    task.runClaimed();
    return true;
}

DQReadingPool::TaskHandle DQReadingPool::submit(std::function<void()> fn)
{
    auto task = std::make_shared<Task>(std::move(fn));
    if (m_threads.empty())
        return task;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(task);
        m_queued.fetch_add(1, std::memory_order_relaxed);
        judgeReadsLocked();
    }
    m_wakeUp.notify_one();
    return task;
}

void DQReadingPool::wait(const TaskHandle &task)
{
    if (!task)
        return;
    if (!run(*task))
        task->waitUntilDone();
}

void DQReadingPool::parallelFor(size_t count, const std::function<void(size_t)> &fn)
{
    if (count == 0)
        return;
    auto next = std::make_shared<std::atomic<size_t>>(0);
    // Holding fn by reference is sound because parallelFor waits for each helper before returning.
    const auto drain = [next, count, &fn] {
        for (size_t i = next->fetch_add(1, std::memory_order_relaxed); i < count;
             i = next->fetch_add(1, std::memory_order_relaxed))
            fn(i);
    };
    // The calling thread drains too, so 3 items need at most 2 helpers and a single item needs
    // none.
    const size_t helpers = std::min<size_t>(width(), count - 1);
    std::vector<TaskHandle> tasks;
    tasks.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i)
        tasks.push_back(submit(drain));
    drain();
    // A helper that never started finds nothing left and returns at once when run here.
    for (const TaskHandle &task : tasks)
        wait(task);
}

void DQReadingPool::threadLoop(unsigned index)
{
    DQBackground::setCurrentThreadName(QStringLiteral("Dupliqa reader"));
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto outside = [this, index] { return index >= m_width.load(std::memory_order_relaxed); };
        m_widened.wait(lock, [this, &outside] { return m_closing || !outside(); });
        if (m_closing)
            return;
        m_waiting.fetch_add(1, std::memory_order_relaxed);
        m_wakeUp.wait(lock, [this, &outside] { return m_closing || !m_queue.empty() || outside(); });
        m_waiting.fetch_sub(1, std::memory_order_relaxed);
        if (m_closing)
            return;
        judgeReadsLocked();
        if (outside()) {
            if (!m_queue.empty())
                m_wakeUp.notify_one(); // the work this thread was woken for goes to another
            continue;
        }
        TaskHandle task = std::move(m_queue.front());
        m_queue.pop_front();
        m_queued.fetch_sub(1, std::memory_order_relaxed);
        lock.unlock();
        // A waiter may have claimed this task while it was queued; run() then does nothing.
        run(*task);
        task.reset(); // what the work captured goes before the lock is taken again
        lock.lock();
    }
}
