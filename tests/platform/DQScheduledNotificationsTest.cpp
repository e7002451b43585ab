/*
 * Runs DQScheduledNotifications against a defaults file in a temporary folder. The fixture owns
 * that store and a fake clock, now, which makeSchedule() hands to a schedule, so a test moves time
 * by assigning now; one test keeps the real clock to see the timer fire. Delivery comes either
 * from the event loop, which the tests spin until a signal or a server call shows up, or from a
 * direct call to deliverDueNotifications(). Storage is checked by calling restart() and reading
 * the entries through a new schedule.
 */
#include "platform/DQScheduledNotifications.h"

#include "platform/DQDesktopNotifications.h"
#include "platform/DQTestNotificationBus.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace {

using Notification = DQScheduledNotifications::Notification;
using RepeatInterval = DQScheduledNotifications::RepeatInterval;

// The text needs its trailing Z: without a zone, Qt reads an ISO date as local time and toUTC()
// would shift it by the machine's offset.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// The default repeat has all counts at zero, which repeats() reports as not repeating.
Notification reminder(const QString &identifier, const QDateTime &fireDate, RepeatInterval repeat = {})
{
    Notification notification;
    notification.identifier = identifier;
    notification.title = QStringLiteral("Time to clean up");
    notification.text = QStringLiteral("Look for duplicates again");
    notification.fireDate = fireDate;
    notification.repeatInterval = repeat;
    return notification;
}

// Keeps the order of the list, so comparing its result checks the order of notifications as well
// as which ones are there.
QStringList identifiers(const QList<Notification> &notifications)
{
    QStringList names;
    for (const Notification &notification : notifications)
        names.append(notification.identifier);
    return names;
}

class DQScheduledNotificationsTest : public ::testing::Test
{
protected:
    // The lambda reads now through the fixture at every call, so a later assignment to now reaches
    // schedules that already exist. The clock is swapped before the caller can spin the event
    // loop.
    std::unique_ptr<DQScheduledNotifications> makeSchedule(DQDesktopNotifications *desktop = nullptr)
    {
        auto schedule = std::make_unique<DQScheduledNotifications>(*defaults, desktop);
        schedule->setClockForTesting([this] { return now; });
        return schedule;
    }

    // What a new run of the program sees: the store read back from its file.
    void restart()
    {
        // Has to come first, because the new store below knows only what is in the file. A failed
        // ASSERT here leaves restart() but not the calling test.
        ASSERT_TRUE(defaults->synchronize());
        defaults = std::make_unique<DQUserDefaults>(tree.filePath(QStringLiteral("defaults.plist")));
    }

    // Declared before defaults, whose initializer asks it for a path; members are built in this
    // order and destroyed in reverse.
    dqtest::TempTree tree;
    std::unique_ptr<DQUserDefaults> defaults =
        std::make_unique<DQUserDefaults>(tree.filePath(QStringLiteral("defaults.plist")));
    QDateTime now = utc(QStringLiteral("2024-03-10T12:00:00Z"));
};

TEST_F(DQScheduledNotificationsTest, scheduledNotificationsSurviveARestart)
{
    // The interval's counts are years, months, days and seconds, so this one repeats monthly.
    Notification stored = reminder(QStringLiteral("clean-reminder"), now.addDays(14), {0, 1, 0, 0});
    stored.userInfo = {{QStringLiteral("kind"), QStringLiteral("reminder")}};
    {
        // The inner scope ends this schedule before the restart, so what is read later can only
        // come from the file.
        auto schedule = makeSchedule();
        EXPECT_EQ(schedule->scheduleNotification(stored), QStringLiteral("clean-reminder"));
    }
    restart();
    // Looks at the raw store too, which pins the key and the field name that existing defaults
    // files depend on.
    const QVariantList raw = defaults->arrayForKey(QStringLiteral("DQScheduledNotifications"));
    ASSERT_EQ(raw.size(), 1);
    EXPECT_EQ(raw.first().toMap().value(QStringLiteral("Identifier")).toString(), QStringLiteral("clean-reminder"));

    auto schedule = makeSchedule();
    const auto scheduled = schedule->scheduledNotifications();
    ASSERT_EQ(scheduled.size(), 1);
    const Notification &read = scheduled.first();
    EXPECT_EQ(read.identifier, stored.identifier);
    EXPECT_EQ(read.title, stored.title);
    EXPECT_EQ(read.text, stored.text);
    EXPECT_EQ(read.fireDate, stored.fireDate);
    EXPECT_EQ(read.repeatInterval, stored.repeatInterval);
    EXPECT_EQ(read.userInfo, stored.userInfo);
}

TEST_F(DQScheduledNotificationsTest, schedulingAgainUnderTheSameIdentifierReplacesAndRemovingForgets)
{
    auto schedule = makeSchedule();
    schedule->scheduleNotification(reminder(QStringLiteral("a"), now.addDays(1)));
    schedule->scheduleNotification(reminder(QStringLiteral("b"), now.addDays(2)));
    // Same identifier, later date: the entry for day 1 must vanish, leaving one "a" that is now
    // listed after "b".
    schedule->scheduleNotification(reminder(QStringLiteral("a"), now.addDays(3)));
    // With no identifier given, the schedule makes one up and returns it; the caller needs that
    // value to remove the entry later.
    const QString generated = schedule->scheduleNotification(reminder(QString(), now.addDays(4)));
    EXPECT_FALSE(generated.isEmpty());
    EXPECT_EQ(identifiers(schedule->scheduledNotifications()),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), generated}));

    schedule->removeScheduledNotification(QStringLiteral("a"));
    schedule->removeScheduledNotification(generated);
    schedule->removeScheduledNotification(QStringLiteral("b"));
    EXPECT_TRUE(schedule->scheduledNotifications().isEmpty());
    // Removing the last entry takes the whole key out of the defaults instead of leaving an empty
    // list behind.
    EXPECT_FALSE(defaults->contains(QStringLiteral("DQScheduledNotifications")));
}

TEST_F(DQScheduledNotificationsTest, overdueNotificationsAreDeliveredAtLaunchAndARepeatingOneMovesPastNow)
{
    {
        auto schedule = makeSchedule();
        schedule->scheduleNotification(reminder(QStringLiteral("once"), now.addDays(-1)));
        // Due ten days ago and every seven days since, so by now two dates have been missed: day
        // -10 and day -3.
        schedule->scheduleNotification(reminder(QStringLiteral("weekly"), now.addDays(-10), {0, 0, 7, 0}));
        schedule->scheduleNotification(reminder(QStringLiteral("later"), now.addDays(5)));
    }
    // The first schedule went away before its event loop ran: nothing was delivered yet.
    restart();
    auto schedule = makeSchedule();
    // Attached before the event loop gets to run, so it cannot miss a delivery.
    QSignalSpy delivered(schedule.get(), &DQScheduledNotifications::notificationDelivered);
    ASSERT_TRUE(dqtest::spinUntil([&] { return delivered.count() == 2; }));
    // Keeps spinning after the second delivery, so that an unwanted third one, such as a made-up
    // repetition, would show in the lists below.
    dqtest::spinFor(std::chrono::milliseconds(20));

    // Missed repetitions are not made up for: one notice each, oldest first.
    EXPECT_EQ(identifiers(schedule->deliveredNotifications()),
              (QStringList{QStringLiteral("weekly"), QStringLiteral("once")}));
    const auto scheduled = schedule->scheduledNotifications();
    EXPECT_EQ(identifiers(scheduled), (QStringList{QStringLiteral("weekly"), QStringLiteral("later")}));
    // Steps of seven days from the old date until it lies ahead: -10, -3, +4. The rhythm stays
    // tied to the original date, not to the moment of delivery.
    EXPECT_EQ(scheduled.first().fireDate, now.addDays(4));

    // The delivery must have reached the store as well: after another start, "once" stays gone.
    restart();
    EXPECT_EQ(identifiers(makeSchedule()->scheduledNotifications()),
              (QStringList{QStringLiteral("weekly"), QStringLiteral("later")}));
}

TEST_F(DQScheduledNotificationsTest, aNotificationIsDeliveredByTheTimerWhenItsDateComes)
{
    // Built without makeSchedule() because the timer is under test and has to run against the
    // system clock.
    DQScheduledNotifications schedule(*defaults, nullptr);
    QSignalSpy delivered(&schedule, &DQScheduledNotifications::notificationDelivered);
    schedule.scheduleNotification(reminder(QStringLiteral("soon"), QDateTime::currentDateTimeUtc().addMSecs(30)));
    // Scheduling alone does not deliver; that takes a turn of the event loop, which has not run
    // yet.
    EXPECT_TRUE(schedule.deliveredNotifications().isEmpty());
    ASSERT_TRUE(dqtest::spinUntil([&] { return delivered.count() == 1; }));
    EXPECT_EQ(identifiers(schedule.deliveredNotifications()), QStringList{QStringLiteral("soon")});
    EXPECT_TRUE(schedule.scheduledNotifications().isEmpty());
}

TEST_F(DQScheduledNotificationsTest, aNotificationWaitsUntilItsDate)
{
    auto schedule = makeSchedule();
    schedule->scheduleNotification(reminder(QStringLiteral("tomorrow"), now.addDays(1)));
    schedule->deliverDueNotifications();
    EXPECT_TRUE(schedule->deliveredNotifications().isEmpty());
    // Exactly the fire date, not a moment later: a notification counts as due when its date equals
    // the clock.
    now = now.addDays(1);
    schedule->deliverDueNotifications();
    EXPECT_EQ(identifiers(schedule->deliveredNotifications()), QStringList{QStringLiteral("tomorrow")});
}

TEST_F(DQScheduledNotificationsTest, entriesWithoutIdentifierOrDateAreSkipped)
{
    // Three unusable entries, then a good one: no identifier, a date that is a word rather than a
    // date value, and a plain string in place of a dictionary. Each must be passed over without
    // stopping the reading of those behind it.
    defaults->setObject(QStringLiteral("DQScheduledNotifications"),
                        QVariantList{QVariantMap{{QStringLiteral("Title"), QStringLiteral("no identifier")},
                                                 {QStringLiteral("FireDate"), now}},
                                     QVariantMap{{QStringLiteral("Identifier"), QStringLiteral("no date")},
                                                 {QStringLiteral("FireDate"), QStringLiteral("tomorrow")}},
                                     QStringLiteral("not a dictionary"),
                                     DQScheduledNotifications::toDictionary(reminder(QStringLiteral("good"), now))});
    EXPECT_EQ(identifiers(makeSchedule()->scheduledNotifications()), QStringList{QStringLiteral("good")});
}

// Dates are built as 9:00 local time but passed in and compared as UTC. Where summer time starts
// on 31 March, the 14 days from 20 March to 3 April last 335 hours, not 336, so adding fixed
// seconds would miss 9:00.
TEST(DQScheduledNotificationsRepeatInterval, addsCalendarUnitsInLocalTime)
{
    struct Case
    {
        RepeatInterval interval;
        QDateTime from;
        QDateTime expected;
    };
    // February has no 31st, so one month later is clamped to the 29th, 2024 being a leap year.
    const QDateTime jan31 = QDateTime(QDate(2024, 1, 31), QTime(9, 0));
    const QDateTime local = QDateTime(QDate(2024, 3, 20), QTime(9, 0));
    const Case cases[] = {
        {{0, 0, 7, 0}, local, QDateTime(QDate(2024, 3, 27), QTime(9, 0))},
        {{0, 0, 14, 0}, local, QDateTime(QDate(2024, 4, 3), QTime(9, 0))},
        {{0, 1, 0, 0}, jan31, QDateTime(QDate(2024, 2, 29), QTime(9, 0))},
        {{0, 3, 0, 0}, local, QDateTime(QDate(2024, 6, 20), QTime(9, 0))},
        {{1, 0, 0, 0}, local, QDateTime(QDate(2025, 3, 20), QTime(9, 0))},
        {{0, 0, 0, 90}, local, QDateTime(QDate(2024, 3, 20), QTime(9, 1, 30))},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.interval.repeats());
        EXPECT_EQ(c.interval.after(c.from.toUTC()), c.expected.toUTC()) << c.from.toString().toStdString();
    }
    EXPECT_FALSE((RepeatInterval{}).repeats());
    // A negative step would never carry a date past now, so it counts as not repeating.
    EXPECT_FALSE((RepeatInterval{0, 0, -7, 0}).repeats());
}

TEST_F(DQScheduledNotificationsTest, deliveryShowsTheNotificationAndRemovingItTakesItOffTheDesktop)
{
    // Declared first and so destroyed last, after the server and the client that are connected to
    // it.
    dqtest::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    dqtest::FakeNotificationServer server(bus.connect(QStringLiteral("schedule-server")));
    ASSERT_TRUE(server.isRegistered());
    DQDesktopNotifications desktop(bus.connect(QStringLiteral("schedule-client")));

    auto schedule = makeSchedule(&desktop);
    // Due at once, so the event loop delivers it and moves its date 14 days on; it will not come
    // up again in this test.
    schedule->scheduleNotification(reminder(QStringLiteral("clean"), now, {0, 0, 14, 0}));
    ASSERT_TRUE(dqtest::spinUntil([&] { return server.notifications().size() == 1; }));
    EXPECT_EQ(server.notifications().first().summary, QStringLiteral("Time to clean up"));
    EXPECT_EQ(server.notifications().first().body, QStringLiteral("Look for duplicates again"));
    EXPECT_EQ(schedule->scheduledNotifications().first().fireDate, now.addDays(14));
    ASSERT_TRUE(dqtest::spinUntil([&] { return !schedule->deliveredNotifications().isEmpty(); }));
    // Leaves time for the service's reply to arrive, so this removal covers the case where the
    // notice's number is already known. The second half covers the opposite case.
    dqtest::spinFor(std::chrono::milliseconds(50));
    schedule->removeDeliveredNotification(QStringLiteral("clean"));
    EXPECT_TRUE(schedule->deliveredNotifications().isEmpty());
    ASSERT_TRUE(dqtest::spinUntil([&] { return server.closeCalls().size() == 1; }));
    EXPECT_EQ(server.closeCalls().first(), 41u);

    // Removed the moment it is delivered, before the service's reply named it: it still goes away.
    QObject context;
    // The lambda refers to the local schedule; the connection ends with context, whichever of the
    // two objects goes first.
    QObject::connect(schedule.get(), &DQScheduledNotifications::notificationDelivered, &context,
                     [&](const QString &identifier) { schedule->removeDeliveredNotification(identifier); });
    schedule->scheduleNotification(reminder(QStringLiteral("quick"), now));
    ASSERT_TRUE(dqtest::spinUntil([&] { return server.closeCalls().size() == 2; }));
    EXPECT_EQ(server.closeCalls().last(), 42u);
    EXPECT_TRUE(schedule->deliveredNotifications().isEmpty());
    schedule.reset();
}

} // namespace
