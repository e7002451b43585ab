#pragma once

#include "platform/DQScheduledNotifications.h"

#include <QString>
#include <QtGlobal>

// One choice of how often the user wants to be reminded to look for duplicates again, as stored in
// the user default "SchedulerInterval": 0 never, 1 weekly, 2 once in two weeks, 3 monthly, 4 once in
// three months, 5 once in six months, 6 annually. Any other number reads as "never" in its
// description, yet stands for 1000 years if it is ever scheduled.
class DQSchedulePeriod
{
public:
    enum Option : quint64 {
        Never = 0,
        Weekly = 1,
        OnceInTwoWeeks = 2,
        Monthly = 3,
        OnceInThreeMonths = 4,
        OnceInSixMonths = 5,
        Annually = 6,
    };

    DQSchedulePeriod() = default;
    explicit DQSchedulePeriod(quint64 option) : m_option(option) {}

    quint64 option() const { return m_option; }
    void setOption(quint64 option) { m_option = option; }

    // The localized name of the period ("Weekly", "Monthly", ...; "Never" for 0 and unknown options).
    QString optionDescription() const;
    // How far one period reaches, as calendar units added in local time.
    DQScheduledNotifications::RepeatInterval repeatInterval() const;

    // Days in a week of the calendar in use.
    static int daysInWeek();

private:
    quint64 m_option = Never;
};
