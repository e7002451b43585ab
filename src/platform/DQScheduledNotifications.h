#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class DQDesktopNotifications;
class DQUserDefaults;

// Notifications to show at a later date, once or repeating, in place of the system's scheduling
// notification centre. They are kept in the user defaults under "DQScheduledNotifications" (an
// array of dictionaries), so they survive a quit; while the program runs a timer delivers each one
// when its date comes, and at start every one whose date has passed is delivered at once. A repeating
// one then moves forward by whole repeat intervals to its first date after now (missed repetitions
// are not made up for, the user gets one notice).
//
// Delivering shows the notification through the desktop notification service (when there is one)
// and adds it to the delivered list, which lasts for the session.
//
// Lives on the main thread; call it there.
class DQScheduledNotifications : public QObject
{
    Q_OBJECT

public:
    static const QString DefaultsKey; // "DQScheduledNotifications"

    // A calendar interval, added in local time so that "one month" stays the same day of the month
    // and a day stays a day across a change of daylight saving time.
    struct RepeatInterval
    {
        int years = 0;
        int months = 0;
        int days = 0;
        qint64 seconds = 0;

        // Only an interval that moves every date forward repeats.
        bool repeats() const;
        QDateTime after(const QDateTime &date) const;
        bool operator==(const RepeatInterval &) const = default;
    };

    struct Notification
    {
        QString identifier; // chosen by scheduleNotification when empty
        QString title;
        QString text;
        QDateTime fireDate;
        RepeatInterval repeatInterval; // none: delivered once
        QVariantMap userInfo;

        bool repeats() const { return repeatInterval.repeats(); }
    };

    using Clock = std::function<QDateTime()>;

    // The program's schedule on the standard defaults and the session's notification service. The
    // application makes it at start-up, so that what fell due while it was not running comes then.
    static DQScheduledNotifications &sharedInstance();

    // A schedule on the given store; desktop may be null (nothing is shown, delivery is still
    // recorded). Overdue notifications are delivered at the next turn of the event loop.
    DQScheduledNotifications(DQUserDefaults &defaults, DQDesktopNotifications *desktop, QObject *parent = nullptr);
    ~DQScheduledNotifications() override;

    // Adds the notification, replacing a scheduled one with the same identifier; answers its identifier.
    QString scheduleNotification(Notification notification);
    QList<Notification> scheduledNotifications() const { return m_scheduled; }
    void removeScheduledNotification(const QString &identifier);

    // Delivered in this session, oldest first. Removing one also takes it off the desktop.
    QList<Notification> deliveredNotifications() const;
    void removeDeliveredNotification(const QString &identifier);

    // Delivers every notification whose date has come and sets the timer for the next one.
    void deliverDueNotifications();

    void setClockForTesting(Clock clock);

    static QVariantMap toDictionary(const Notification &notification);
    // False for a dictionary without an identifier or a fire date.
    static bool fromDictionary(const QVariantMap &dictionary, Notification *notification);

Q_SIGNALS:
    void notificationDelivered(const QString &identifier);

private:
    struct Delivered
    {
        Notification notification;
        quint32 desktopId = 0; // the service's id, 0 until it answered (or without a service)
        quint64 serial = 0;
    };

    void load();
    void save();
    void deliver(const Notification &notification);
    void armTimer();
    QDateTime now() const;

    DQUserDefaults &m_defaults;
    DQDesktopNotifications *m_desktop;
    QList<Notification> m_scheduled;
    QList<Delivered> m_delivered;
    QSet<quint64> m_closeWhenAnswered; // serials removed before the service answered
    quint64 m_nextSerial = 1;
    QTimer m_timer;
    Clock m_clock;
};
