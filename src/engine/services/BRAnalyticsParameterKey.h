#pragma once

#include <QString>

// The names of the hit parameters of the analytics collection protocol. Every caller builds its
// event dictionary from these, as a rule {ec, ea, el, ev = 1}; a null QVariant (or one holding
// nullptr) as a value leaves that parameter out.
using BRAnalyticsParameterKey = QString;

inline const BRAnalyticsParameterKey BRAnalyticsHitType = QStringLiteral("t"); // set by the tracker
inline const BRAnalyticsParameterKey BRAnalyticsEventCategory = QStringLiteral("ec");
inline const BRAnalyticsParameterKey BRAnalyticsEventAction = QStringLiteral("ea");
inline const BRAnalyticsParameterKey BRAnalyticsEventLabel = QStringLiteral("el");
inline const BRAnalyticsParameterKey BRAnalyticsEventValue = QStringLiteral("ev"); // integer; negative drops the hit
inline const BRAnalyticsParameterKey BRAnalyticsContentDescription = QStringLiteral("cd"); // the screen name
inline const BRAnalyticsParameterKey BRAnalyticsUserTimingCategory = QStringLiteral("utc");
inline const BRAnalyticsParameterKey BRAnalyticsUserTimingVariable = QStringLiteral("utv");
inline const BRAnalyticsParameterKey BRAnalyticsUserTimingTime = QStringLiteral("utt");
inline const BRAnalyticsParameterKey BRAnalyticsUserTimingLabel = QStringLiteral("utl");
inline const BRAnalyticsParameterKey BRAnalyticsCustomDimension1 = QStringLiteral("cd1");

// The user default that switches analytics on and off (registered as YES at start-up).
inline const QString BRAnalyticsTrackAppKey = QStringLiteral("DQTrackApp");

// Posted for every event hit, once per property it goes to; user info: the hit's parameters plus
// "gaid" (the property) and "postponed" (bool: queued until the user decides).
inline const QString BRAnalyticsEventNotification = QStringLiteral("AnalyticsEvent");
