#pragma once

#include "engine/services/DQAnalyticsEvents.h"

#include <QList>
#include <QVariantMap>

// Collects the analytics events sent while it lives (registered as the process's sink).
class SWTestAnalyticsRecorder : public DQAnalyticsSink
{
public:
    SWTestAnalyticsRecorder() { DQAnalyticsEvents::setSink(this); }
    ~SWTestAnalyticsRecorder() override { DQAnalyticsEvents::setSink(nullptr); }

    void trackEventWithParameters(const QVariantMap &parameters) override { events.append(parameters); }

    QList<QVariantMap> events;
};
