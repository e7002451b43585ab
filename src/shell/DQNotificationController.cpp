/*
 * Turns the end of a long task into a desktop notification, or into a sound when none can be
 * shown. Each public post method builds a description map, which postNotification carries to the
 * main thread; there it is dropped if the application is active, and otherwise handed to the
 * notification service. The ids the service answers with are kept in m_postedIds, and the
 * service's later signals are matched against them. m_context ties those signals and the pending
 * answers to this object's lifetime.
 */
#include "shell/DQNotificationController.h"

#include "engine/DQSizeText.h"
#include "platform/DQDesktopNotifications.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQMainThread.h"
#include "platform/ui/DQSoundPlayer.h"
#include "shell/DQSoundsController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

const QString DQNotificationController::NotificationTitle = QStringLiteral("NotificationTitle");
const QString DQNotificationController::NotificationInformativeText = QStringLiteral("NotificationInformativeText");
const QString DQNotificationController::NotificationActionButtonTitle = QStringLiteral("NotificationActionButtonTitle");
const QString DQNotificationController::NotificationOtherButtonTitle = QStringLiteral("NotificationOtherButtonTitle");
const QString DQNotificationController::NotificationSound = QStringLiteral("NotificationSound");
const QString DQNotificationController::NotificationFrameworkEvent = QStringLiteral("NotificationFrameworkEvent");
const QString DQNotificationController::ScanFinishedEvent = QStringLiteral("ScanFinished");
const QString DQNotificationController::CleanFinishedEvent = QStringLiteral("CleanFinished");
const QString DQNotificationController::AutoSelectFinishedEvent = QStringLiteral("AutoSelectFinished");
const QString DQNotificationController::CompletionSoundFile = QStringLiteral("CompletionSound.aif");
// Sent to the service as the button's key and compared again in actionInvoked, so both sides must
// use this same constant.
const QString DQNotificationController::CancelAction = QStringLiteral("cancel");

DQNotificationController &DQNotificationController::sharedInstance()
{
    // Held by pointer and never deleted, so it is not destroyed during static destruction at exit.
    // The initializer runs once even when several threads arrive together, and registers the
    // poster in the same step.
    static DQNotificationController *const instance = [] {
        Environment environment;
        environment.desktop = &DQDesktopNotifications::sessionInstance();
        auto *created = new DQNotificationController(std::move(environment));
        DQNotificationPoster::setPoster(created);
        return created;
    }();
    return *instance;
}

DQNotificationController::DQNotificationController(Environment environment)
    : m_environment(std::move(environment)), m_context(new QObject)
{
    // Each function left empty gets its default here, so the rest of the class calls them without
    // checking. A caller can replace one and keep the others.
    if (!m_environment.applicationIsActive) {
        m_environment.applicationIsActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    }
    if (!m_environment.playSound)
        m_environment.playSound = [](const QString &key) { DQSoundsController::sharedInstance().playSound(key); };
    if (!m_environment.activateApplication)
        m_environment.activateApplication = &DQNotificationController::activateFrontmostWindow;

    QCoreApplication *app = QCoreApplication::instance();
    // The first call may come from a worker, and the context then belongs to that worker's thread.
    // It is moved before the connections are used, so that the lambdas run on the main thread,
    // where m_postedIds lives. An object can only be pushed away by its own thread, which holds
    // here because it was created just above.
    if (app && m_context->thread() != app->thread())
        m_context->moveToThread(app->thread());
    if (m_environment.desktop) {
        QObject::connect(m_environment.desktop, &DQDesktopNotifications::actionInvoked, m_context,
                         [this](quint32 id, const QString &actionKey) { actionInvoked(id, actionKey); });
        // A closed notification can no longer be clicked; dropping its id keeps the set from
        // growing.
        QObject::connect(m_environment.desktop, &DQDesktopNotifications::notificationClosed, m_context,
                         [this](quint32 id, quint32) { m_postedIds.remove(id); });
    }
}

DQNotificationController::~DQNotificationController()
{
    // Another poster may have been registered since, and that one must stay.
    if (DQNotificationPoster::poster() == this)
        DQNotificationPoster::setPoster(nullptr);
    // Deleting the context breaks the connections whose lambdas capture this, and clears the
    // QPointer that a pending notify answer checks.
    delete m_context;
}

QVariantMap DQNotificationController::descriptionFor(const QString &titleKey, const QString &bodyKey,
                                                     const QString &bodyArgument, const QString &event)
{
    // Null, not empty, selects the plain text: QString() takes the body as it stands, while an
    // empty but non-null argument still goes through the format.
    const QString body = bodyArgument.isNull()
                             ? DQLocalizedStrings::localizedString(bodyKey)
                             : DQLocalizedStrings::format(bodyKey, QStringLiteral("Localizable"), bodyArgument);
    return {{NotificationTitle, DQLocalizedStrings::localizedString(titleKey)},
            {NotificationInformativeText, body},
            {NotificationActionButtonTitle,
             DQLocalizedStrings::localizedString(QStringLiteral("NotificationButton_Show"), QStringLiteral("Buttons"))},
            {NotificationOtherButtonTitle, DQLocalizedStrings::localizedString(
                                               QStringLiteral("NotificationButton_Cancel"), QStringLiteral("Buttons"))},
            {NotificationSound, CompletionSoundFile},
            {NotificationFrameworkEvent, event}};
}

void DQNotificationController::postScanCompleteNotificationWithSize(quint64 size)
{
    postNotification(descriptionFor(QStringLiteral("NotificationTitle_ScanComplete"),
                                    QStringLiteral("NotificationInformative_ScanComplete"),
                                    DQSizeText::stringWithSize(size), ScanFinishedEvent));
}

void DQNotificationController::postScanCompleteNotificationAndNothingFound()
{
    postNotification(descriptionFor(QStringLiteral("NotificationTitle_ScanComplete"),
                                    QStringLiteral("NotificationInformative_NothingFound"), QString(),
                                    ScanFinishedEvent));
}

void DQNotificationController::postCleanCompleteNotificationWithSize(quint64 size)
{
    postNotification(descriptionFor(QStringLiteral("NotificationTitle_CleanComplete"),
                                    QStringLiteral("NotificationInformative_CleanComplete"),
                                    DQSizeText::stringWithSize(size), CleanFinishedEvent));
}

void DQNotificationController::postAutoSelectCompleteNotificationWithSize(quint64 size)
{
    postNotification(descriptionFor(QStringLiteral("NotificationTitle_AutoSelectComplete"),
                                    QStringLiteral("NotificationInformative_AutoSelectComplete"),
                                    DQSizeText::stringWithSize(size), AutoSelectFinishedEvent));
}

void DQNotificationController::postNotification(const QVariantMap &description)
{
    // Auto-selection ends on a worker; the application's state and the bus client are main-thread matters.
    DQMainThread::runNowOrAsync([this, description] { postOnMainThread(description); });
}

bool DQNotificationController::notificationsAvailable() const
{
    // Posting does not depend on this answer: postOnMainThread tries to notify and falls back on
    // failure.
    return m_environment.desktop && m_environment.desktop->isAvailable();
}

void DQNotificationController::postOnMainThread(const QVariantMap &description)
{
    // Asked at delivery rather than when the task ended, so a user who has come back in the
    // meantime gets neither a notification nor a sound.
    if (m_environment.applicationIsActive())
        return;

    DQDesktopNotifications::Notification notification;
    notification.summary = description.value(NotificationTitle).toString();
    notification.body = description.value(NotificationInformativeText).toString();
    // A flat list of key and label pairs, so the order matters: the default action with the Show
    // label, then the cancel key with the Cancel label.
    notification.actions =
        QStringList{DQDesktopNotifications::DefaultAction, description.value(NotificationActionButtonTitle).toString(),
                    CancelAction, description.value(NotificationOtherButtonTitle).toString()};
    // The service plays the sound itself; it cannot read our resources, so it gets a file copy.
    const QString sound = description.value(NotificationSound).toString();
    if (!sound.isEmpty()) {
        const QString soundFile = DQSoundPlayer::filePathForSound(sound);
        // Without a file the notification still goes out, only without the sound hint.
        if (!soundFile.isEmpty())
            notification.hints.insert(QStringLiteral("sound-file"), soundFile);
    }

    // The answer may arrive after this object is gone. The lambda tests the context, which the
    // destructor deletes, before it touches any member.
    QPointer<QObject> context(m_context);
    const bool sent = m_environment.desktop && m_environment.desktop->notify(notification, [this, context](quint32 id) {
        if (!context)
            return;
        // The service gives valid notifications an id above zero, so 0 means that it did not
        // accept this one.
        if (id == 0)
            playFallbackSound();
        else
            m_postedIds.insert(id);
    });
    // Covers the case where nothing was sent at all, including a null desktop; a refusal that
    // comes later is handled in the callback above.
    if (!sent)
        playFallbackSound();
}

void DQNotificationController::playFallbackSound()
{
    // The same sound key serves for scans, clean-ups and auto-selections.
    m_environment.playSound(DQSoundsController::CleanDidFinish);
}

void DQNotificationController::actionInvoked(quint32 id, const QString &actionKey)
{
    // Other programs' notifications share the service's signals.
    if (!m_postedIds.contains(id))
        return;
    if (actionKey == CancelAction) {
        // The id stays in the set until the service reports the closing. The desktop pointer is
        // not null here, since this method is reached only through its signal.
        m_environment.desktop->closeNotification(id);
        return;
    }
    // Any key other than cancel lands here, so a click on the notification's body and one on its
    // Show button do the same.
    m_environment.activateApplication();
}

void DQNotificationController::activateFrontmostWindow()
{
    // Usually null at this point, because notifications are posted only while the application is
    // inactive; the search below then finds a window.
    QWindow *window = QGuiApplication::focusWindow();
    if (!window) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *candidate : windows) {
            // Popups, tooltips and tool windows are top-level windows too, but have other types
            // and are passed over.
            if (candidate->isVisible() && (candidate->type() == Qt::Window || candidate->type() == Qt::Dialog)) {
                window = candidate;
                break;
            }
        }
    }
    if (!window)
        return;
    window->raise();
    window->requestActivate();
}
