/*
 * Fills the gaps in a partly set environment: completed() works on a copy, keeps each member that
 * is already set and gives an empty function the program's own service. The settings come first
 * because several of the later functions capture them. The two folder strings are passed through
 * as they are, so an empty one is still empty afterwards.
 */
#include "major-upgrade/BRMajorUpdateEnvironment.h"

#include "engine/services/BRABTester.h"
#include "engine/services/BRAnalyticsTracker.h"
#include "engine/services/DQPreferences.h"
#include "major-upgrade/BRArchiveSignature.h"
#include "platform/DQApplications.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQUserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>

namespace {
using Config = BRRemoteConfiguration;
} // namespace

BRMajorUpdateEnvironment BRMajorUpdateEnvironment::completed() const
{
    BRMajorUpdateEnvironment environment = *this;
    if (!environment.defaults)
        environment.defaults = &DQUserDefaults::standard();
    if (!environment.abTester)
        environment.abTester = &BRABTester::sharedTester();
    // The functions below capture this pointer by value, not the local environment, which is gone
    // after the return. Settings supplied by the caller thus also reach the configuration fetch,
    // the address check and the public key lookup. They must outlive every copy of the result.
    DQUserDefaults *defaults = environment.defaults;
    if (!environment.appKitVersion)
        environment.appKitVersion = [] { return DQFrameworkVersion::appKitVersionNumber(); };
    // An application counts as installed when a path is found for its identifier.
    if (!environment.isApplicationInstalled)
        environment.isApplicationInstalled = [](const QString &identifier) {
            return !DQApplications::pathForApplicationWithIdentifier(identifier).isEmpty();
        };
    if (!environment.fetchConfiguration)
        environment.fetchConfiguration = [defaults](Config::CompletionHandler handler) {
            Config::updateConfigurationFileAsync(true, std::move(handler), Config::Environment{defaults, {}});
        };
    if (!environment.isAllowedAddress)
        environment.isAllowedAddress = [defaults](const QUrl &url) {
            return Config::isAllowedAddress(url, Config::Environment{defaults, {}});
        };
    // Narrows the checker's result object to the flag and reason that callers expect. The public
    // key is looked up at each verification, not when the environment is completed.
    if (!environment.verifySignature)
        environment.verifySignature = [defaults](const QString &file, const QByteArray &signature, QObject *context,
                                                 std::function<void(bool, const QString &)> done) {
            BRArchiveSignature::verifyAsync(
                file, signature, BRArchiveSignature::publicKey(defaults), context,
                [done](const BRArchiveSignature::Result &result) { done(result.ok(), result.why); });
        };
    // Making and starting an unarchiver are separate members, so either can be replaced without
    // the other.
    if (!environment.makeUnarchiver)
        environment.makeUnarchiver = [](const QString &archive, const QString &destination) {
            return BRDownloadUnarchiver::create(archive, destination);
        };
    if (!environment.startUnarchiver)
        environment.startUnarchiver = [](const std::shared_ptr<BRDownloadUnarchiver> &unarchiver) {
            unarchiver->start();
        };
    // Fetched even when all the tracking members are already set; the functions below share this
    // one pointer.
    BRAnalyticsTracker *tracker = &BRAnalyticsTracker::defaultTracker();
    if (!environment.trackEvent)
        environment.trackEvent = [tracker](const QVariantMap &parameters) {
            tracker->trackEventWithParameters(parameters);
        };
    if (!environment.trackView)
        environment.trackView = [tracker](const QString &screen) { tracker->trackView(screen); };
    if (!environment.trackModalView)
        environment.trackModalView = [tracker](const QString &screen) { tracker->trackModalView(screen); };
    if (!environment.stopTrackingModalView)
        environment.stopTrackingModalView = [tracker] { tracker->stopTrackingModalView(); };
    // Starts two copies at once, the category's events and the screen views, both to the same
    // property. They are stopped by separate members, so the views can end while the events go on.
    if (!environment.duplicateEventsForCategory)
        environment.duplicateEventsForCategory = [tracker](const QString &category) {
            const QString property = BRAnalyticsTracker::upgradeOfferPropertyIdentifier();
            tracker->duplicateEventsForCategory(category, property);
            tracker->duplicateViewsToGAID(property);
        };
    if (!environment.stopDuplicatingEventsForCategory)
        environment.stopDuplicatingEventsForCategory = [tracker](const QString &category) {
            tracker->stopDuplicatingEventsForCategory(category);
        };
    if (!environment.stopDuplicatingViews)
        environment.stopDuplicatingViews = [tracker] { tracker->stopDuplicatingViews(); };
    if (!environment.openUrl)
        environment.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // The link is built at each call, not once when the environment is completed.
    if (!environment.storeLink)
        environment.storeLink = [] {
            return DQPreferences::sharedInstance().siteLink(QStringLiteral("/index.php?6&action=upgrademaslink&"));
        };
    // Started detached, so the new process lives on when this program quits. The result says only
    // whether it could be started.
    if (!environment.launch)
        environment.launch = [](const QString &program, const QStringList &arguments, const QString &folder) {
            return QProcess::startDetached(program, arguments, folder);
        };
    // Posted rather than carried out here, so the caller's code finishes before the quit is
    // handled. The event queue takes ownership of the event, which is why it is made with new.
    // Without an application object nothing happens.
    if (!environment.terminate)
        // A request, as the desktop's quit is: the application's delegate decides.
        environment.terminate = [] {
            if (QCoreApplication *application = QCoreApplication::instance())
                QCoreApplication::postEvent(application, new QEvent(QEvent::Quit));
        };
    if (!environment.now)
        environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    // Null when no window of this application is active, so callers must allow for that.
    if (!environment.mainWindow)
        environment.mainWindow = [] { return QApplication::activeWindow(); };
    return environment;
}
