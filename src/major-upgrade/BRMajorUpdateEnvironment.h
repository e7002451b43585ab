#pragma once

#include "major-upgrade/BRDownloadUnarchiver.h"
#include "major-upgrade/BRRemoteConfiguration.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class BRABTester;
class DQUserDefaults;
class QObject;
class QWidget;

// What the upgrade offer uses of the rest of the program and the system: settings, the A/B
// tester, the configuration fetch, signature checks, unpacking, analytics, the browser, process
// launching and the quit. Tests replace members; unset ones are the program's own.
struct BRMajorUpdateEnvironment
{
    // Null: the standard defaults, the shared tester.
    DQUserDefaults *defaults = nullptr;
    BRABTester *abTester = nullptr;
    std::function<double()> appKitVersion;
    // Whether the workspace knows an application of that identifier.
    std::function<bool(const QString &identifier)> isApplicationInstalled;
    // Fetches the remote configuration; the handler may run on any thread.
    std::function<void(BRRemoteConfiguration::CompletionHandler handler)> fetchConfiguration;
    std::function<bool(const QUrl &url)> isAllowedAddress;
    // Verifies a downloaded file against its detached signature; `done` runs on the main thread.
    std::function<void(const QString &file, const QByteArray &signature, QObject *context,
                       std::function<void(bool valid, const QString &why)> done)>
        verifySignature;
    std::function<std::shared_ptr<BRDownloadUnarchiver>(const QString &archive, const QString &destination)>
        makeUnarchiver;
    std::function<void(const std::shared_ptr<BRDownloadUnarchiver> &unarchiver)> startUnarchiver;
    std::function<void(const QVariantMap &parameters)> trackEvent;
    std::function<void(const QString &screen)> trackView;
    std::function<void(const QString &screen)> trackModalView;
    std::function<void()> stopTrackingModalView;
    // Copying the campaign's events (and, while the content is built, the screen views) to the
    // offer's own analytics property: start(category), stop(category), stop views.
    std::function<void(const QString &category)> duplicateEventsForCategory;
    std::function<void(const QString &category)> stopDuplicatingEventsForCategory;
    std::function<void()> stopDuplicatingViews;
    std::function<bool(const QUrl &url)> openUrl;
    std::function<QUrl()> storeLink;
    std::function<bool(const QString &program, const QStringList &arguments, const QString &workingDirectory)> launch;
    std::function<void()> terminate;
    std::function<QDateTime()> now;
    // The window the offer is centred on when it is visible.
    std::function<QWidget *()> mainWindow;
    // Empty: ~/Applications of the real home, and the user's page cache.
    QString applicationsFolder;
    QString cacheFolder;

    // This environment with every unset member set to the program's own service.
    BRMajorUpdateEnvironment completed() const;
};
