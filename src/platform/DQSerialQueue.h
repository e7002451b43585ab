#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <thread>

// A private worker thread that runs its tasks one at a time, in the order they were queued.
//
// The thread carries the queue's name (as seen by ps and debuggers). Destroying the queue runs
// every task still queued, including tasks that those tasks queue, and then ends the thread; it
// waits for that unless it is called from inside the queue itself. Because the destructor waits,
// destroy a queue from the main thread only when its tasks cannot be waiting for the main thread
// (after quitting began runSync no longer waits, so teardown at quit is safe).
class DQSerialQueue
{
public:
    explicit DQSerialQueue(QString name);
    ~DQSerialQueue();

    DQSerialQueue(const DQSerialQueue &) = delete;
    DQSerialQueue &operator=(const DQSerialQueue &) = delete;

    QString name() const;

    // Thread-safe; also callable from inside a task. The task may hold the queue's last owner: the
    // queue may then be freed on its worker before async has returned, which async allows for.
    void async(std::function<void()> task);

    // Waits until nothing is queued or running; answers false on time-out (a negative time waits
    // without limit) and at once when called from inside the queue, which could never get idle then.
    // For tests and teardown: product code never calls it on the main thread.
    bool waitForIdle(int milliseconds);

    // True while the calling code runs as one of this queue's tasks.
    bool isCurrent() const;

private:
    struct State;
    static void work(const std::shared_ptr<State> &state);

    // Owned jointly by this handle, the worker and every call still inside async or waitForIdle, so
    // that a queue freed from its own task leaves nobody touching freed state.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
