/*
 * Fills the gaps in a set of services and sends analytics events through it. The caller's pieces
 * win; only null pointers and empty functions are replaced by the shared objects.
 */
#include "shell/preferences/DQPreferencesServices.h"

#include "engine/DQIgnoreList.h"
#include "engine/services/BRAnalyticsTracker.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQUserDefaults.h"
#include "shell/DQScheduler.h"

DQPreferencesServices DQPreferencesServices::completed() const
{
    // Works on a copy, so the original keeps its gaps. Calling this on an already completed set
    // changes nothing that is filled.
    DQPreferencesServices services = *this;
    if (!services.defaults)
        services.defaults = &DQUserDefaults::standard();
    if (!services.preferences)
        services.preferences = &DQPreferences::sharedInstance();
    if (!services.ignoreList)
        services.ignoreList = &DQIgnoreList::sharedIgnoreList();
    // The scheduler is looked up when the function is called, not here, so completing the services
    // does not touch it. The two tracking switches below work the same way.
    if (!services.setSchedulePeriod)
        services.setSchedulePeriod = [](std::shared_ptr<const DQSchedulePeriod> period) {
            DQScheduler::sharedInstance().setSchedulePeriod(std::move(period));
        };
    if (!services.isTrackingEnabled)
        services.isTrackingEnabled = [] { return BRAnalyticsTracker::defaultTracker().isEnabled(); };
    if (!services.setTrackingEnabled)
        services.setTrackingEnabled = [](bool enabled) { BRAnalyticsTracker::defaultTracker().setEnabled(enabled); };
    if (!services.trackEvent)
        services.trackEvent = BRAnalyticsTracker::defaultEventHook();
    if (!services.trackView)
        services.trackView = BRAnalyticsTracker::defaultViewHook();
    return services;
}

void DQPreferencesServices::trackPreferencesEvent(const QString &action, const QString &label) const
{
    // An empty hook is skipped, so events may also be sent from services that were never
    // completed.
    if (trackEvent)
        trackEvent({{QStringLiteral("ec"), QStringLiteral("Preferences")},
                    {QStringLiteral("ea"), action},
                    {QStringLiteral("el"), label},
                    {QStringLiteral("ev"), 1}});
}
