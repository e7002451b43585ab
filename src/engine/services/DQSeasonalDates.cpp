/*
 * Answers the seasonal questions by comparing the local calendar day with fixed dates or with a
 * constant. The dated queries take their day from currentLocalDate(), which reads the system clock
 * unless a replacement function has been installed; that function is the one piece of shared state
 * and is reached only under clockMutex().
 */
#include "engine/services/DQSeasonalDates.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &clockMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()> &testClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

bool DQSeasonalDates::shouldShowCyberMonPromos()
{
    return false;
}

bool DQSeasonalDates::isCyberMondayPeriodNow()
{
    const QDate today = currentLocalDate();
    return today.year() == 2013 && today.month() == 12 && today.day() == 2;
}

bool DQSeasonalDates::isEasterPeriodNow()
{
    const QDate today = currentLocalDate();
    return today.year() == 2014 && today.month() == 4 && (today.day() == 20 || today.day() == 21);
}

bool DQSeasonalDates::isHalloweenPeriodNow()
{
    return false;
}

void DQSeasonalDates::setCurrentDateTimeForTesting(std::function<QDateTime()> now)
{
    QMutexLocker locker(&clockMutex());
    testClock() = std::move(now);
}

QDate DQSeasonalDates::currentLocalDate()
{
    // The function is copied under the lock but called after its release, so a replacement clock
    // may itself call setCurrentDateTimeForTesting() without deadlocking on the non-recursive
    // mutex.
    std::function<QDateTime()> clock;
    {
        QMutexLocker locker(&clockMutex());
        clock = testClock();
    }
    // The user's own calendar day counts, so the moment is read in the local time zone.
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    return now.toLocalTime().date();
}
