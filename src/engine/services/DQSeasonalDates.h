#pragma once

#include <QDateTime>

#include <functional>

// The date questions behind the seasonal extras: the autumn promotion and the spring application
// icon. Each answer is worked out afresh from the current local date at every call. The application
// delegate forwards its queries of the same names here.
class DQSeasonalDates
{
public:
    DQSeasonalDates() = delete;

    // The Cyber Monday banners are retired: always NO, on any date.
    static bool shouldShowCyberMonPromos();
    // YES only on 2 December 2013.
    static bool isCyberMondayPeriodNow();
    // YES only on 20 and 21 April 2014.
    static bool isEasterPeriodNow();
    // The Halloween images are retired: always NO.
    static bool isHalloweenPeriodNow();

    // Makes the queries read their "now" from the given function; an empty function restores the clock.
    static void setCurrentDateTimeForTesting(std::function<QDateTime()> now);

private:
    static QDate currentLocalDate();
};
