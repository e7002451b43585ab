#include "platform/DQSerialQueue.h"

#include "platform/DQBackground.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

struct DQSerialQueue::State
{
    QString name;
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool busy = false;
    bool stopping = false;
};

namespace {
// The queue whose task the calling thread is running, if any.
thread_local const void *t_currentQueue = nullptr;
} // namespace

DQSerialQueue::DQSerialQueue(QString name) : m_state(std::make_shared<State>())
{
    m_state->name = std::move(name);
    m_thread = std::thread(&DQSerialQueue::work, m_state);
}

DQSerialQueue::~DQSerialQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->workAvailable.notify_all();
    if (isCurrent())
        m_thread.detach(); // the worker drains the rest on its own; it holds the state
    else
        m_thread.join();
}

QString DQSerialQueue::name() const
{
    return m_state->name;
}

void DQSerialQueue::async(std::function<void()> task)
{
    if (!task)
        return;
    // Once the task is queued the worker may run it at once, and the task may free this queue (it
    // can hold the queue's last owner): from then on only our own share of the state is used.
    const std::shared_ptr<State> state = m_state;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->tasks.push_back(std::move(task));
    }
    state->workAvailable.notify_one();
}

bool DQSerialQueue::waitForIdle(int milliseconds)
{
    if (isCurrent())
        return false;
    // The last task may free the queue while we wait; the state stays ours.
    const std::shared_ptr<State> state = m_state;
    std::unique_lock<std::mutex> lock(state->mutex);
    const auto isIdle = [&state] { return state->tasks.empty() && !state->busy; };
    if (milliseconds < 0) {
        state->idle.wait(lock, isIdle);
        return true;
    }
    return state->idle.wait_for(lock, std::chrono::milliseconds(milliseconds), isIdle);
}

bool DQSerialQueue::isCurrent() const
{
    return t_currentQueue == m_state.get();
}

void DQSerialQueue::work(const std::shared_ptr<State> &state)
{
    DQBackground::setCurrentThreadName(state->name);
    t_currentQueue = state.get();
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->workAvailable.wait(lock, [&state] { return !state->tasks.empty() || state->stopping; });
        if (state->tasks.empty())
            break; // stopping, and everything queued has run
        std::function<void()> task = std::move(state->tasks.front());
        state->tasks.pop_front();
        state->busy = true;
        lock.unlock();
        task();
        // Whatever the task captured goes before anyone hears the queue is idle.
        task = nullptr;
        lock.lock();
        state->busy = false;
        if (state->tasks.empty())
            state->idle.notify_all();
    }
    t_currentQueue = nullptr;
}
