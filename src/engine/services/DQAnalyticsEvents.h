#pragma once

#include <QVariantMap>

#include <atomic>

// Whatever records usage-analytics events. The tracker implements it and registers itself, so the
// services below it (the settings store first of all) can report events without linking the tracker.
class DQAnalyticsSink
{
public:
    virtual ~DQAnalyticsSink() = default;
    // One event: a dictionary of hit parameters ("ec", "ea", "el", "ev"). Called on any thread.
    virtual void trackEventWithParameters(const QVariantMap &parameters) = 0;
};

// The process-wide registry of the analytics sink. Non-owning: whoever registers a sink unregisters
// it (setSink(nullptr)) before destroying it, and no event may be in flight at that moment. Events
// sent while no sink is registered are dropped, which is what a build or test without analytics wants.
class DQAnalyticsEvents
{
public:
    DQAnalyticsEvents() = delete;

    static DQAnalyticsSink *sink() { return slot().load(std::memory_order_acquire); }
    static void setSink(DQAnalyticsSink *sink) { slot().store(sink, std::memory_order_release); }

    // Hands the event to the registered sink, or drops it when there is none.
    static void trackEventWithParameters(const QVariantMap &parameters)
    {
        if (DQAnalyticsSink *current = sink())
            current->trackEventWithParameters(parameters);
    }

private:
    static std::atomic<DQAnalyticsSink *> &slot()
    {
        static std::atomic<DQAnalyticsSink *> registered{nullptr};
        return registered;
    }
};
