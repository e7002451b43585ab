#include "shell/DQSchedulePeriod.h"

#include "platform/DQLocalizedStrings.h"

QString DQSchedulePeriod::optionDescription() const
{
    const char *key = "Never";
    switch (m_option) {
    case Weekly:
        key = "Weekly";
        break;
    case OnceInTwoWeeks:
        key = "Once In Two Weeks";
        break;
    case Monthly:
        key = "Monthly";
        break;
    case OnceInThreeMonths:
        key = "Once In Three Months";
        break;
    case OnceInSixMonths:
        key = "Once In Six Months";
        break;
    case Annually:
        key = "Annually";
        break;
    default:
        break;
    }
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key));
}

DQScheduledNotifications::RepeatInterval DQSchedulePeriod::repeatInterval() const
{
    DQScheduledNotifications::RepeatInterval interval;
    switch (m_option) {
    case Weekly:
        interval.days = daysInWeek();
        break;
    case OnceInTwoWeeks:
        interval.days = 2 * daysInWeek();
        break;
    case Monthly:
        interval.months = 1;
        break;
    case OnceInThreeMonths:
        interval.months = 3;
        break;
    case OnceInSixMonths:
        interval.months = 6;
        break;
    case Annually:
        interval.years = 1;
        break;
    default:
        // "Never" still has a length, so a reminder scheduled for it lies out of reach.
        interval.years = 1000;
        break;
    }
    return interval;
}

int DQSchedulePeriod::daysInWeek()
{
    // Every calendar Qt offers (Gregorian, Julian, Milanković, Jalali, Islamic civil) has a
    // seven-day week.
    return 7;
}
