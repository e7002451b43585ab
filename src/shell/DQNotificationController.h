#pragma once

#include "engine/DQNotificationPoster.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

class DQDesktopNotifications;

// Tells the user, with a desktop notification, that a long task has ended while they were busy in
// another application: a scan (with the size of the duplicates found, or nothing found), a clean-up
// or an auto-selection. Nothing is shown while our application is the active one.
//
// The notification goes to the desktop's notification service, which also plays its sound. Without
// a service (no session bus, nobody offering it, or the service refusing) the completion sound is
// played instead, so the user still hears that the work is done.
//
// Callable from any thread: the work hops to the main thread. Registered as the engine's
// notification poster when the shared instance is made.
class DQNotificationController : public DQNotificationPoster
{
public:
    // Keys of a notification description (all values are texts).
    static const QString NotificationTitle;             // "NotificationTitle"
    static const QString NotificationInformativeText;   // "NotificationInformativeText"
    static const QString NotificationActionButtonTitle; // "NotificationActionButtonTitle"
    static const QString NotificationOtherButtonTitle;  // "NotificationOtherButtonTitle"
    static const QString NotificationSound;             // "NotificationSound": a bundled sound file name
    static const QString NotificationFrameworkEvent;    // which kind of task ended (the event names below)

    static const QString ScanFinishedEvent;
    static const QString CleanFinishedEvent;
    static const QString AutoSelectFinishedEvent;

    static const QString CompletionSoundFile; // "CompletionSound.aif"
    static const QString CancelAction;        // the other button's action key

    struct Environment
    {
        // The notification service's client; null: there is none, always the fallback.
        DQDesktopNotifications *desktop = nullptr;
        // Main thread. Default: the application's state is active.
        std::function<bool()> applicationIsActive;
        // Default: DQSoundsController::sharedInstance().playSound.
        std::function<void(const QString &soundKey)> playSound;
        // What a click on the notification (or its action button) does. Default: brings our
        // frontmost window forward.
        std::function<void()> activateApplication;
    };

    // The process's controller on the session's notification service, made once (thread-safe).
    static DQNotificationController &sharedInstance();

    explicit DQNotificationController(Environment environment);
    ~DQNotificationController() override;

    DQNotificationController(const DQNotificationController &) = delete;
    DQNotificationController &operator=(const DQNotificationController &) = delete;

    void postScanCompleteNotificationWithSize(quint64 size) override;
    void postScanCompleteNotificationAndNothingFound() override;
    void postCleanCompleteNotificationWithSize(quint64 size) override;
    void postAutoSelectCompleteNotificationWithSize(quint64 size) override;

    // Delivers one description (keys above).
    void postNotification(const QVariantMap &description);

    // A notification service is there to show them.
    bool notificationsAvailable() const;

    // The description of a finished task; bodyArgument, when not null, fills the body's format.
    static QVariantMap descriptionFor(const QString &titleKey, const QString &bodyKey, const QString &bodyArgument,
                                      const QString &event);

private:
    void postOnMainThread(const QVariantMap &description);
    void playFallbackSound();
    void actionInvoked(quint32 id, const QString &actionKey);
    static void activateFrontmostWindow();

    Environment m_environment;
    QObject *m_context;        // main thread: receives the service's signals
    QSet<quint32> m_postedIds; // main thread only
};
