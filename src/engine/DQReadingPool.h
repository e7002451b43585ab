#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A small, bounded set of threads that read and compare file content for one scan.
//
// Reading is what a scan waits for, and most of it is independent per file; the scan driver keeps
// its order of decisions on its own thread and hands the reading ahead to this pool. The pool
// belongs to the thread that made it (the scan's worker), which also destroys it: queued work is
// dropped and running work finished before the threads are joined, so the main thread never waits
// for it.
//
// Waiting never deadlocks, even from inside the pool: a task that no thread has begun yet is run
// by whoever waits for it.
class DQReadingPool
{
public:
    class Task;
    using TaskHandle = std::shared_ptr<Task>;

    // threadCount 0 makes a pool without threads: every task runs when it is waited for.
    explicit DQReadingPool(unsigned threadCount);
    ~DQReadingPool();

    DQReadingPool(const DQReadingPool &) = delete;
    DQReadingPool &operator=(const DQReadingPool &) = delete;

    // As many threads as the machine runs at once, but no more than maxThreads: past a few
    // threads the page cache, the disk and the kernel's file table are the limit, and each thread
    // keeps buffers and an allocator arena of its own. Measured on 15 cores at 200,000 files, 8
    // threads against 6: a fifth less wall time from a warm cache and from a cold one, for the
    // same CPU time and under 2 MB more; 12 gain a little more from a cold cache only, for twice
    // that memory.
    static unsigned defaultThreadCount();
    static constexpr unsigned maxThreads = 8;

    unsigned threadCount() const { return unsigned(m_threads.size()); }
    // Whether a thread waits with nothing queued for it: work handed on now starts at once. A
    // hint only, which may be stale by the time it is acted on.
    bool hasIdleThread() const
    {
        return m_waiting.load(std::memory_order_relaxed) > m_queued.load(std::memory_order_relaxed);
    }

    // Queues fn; the handle tells when it ran.
    TaskHandle submit(std::function<void()> fn);
    // Returns once the task ran (here, when no thread had begun it).
    void wait(const TaskHandle &task);

    // Calls fn(i) for every i below count, spread over the pool and the calling thread; returns
    // when all calls returned. The order of the calls is not defined.
    void parallelFor(size_t count, const std::function<void(size_t)> &fn);

private:
    void threadLoop();
    static bool run(Task &task);

    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::deque<TaskHandle> m_queue;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_waiting{0}; // threads waiting for work
    std::atomic<int> m_queued{0};  // tasks in m_queue
};
