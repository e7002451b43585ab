/*
 * Fills the collector's hooks with calls into the program's own controllers. The lambdas capture
 * nothing and look up their shared instance only when called, so building the set does not reach
 * for those controllers; the settings store is the exception, as its address is taken at once.
 * runRemoval is left empty, which leaves removals to the engine.
 */
#include "collector/DQCollectorServices.h"

#include "collector/DQPromotionDecision.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQFileManagerReveal.h"
#include "shell/DQNotificationController.h"
#include "shell/DQScheduler.h"
#include "shell/DQSharingController.h"
#include "shell/DQStatisticsController.h"

#include <QDesktopServices>
#include <QGuiApplication>

DQCollectorServices DQCollectorServices::standard()
{
    DQCollectorServices services;
    services.launchCount = [] {
        return quint64(DQUserDefaults::standard().integerForKey(QStringLiteral("LaunchCount")));
    };
    services.postCleanCompleteNotification = [](quint64 size) {
        DQNotificationController::sharedInstance().postCleanCompleteNotificationWithSize(size);
    };
    services.removalFinished = [](quint64 size, qint64 files) {
        DQStatisticsController::sharedInstance().removalFinishedWithSize(size, files);
    };
    services.share = [](QObject *sender, quint64 size, bool iPhoto, bool iTunes) {
        DQSharingController::sharedInstance().shareRecoveredSpace(sender, size, iPhoto, iTunes);
    };
    services.scheduleCleanReminder = [] { DQScheduler::sharedInstance().scheduleCleanReminder(); };
    services.revealInFileManager = [](const QString &path) { DQFileManagerReveal::sharedInstance().showItems({path}); };
    services.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    services.shouldAdvertise = [](quint64 total) { return DQPromotionDecision::shouldAdvertise(total); };
    services.advertisementMinSize = [] { return DQPreferences::sharedInstance().advertisementMinSize(); };
    // The prefix test also covers platform names that extend "wayland", such as "wayland-egl". The
    // offscreen platform has no screen to lay a window over.
    services.junkWindowPossible = [] {
        return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
               QGuiApplication::platformName() != QLatin1String("offscreen");
    };
    // Borrowed, not owned: the pointer refers to the shared store, which must outlive the
    // collector.
    services.defaults = &DQUserDefaults::standard();
    return services;
}
