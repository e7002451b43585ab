#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class DQIgnoreList;
class DQPreferences;
class DQSchedulePeriod;
class DQUserDefaults;

// What the preferences window works on. Left empty, each piece is the program's own: the standard
// user defaults, the settings store, the exclusion rules, the clean-up scheduler and the analytics
// tracker. Tests hand in their own.
struct DQPreferencesServices
{
    DQUserDefaults *defaults = nullptr; // the remembered frame and the always/never-select lists
    DQPreferences *preferences = nullptr;
    DQIgnoreList *ignoreList = nullptr;
    std::function<void(std::shared_ptr<const DQSchedulePeriod> period)> setSchedulePeriod;
    std::function<bool()> isTrackingEnabled;
    std::function<void(bool enabled)> setTrackingEnabled;
    std::function<void(const QVariantMap &parameters)> trackEvent;
    std::function<void(const QString &screen)> trackView;

    // An event of the preferences: category "Preferences", value 1.
    void trackPreferencesEvent(const QString &action, const QString &label) const;

    // The same with every empty piece filled in.
    DQPreferencesServices completed() const;
};
