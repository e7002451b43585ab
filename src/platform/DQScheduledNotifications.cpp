/*
 * Keeps a list of pending notifications in memory, mirrors it to the user defaults and delivers
 * entries through one single-shot timer. Scheduling, or removing an entry that is found, changes
 * the list, saves it and arms the timer again. The timeout runs deliverDueNotifications, which
 * drops or advances the due entries, saves, passes copies to deliver and arms the timer for what
 * is left. Delivered entries are held only in memory and are matched by serial number to the ids
 * that the desktop service answers later.
 */
#include "platform/DQScheduledNotifications.h"

#include "platform/DQDesktopNotifications.h"
#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <limits>

const QString DQScheduledNotifications::DefaultsKey = QStringLiteral("DQScheduledNotifications");

namespace {

// These keys are the stored format. Renaming one loses that field from entries already saved, and
// load() drops entries whose identifier or date it cannot find.
const QString kIdentifier = QStringLiteral("Identifier");
const QString kTitle = QStringLiteral("Title");
const QString kText = QStringLiteral("Text");
const QString kFireDate = QStringLiteral("FireDate");
const QString kRepeatYears = QStringLiteral("RepeatYears");
const QString kRepeatMonths = QStringLiteral("RepeatMonths");
const QString kRepeatDays = QStringLiteral("RepeatDays");
const QString kRepeatSeconds = QStringLiteral("RepeatSeconds");
const QString kUserInfo = QStringLiteral("UserInfo");

// A timer this long is re-armed rather than trusted: the clock may jump (a suspend, a time change),
// and a QTimer cannot wait longer than about 24 days anyway.
constexpr qint64 kLongestWaitMilliseconds = 60 * 60 * 1000;

// Walking a very short interval forward over a long absence would take long; after this many steps
// the next date is counted from now instead.
constexpr int kMostRepeatSteps = 10000;

} // namespace

bool DQScheduledNotifications::RepeatInterval::repeats() const
{
    // One negative part rules out repeating even when others are positive: one month less one day
    // answers false. deliverDueNotifications relies on this, because its stepping loop needs dates
    // that move forward.
    if (years < 0 || months < 0 || days < 0 || seconds < 0)
        return false;
    return years > 0 || months > 0 || days > 0 || seconds > 0;
}

QDateTime DQScheduledNotifications::RepeatInterval::after(const QDateTime &date) const
{
    // The calendar parts are added to local wall-clock time, then the seconds. For a daily 09:00
    // where the offset goes from UTC+1 to UTC+2 overnight, 08:00 UTC is followed by 07:00 UTC.
    return date.toLocalTime().addYears(years).addMonths(months).addDays(days).addSecs(seconds).toUTC();
}

DQScheduledNotifications &DQScheduledNotifications::sharedInstance()
{
    static DQScheduledNotifications *const instance = [] {
        // Created on first use and not deleted here, so no destructor runs for it at exit. The
        // first caller may be on another thread; the move takes m_timer along as a child, so
        // timeouts run on the application's thread.
        auto *created =
            new DQScheduledNotifications(DQUserDefaults::standard(), &DQDesktopNotifications::sessionInstance());
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *instance;
}

DQScheduledNotifications::DQScheduledNotifications(DQUserDefaults &defaults, DQDesktopNotifications *desktop,
                                                   QObject *parent)
    : QObject(parent), m_defaults(defaults), m_desktop(desktop), m_timer(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DQScheduledNotifications::deliverDueNotifications);
    load();
    // Overdue ones go out once the program is running, not in the middle of its start.
    m_timer.start(0);
}

DQScheduledNotifications::~DQScheduledNotifications() = default;

void DQScheduledNotifications::setClockForTesting(Clock clock)
{
    m_clock = std::move(clock);
    // The wait was computed from the previous clock, so it has to be worked out again.
    armTimer();
}

QDateTime DQScheduledNotifications::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QVariantMap DQScheduledNotifications::toDictionary(const Notification &notification)
{
    QVariantMap dictionary{{kIdentifier, notification.identifier},
                           {kTitle, notification.title},
                           {kText, notification.text},
                           {kFireDate, notification.fireDate.toUTC()}};
    const RepeatInterval &repeat = notification.repeatInterval;
    // Parts that are zero are left out; fromDictionary reads a missing key as 0, so the round trip
    // keeps them.
    if (repeat.years)
        dictionary.insert(kRepeatYears, qint64(repeat.years));
    if (repeat.months)
        dictionary.insert(kRepeatMonths, qint64(repeat.months));
    if (repeat.days)
        dictionary.insert(kRepeatDays, qint64(repeat.days));
    if (repeat.seconds)
        dictionary.insert(kRepeatSeconds, repeat.seconds);
    if (!notification.userInfo.isEmpty())
        dictionary.insert(kUserInfo, notification.userInfo);
    return dictionary;
}

bool DQScheduledNotifications::fromDictionary(const QVariantMap &dictionary, Notification *notification)
{
    Notification read;
    read.identifier = dictionary.value(kIdentifier).toString();
    read.title = dictionary.value(kTitle).toString();
    read.text = dictionary.value(kText).toString();
    const QVariant date = dictionary.value(kFireDate);
    // Only a real date value is taken. A date stored as text leaves fireDate invalid, and the
    // entry is refused below.
    if (date.metaType().id() == QMetaType::QDateTime)
        read.fireDate = date.toDateTime().toUTC();
    const auto number = [&dictionary](const QString &key) {
        // Clamping comes before the narrowing to int: a stored 5000000000 becomes 2147483647
        // instead of wrapping, and -3 becomes 0.
        return std::clamp<qint64>(dictionary.value(key).toLongLong(), 0, std::numeric_limits<int>::max());
    };
    read.repeatInterval.years = int(number(kRepeatYears));
    read.repeatInterval.months = int(number(kRepeatMonths));
    read.repeatInterval.days = int(number(kRepeatDays));
    read.repeatInterval.seconds = std::max<qint64>(0, dictionary.value(kRepeatSeconds).toLongLong());
    read.userInfo = dictionary.value(kUserInfo).toMap();
    // The caller's notification is written only on success, so a refused dictionary leaves it
    // untouched.
    if (read.identifier.isEmpty() || !read.fireDate.isValid())
        return false;
    *notification = read;
    return true;
}

void DQScheduledNotifications::load()
{
    m_scheduled.clear();
    // Entries refused here stay in the defaults until the next save() writes the list without
    // them.
    const QVariantList stored = m_defaults.arrayForKey(DefaultsKey);
    for (const QVariant &entry : stored) {
        Notification notification;
        if (fromDictionary(entry.toMap(), &notification))
            m_scheduled.append(notification);
        else
            DQLog::write(QStringLiteral("Dropped a scheduled notification without identifier or date."));
    }
}

void DQScheduledNotifications::save()
{
    QVariantList stored;
    for (const Notification &notification : std::as_const(m_scheduled))
        stored.append(toDictionary(notification));
    if (stored.isEmpty())
        m_defaults.removeObject(DefaultsKey);
    else
        m_defaults.setObject(DefaultsKey, stored);
}

QString DQScheduledNotifications::scheduleNotification(Notification notification)
{
    if (notification.identifier.isEmpty())
        notification.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Without a valid date the notification is due at once, and goes out when the timer fires
    // rather than inside this call.
    if (!notification.fireDate.isValid())
        notification.fireDate = now();
    notification.fireDate = notification.fireDate.toUTC();
    // The identifier must be settled before this step, since it selects the entry being replaced.
    // The replacement goes to the end of the list.
    m_scheduled.removeIf([&](const Notification &n) { return n.identifier == notification.identifier; });
    m_scheduled.append(notification);
    save();
    armTimer();
    return notification.identifier;
}

void DQScheduledNotifications::removeScheduledNotification(const QString &identifier)
{
    if (m_scheduled.removeIf([&](const Notification &n) { return n.identifier == identifier; }) == 0)
        return;
    save();
    armTimer();
}

QList<DQScheduledNotifications::Notification> DQScheduledNotifications::deliveredNotifications() const
{
    QList<Notification> delivered;
    for (const Delivered &entry : m_delivered)
        delivered.append(entry.notification);
    return delivered;
}

void DQScheduledNotifications::removeDeliveredNotification(const QString &identifier)
{
    // Goes through the whole list, because a repeating notification leaves one entry per delivery
    // under the same identifier.
    for (auto it = m_delivered.begin(); it != m_delivered.end();) {
        if (it->notification.identifier != identifier) {
            ++it;
            continue;
        }
        if (m_desktop && it->desktopId != 0)
            m_desktop->closeNotification(it->desktopId);
        else if (m_desktop)
            // Still on its way to the service: take it away as soon as the service names it.
            m_closeWhenAnswered.insert(it->serial);
        it = m_delivered.erase(it);
    }
}

void DQScheduledNotifications::deliverDueNotifications()
{
    const QDateTime current = now();
    QList<Notification> due;
    bool changed = false;
    for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
        if (it->fireDate > current) {
            ++it;
            continue;
        }
        // The copy is taken before fireDate moves, so the delivered entry keeps the date it was
        // due.
        due.append(*it);
        changed = true;
        if (!it->repeats()) {
            it = m_scheduled.erase(it);
            continue;
        }
        QDateTime next = it->fireDate;
        // Due at 08:00 with an hourly interval and now 10:30, this steps through 09:00 and 10:00
        // and stops at 11:00. A date equal to now is stepped over too, or it would be due again
        // immediately.
        for (int step = 0; next <= current && step < kMostRepeatSteps; ++step)
            next = it->repeatInterval.after(next);
        // Reached when the step limit ran out: a one-second interval after a day away would need
        // 86400 steps, so the next date becomes now plus one second.
        if (next <= current)
            next = it->repeatInterval.after(current);
        it->fireDate = next;
        ++it;
    }
    // Saved before anything is delivered, so a quit during delivery does not bring the same
    // notifications back at the next start.
    if (changed)
        save();
    std::sort(due.begin(), due.end(),
              [](const Notification &a, const Notification &b) { return a.fireDate < b.fireDate; });
    // Walks a separate list, so a slot on notificationDelivered may schedule or remove
    // notifications without disturbing this loop.
    for (const Notification &notification : std::as_const(due))
        deliver(notification);
    armTimer();
}

void DQScheduledNotifications::deliver(const Notification &notification)
{
    Delivered entry{notification, 0, m_nextSerial++};
    // Recorded before the service is asked, so the answer finds its entry however soon it comes.
    m_delivered.append(entry);
    if (m_desktop) {
        DQDesktopNotifications::Notification shown;
        shown.summary = notification.title;
        shown.body = notification.text;
        const quint64 serial = entry.serial;
        QPointer<DQScheduledNotifications> self(this);
        // The answer may come after this object is gone, hence the guarded pointer. The serial
        // identifies the entry, since list positions shift and identifiers can repeat.
        m_desktop->notify(shown, [self, serial](quint32 id) {
            if (!self)
                return;
            if (self->m_closeWhenAnswered.remove(serial)) {
                if (id != 0)
                    self->m_desktop->closeNotification(id);
                return;
            }
            for (Delivered &delivered : self->m_delivered) {
                if (delivered.serial == serial)
                    delivered.desktopId = id;
            }
        });
    }
    Q_EMIT notificationDelivered(notification.identifier);
}

void DQScheduledNotifications::armTimer()
{
    if (m_scheduled.isEmpty()) {
        m_timer.stop();
        return;
    }
    QDateTime earliest = m_scheduled.first().fireDate;
    for (const Notification &notification : std::as_const(m_scheduled))
        earliest = std::min(earliest, notification.fireDate);
    // An overdue date gives a wait of 0. One 90 minutes away waits 60 minutes, finds nothing due,
    // and is armed again for the remaining 30.
    const qint64 wait = std::clamp<qint64>(now().msecsTo(earliest), 0, kLongestWaitMilliseconds);
    m_timer.start(int(wait));
}
