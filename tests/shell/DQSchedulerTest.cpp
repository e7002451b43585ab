/*
 * Checks that a scheduler keeps at most one repeating clean reminder in a notification schedule,
 * dated one period ahead of the current time. The tests drive a DQScheduledNotifications over a
 * temporary defaults file. It and the scheduler read the same fixture clock, so moving `now` moves
 * time for both. Reminders are told from other notifications only by whether they repeat, and
 * one-time notifications are put beside them to show that rescheduling and cancelling leave those
 * alone.
 */
#include "shell/DQScheduler.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQScheduledNotifications.h"
#include "platform/DQUserDefaults.h"
#include "shell/DQSchedulePeriod.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using Notification = DQScheduledNotifications::Notification;
using RepeatInterval = DQScheduledNotifications::RepeatInterval;

// The members are built in declaration order and lean on the ones before them: the tree holds the
// defaults file, and the defaults back the schedule. Keep that order when adding one.
class DQSchedulerTest : public ::testing::Test
{
protected:
    std::unique_ptr<DQScheduler> makeScheduler(quint64 option)
    {
        // The clock reads `now` at each call, so a test can move time after the scheduler is made.
        return std::make_unique<DQScheduler>(*schedule, option, [this] { return now; });
    }

    QList<Notification> repeating() const
    {
        QList<Notification> found;
        for (const Notification &notification : schedule->scheduledNotifications()) {
            if (notification.repeats())
                found.append(notification);
        }
        return found;
    }

    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};
    // A winter date, so that the months and the year ahead cross a change of daylight saving time.
    QDateTime now = QDateTime(QDate(2024, 1, 31), QTime(9, 30), Qt::LocalTime).toUTC();
    std::unique_ptr<DQScheduledNotifications> schedule = [this] {
        auto made = std::make_unique<DQScheduledNotifications>(defaults, nullptr);
        // Due times are judged by the same `now` the scheduler counts from. With the system clock,
        // dates counted from January 2024 would be compared with today's.
        made->setClockForTesting([this] { return now; });
        return made;
    }();
};

TEST_F(DQSchedulerTest, eachPeriodSchedulesOneReminderOnePeriodAheadRepeatingByIt)
{
    // Periods are added in local time and only then turned into UTC, so a reminder keeps its 9:30
    // on the wall clock when the offset changes in between. Adding to the UTC value would shift it
    // there.
    const QDateTime local = now.toLocalTime();
    struct Case
    {
        quint64 option;
        const char *description;
        RepeatInterval interval;
        QDateTime fireDate; // invalid: nothing is scheduled
    };
    const Case cases[] = {
        {0, "Never", {1000, 0, 0, 0}, QDateTime()},
        {1, "Weekly", {0, 0, 7, 0}, local.addDays(7)},
        {2, "Once In Two Weeks", {0, 0, 14, 0}, local.addDays(14)},
        // Month ends are kept as the calendar does: 31 January plus a month is 29 February.
        {3, "Monthly", {0, 1, 0, 0}, QDateTime(QDate(2024, 2, 29), QTime(9, 30), Qt::LocalTime)},
        {4, "Once In Three Months", {0, 3, 0, 0}, QDateTime(QDate(2024, 4, 30), QTime(9, 30), Qt::LocalTime)},
        {5, "Once In Six Months", {0, 6, 0, 0}, QDateTime(QDate(2024, 7, 31), QTime(9, 30), Qt::LocalTime)},
        {6, "Annually", {1, 0, 0, 0}, local.addYears(1)},
        // Unknown options read as "Never" but still schedule, out of reach.
        {7, "Never", {1000, 0, 0, 0}, local.addYears(1000)},
        {42, "Never", {1000, 0, 0, 0}, local.addYears(1000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        const DQSchedulePeriod period(c.option);
        EXPECT_EQ(period.optionDescription(), DQLocalizedStrings::localizedString(QString::fromLatin1(c.description)));
        EXPECT_EQ(period.repeatInterval(), c.interval);

        auto scheduler = makeScheduler(c.option);
        // The constructor already schedules a reminder, as the Monthly test below shows by finding
        // one straight after it. This call must replace that one, hence the count of exactly one.
        scheduler->scheduleCleanReminder();
        const QList<Notification> reminders = repeating();
        if (!c.fireDate.isValid()) {
            // The whole list has to be empty here, not just its repeating part, so a reminder
            // stored as one-time would fail too.
            EXPECT_TRUE(schedule->scheduledNotifications().isEmpty());
            continue;
        }
        // An assertion, since first() needs a list that is not empty. It ends the whole test, so
        // the rows after a failing one are not run.
        ASSERT_EQ(reminders.size(), 1);
        EXPECT_EQ(reminders.first().fireDate, c.fireDate.toUTC());
        EXPECT_EQ(reminders.first().repeatInterval, c.interval);
        EXPECT_EQ(reminders.first().title, DQLocalizedStrings::localizedString(DQScheduler::ReminderTitleKey));
        EXPECT_EQ(reminders.first().text, DQLocalizedStrings::localizedString(DQScheduler::ReminderSubtitleKey));
        EXPECT_TRUE(reminders.first().userInfo.isEmpty());
        // Clean up for the next option.
        scheduler->setSchedulePeriod(std::make_shared<const DQSchedulePeriod>(DQSchedulePeriod::Never));
    }
}

// The last call comes on day 5, 5 February, so the one reminder left must fall 14 days later, on
// 19 February. Day 14 would mean the constructor's reminder had stayed, and day 17 the first
// call's.
TEST_F(DQSchedulerTest, schedulingAgainLeavesOneReminderDatedFromTheLastCallAndSparesOneTimeNotifications)
{
    Notification scanDone;
    scanDone.identifier = QStringLiteral("scan-done");
    scanDone.title = QStringLiteral("Scan complete");
    scanDone.fireDate = now.addDays(1);
    schedule->scheduleNotification(scanDone);

    auto scheduler = makeScheduler(DQSchedulePeriod::OnceInTwoWeeks);
    now = now.addDays(3);
    scheduler->scheduleCleanReminder();
    now = now.addDays(2);
    scheduler->scheduleCleanReminder();

    const QList<Notification> reminders = repeating();
    ASSERT_EQ(reminders.size(), 1);
    EXPECT_EQ(reminders.first().fireDate, now.toLocalTime().addDays(14).toUTC());
    // The other entry is scan-done. Its date passed four days earlier, but nothing here asks for
    // delivery, so it is still in the list.
    EXPECT_EQ(schedule->scheduledNotifications().size(), 2);
}

TEST_F(DQSchedulerTest, neverRemovesScheduledAndDeliveredRemindersButNotOneTimeOnes)
{
    auto scheduler = makeScheduler(DQSchedulePeriod::Weekly);
    // The week passes: the reminder is delivered and moves on to the next week.
    now = now.addDays(8);
    schedule->deliverDueNotifications();
    Notification oneTime;
    oneTime.identifier = QStringLiteral("clean-done");
    oneTime.fireDate = now.addSecs(-1);
    schedule->scheduleNotification(oneTime);
    schedule->deliverDueNotifications();
    // The delivered two are the weekly reminder and clean-done. Both assertions make sure there is
    // something to remove in each list; otherwise the checks after Never could pass with nothing
    // done.
    ASSERT_EQ(schedule->deliveredNotifications().size(), 2);
    ASSERT_EQ(repeating().size(), 1);

    scheduler->setSchedulePeriod(std::make_shared<const DQSchedulePeriod>(DQSchedulePeriod::Never));

    EXPECT_TRUE(repeating().isEmpty());
    const QList<Notification> delivered = schedule->deliveredNotifications();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().identifier, QStringLiteral("clean-done"));
}

// Handing back the very object from schedulePeriod() does nothing, while another object with the
// same option counts as a change. Code that wants to leave the date alone must therefore pass the
// same pointer.
TEST_F(DQSchedulerTest, theHeldPeriodChangesNothingWhileANewOneReschedulesEvenWithTheSameOption)
{
    auto scheduler = makeScheduler(DQSchedulePeriod::Monthly);
    // On an empty list value(0) gives a default Notification, so a missing reminder shows up in
    // the validity check and not as a read out of range.
    const QDateTime first = repeating().value(0).fireDate;
    ASSERT_TRUE(first.isValid());

    // It is now 5 February: the untouched reminder stays at 29 February, and the rescheduled one
    // moves to 5 March.
    now = now.addDays(5);
    scheduler->setSchedulePeriod(scheduler->schedulePeriod());
    EXPECT_EQ(repeating().value(0).fireDate, first);

    scheduler->setSchedulePeriod(std::make_shared<const DQSchedulePeriod>(DQSchedulePeriod::Monthly));
    EXPECT_EQ(repeating().value(0).fireDate, now.toLocalTime().addMonths(1).toUTC());
}

} // namespace
