/*
 * Keeps the repeating clean-up reminder in step with the chosen period. Each accepted change first
 * removes the earlier repeating notifications and then, unless the period is never, schedules one
 * new reminder a full interval from now. The constructor goes through the same path with the
 * stored option, so creating the scheduler also restarts the interval.
 */
#include "shell/DQScheduler.h"

#include "engine/services/DQPreferences.h"
#include "platform/DQLocalizedStrings.h"

const QString DQScheduler::ReminderTitleKey = QStringLiteral("SpecificTools_CleanReminder_Title");
const QString DQScheduler::ReminderSubtitleKey = QStringLiteral("SpecificTools_CleanReminder_Subtitle_Simple");

DQScheduler &DQScheduler::sharedInstance()
{
    static DQScheduler *const instance =
        new DQScheduler(DQScheduledNotifications::sharedInstance(), DQPreferences::sharedInstance().schedulePeriod());
    return *instance;
}

DQScheduler::DQScheduler(DQScheduledNotifications &notifications, quint64 option, Clock clock)
    : m_notifications(notifications), m_clock(std::move(clock))
{
    setSchedulePeriod(std::make_shared<const DQSchedulePeriod>(option));
}

void DQScheduler::setSchedulePeriod(std::shared_ptr<const DQSchedulePeriod> period)
{
    // Compares pointers, not options: a new object with the same option still restarts the
    // interval. Refusing null keeps m_schedulePeriod set from construction on, which
    // scheduleCleanReminder relies on when it dereferences it.
    if (!period || period == m_schedulePeriod)
        return;
    m_schedulePeriod = std::move(period);
    if (m_schedulePeriod->option() != DQSchedulePeriod::Never)
        rescheduleExistingReminder();
    else
        removePreviouslyScheduledNotifications();
}

void DQScheduler::scheduleCleanReminder()
{
    scheduleNotificationForPeriod(*m_schedulePeriod);
}

void DQScheduler::rescheduleExistingReminder()
{
    scheduleCleanReminder();
}

void DQScheduler::scheduleNotificationForPeriod(const DQSchedulePeriod &period)
{
    // Comes before the test for never, so that choosing never still clears the old reminder, and a
    // new period never adds a second one.
    removePreviouslyScheduledNotifications();
    if (period.option() == DQSchedulePeriod::Never)
        return;

    // The desktop's notifications carry a title and a text; the reminder's two buttons have no
    // action anywhere in the program, so they are left out.
    DQScheduledNotifications::Notification reminder;
    reminder.title = DQLocalizedStrings::localizedString(ReminderTitleKey);
    reminder.text = DQLocalizedStrings::localizedString(ReminderSubtitleKey);
    reminder.repeatInterval = period.repeatInterval();
    // For the two-week option the interval is 14 days, so a reminder set on 1 March is first due
    // on 15 March.
    reminder.fireDate = calculateDeliveryDate(reminder.repeatInterval);
    m_notifications.scheduleNotification(reminder);
}

void DQScheduler::removePreviouslyScheduledNotifications()
{
    // The loop runs over its own list, so removing entries from the service does not disturb it.
    const QList<DQScheduledNotifications::Notification> scheduled = m_notifications.scheduledNotifications();
    for (const DQScheduledNotifications::Notification &notification : scheduled) {
        // One-time notifications are left alone; repeating is the only mark by which a reminder is
        // recognized, here and in the delivered list.
        if (notification.repeats())
            m_notifications.removeScheduledNotification(notification.identifier);
    }
    const QList<DQScheduledNotifications::Notification> delivered = m_notifications.deliveredNotifications();
    for (const DQScheduledNotifications::Notification &notification : delivered) {
        if (notification.repeats())
            m_notifications.removeDeliveredNotification(notification.identifier);
    }
}

QDateTime DQScheduler::calculateDeliveryDate(const DQScheduledNotifications::RepeatInterval &interval) const
{
    // An injected clock fixes the present moment; without one it is the current time in UTC.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    const QDateTime date = interval.after(now);
    // Even the 1000 years of an unknown option normally pass: 2030 becomes 3030, a date QDateTime
    // can hold.
    if (date.isValid())
        return date;
    // Out of the calendar's range: as far away as a date can be.
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}
