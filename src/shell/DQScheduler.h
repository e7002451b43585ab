#pragma once

#include "platform/DQScheduledNotifications.h"
#include "shell/DQSchedulePeriod.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

// The clean-up reminder: one repeating notification that asks the user to look for duplicates
// again, first one period from now and then every period. Every scan (and every start) schedules it
// afresh, so it comes one full period after the last use; the period "never" removes it.
//
// The reminder is kept by DQScheduledNotifications, which survives a quit and shows what fell due
// in the meantime at the next start. At most one repeating notification exists at a time: each
// scheduling first removes every repeating one, scheduled or already delivered; one-time
// notifications are left alone.
//
// Main thread only, like the schedule it writes to.
class DQScheduler
{
public:
    using Clock = std::function<QDateTime()>;

    static const QString ReminderTitleKey;    // "SpecificTools_CleanReminder_Title"
    static const QString ReminderSubtitleKey; // "SpecificTools_CleanReminder_Subtitle_Simple"

    // The process's scheduler on the shared schedule, made on first use with the period stored in
    // "SchedulerInterval" (which schedules or removes the reminder at once).
    static DQScheduler &sharedInstance();

    // A scheduler on the given schedule, starting with the given option. The clock is "now"
    // (default: the current time).
    DQScheduler(DQScheduledNotifications &notifications, quint64 option, Clock clock = {});

    DQScheduler(const DQScheduler &) = delete;
    DQScheduler &operator=(const DQScheduler &) = delete;

    std::shared_ptr<const DQSchedulePeriod> schedulePeriod() const { return m_schedulePeriod; }
    // Holds the period and schedules the reminder for it (or removes it for "never"). Handing in
    // the period already held does nothing; a new period object always reschedules, even with the
    // same option. A null period is ignored.
    void setSchedulePeriod(std::shared_ptr<const DQSchedulePeriod> period);

    // Replaces any repeating reminder by one for the held period.
    void scheduleCleanReminder();
    // The same, at start-up.
    void rescheduleExistingReminder();

    void scheduleNotificationForPeriod(const DQSchedulePeriod &period);
    void removePreviouslyScheduledNotifications();
    // Now plus the interval in local time.
    QDateTime calculateDeliveryDate(const DQScheduledNotifications::RepeatInterval &interval) const;

    DQScheduledNotifications &userNotificationCenter() const { return m_notifications; }

private:
    DQScheduledNotifications &m_notifications;
    Clock m_clock;
    std::shared_ptr<const DQSchedulePeriod> m_schedulePeriod;
};
