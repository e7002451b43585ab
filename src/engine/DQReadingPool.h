#pragma once

#include "engine/DQRegularFile.h"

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
//
// How many of its threads take work can follow the reading. Reading what the page cache holds is
// the kernel's work alone, and past a few threads each one costs more in the kernel's shared
// locks than it saves; reading what is still on the disk is waiting, and every thread keeps one
// more read on its way. A pool made with a width for cached reading lets only that many threads
// take work while the reads come from memory, all of them while reads wait for the disk, and
// judges again after every readsJudgedTogether reads (DQRegularFile::readCounts). It starts with
// all of them: a scan's walk comes first and reads no file, and from a cold disk its listings wait
// as reads do, while from the page cache the walk costs about the same CPU time on any number of
// threads. The threads set aside wait on their own, where queued work does not wake them.
class DQReadingPool
{
public:
    class Task;
    using TaskHandle = std::shared_ptr<Task>;

    using ReadCounter = std::function<DQRegularFile::ReadCounts()>;

    // threadCount 0 makes a pool without threads: every task runs when it is waited for. All the
    // threads take work.
    explicit DQReadingPool(unsigned threadCount);
    // threadCount threads, of which threadsWhileCached take work once the reads counted by
    // counter come from memory.
    DQReadingPool(unsigned threadCount, unsigned threadsWhileCached,
                  ReadCounter counter = &DQRegularFile::readCounts);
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
    // The width for cached reading, measured on 15 cores at 200,000 files from a warm cache:
    // against 8 threads, 5 take about a tenth less CPU time for a fifth more wall time; 4 save a
    // few per cent more CPU time for another sixth of wall time.
    static unsigned defaultThreadsWhileCached();
    static constexpr unsigned maxThreadsWhileCached = 5;
    // Reads wait for the disk when at least one in widenAtOneIn waited since the last judgement,
    // and come from memory when fewer than one in narrowBelowOneIn did.
    static constexpr quint64 readsJudgedTogether = 256;
    static constexpr quint64 widenAtOneIn = 16;
    static constexpr quint64 narrowBelowOneIn = 64;

    unsigned threadCount() const { return unsigned(m_threads.size()); }
    // How many threads take work now.
    unsigned width() const { return m_width.load(std::memory_order_relaxed); }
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
    void threadLoop(unsigned index);
    static bool run(Task &task);
    // Called with m_mutex held.
    void judgeReadsLocked();

    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::condition_variable m_widened; // for the threads set aside
    std::deque<TaskHandle> m_queue;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_waiting{0}; // threads waiting for work
    std::atomic<int> m_queued{0};  // tasks in m_queue
    std::atomic<unsigned> m_width{0};
    unsigned m_threadsWhileCached = 0;
    ReadCounter m_counter;
    DQRegularFile::ReadCounts m_judged; // the counts at the last judgement
};
