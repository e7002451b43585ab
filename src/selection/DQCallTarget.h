#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// An object the selecting controller calls from its queue but does not own (its delegate, its
// display), which the owner may clear or replace at any time from any thread, typically the main
// thread when a window goes away. set() returns only once no call to the earlier target is still
// running, so the owner may destroy it right after; calls on the setting thread itself are not
// waited for (a target may clear itself from its own call). Calls to the target therefore must
// never wait for the thread that may clear it: the main thread.
template<typename Target>
class DQCallTarget
{
public:
    Target *get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_target;
    }

    void set(Target *target)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_target = target;
        const unsigned long long generation = ++m_generation;
        const std::thread::id self = std::this_thread::get_id();
        m_callEnded.wait(lock, [&] {
            return std::none_of(m_running.begin(), m_running.end(),
                                [&](const Call &call) { return call.generation < generation && call.thread != self; });
        });
    }

    // Clears the target without waiting: for an owner that goes without destroying the target.
    void forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target = nullptr;
        ++m_generation;
    }

    // Calls fn(target) unless there is no target.
    template<typename Fn>
    void call(Fn &&fn)
    {
        Target *target = nullptr;
        Call call;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_target)
                return;
            target = m_target;
            call = {m_generation, std::this_thread::get_id()};
            m_running.push_back(call);
        }
        // Ends the call also when fn throws, so that no setter is left waiting.
        struct Ending
        {
            DQCallTarget &owner;
            const Call &call;
            ~Ending() { owner.ended(call); }
        } ending{*this, call};
        fn(*target);
    }

private:
    struct Call
    {
        unsigned long long generation = 0;
        std::thread::id thread;
    };

    void ended(const Call &call)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = std::find_if(m_running.begin(), m_running.end(), [&call](const Call &running) {
                return running.generation == call.generation && running.thread == call.thread;
            });
            if (it != m_running.end())
                m_running.erase(it);
        }
        m_callEnded.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_callEnded;
    Target *m_target = nullptr;
    unsigned long long m_generation = 0; // bumped by every change of the target
    std::vector<Call> m_running;         // calls in progress, a few at most
};
