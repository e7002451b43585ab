#pragma once

#include <QtGlobal>

#include <atomic>

// The desktop notifications the engine asks for when a long task ends (a scan, a clean-up, an
// auto-selection), posted by the application's notification controller, which registers itself
// here. Callable from any thread; the poster hops to the main thread itself.
class DQNotificationPoster
{
public:
    virtual ~DQNotificationPoster() = default;

    // Sizes are byte counts; each one is shown as the size text.
    virtual void postScanCompleteNotificationWithSize(quint64 size) = 0;
    virtual void postScanCompleteNotificationAndNothingFound() = 0;
    virtual void postCleanCompleteNotificationWithSize(quint64 size) = 0;
    virtual void postAutoSelectCompleteNotificationWithSize(quint64 size) = 0;

    // The registered poster, or null (a build or test without an interface: nothing is posted).
    // Non-owning: whoever registers a poster unregisters it (setPoster(nullptr)) before destroying it.
    static DQNotificationPoster *poster() { return slot().load(std::memory_order_acquire); }
    static void setPoster(DQNotificationPoster *poster) { slot().store(poster, std::memory_order_release); }

private:
    static std::atomic<DQNotificationPoster *> &slot()
    {
        static std::atomic<DQNotificationPoster *> registered{nullptr};
        return registered;
    }
};
