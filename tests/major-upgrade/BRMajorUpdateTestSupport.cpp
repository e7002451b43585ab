#include "BRMajorUpdateTestSupport.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "major-upgrade/BRRemoteConfiguration.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <thread>

namespace {

using Config = BRRemoteConfiguration;

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (QFileInfo(source).isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

} // namespace

BRMajorUpdateTestBase::BRMajorUpdateTestBase()
    : m_defaults(m_tree.filePath(QStringLiteral("defaults.plist"))), m_tester(BRABTester::createForTesting(m_defaults))
{}

BRMajorUpdateTestBase::~BRMajorUpdateTestBase()
{
    m_controller.reset();
    dqtest::spinFor(std::chrono::milliseconds(20));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray BRMajorUpdateTestBase::signatureOf(const QByteArray &archive)
{
    return QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
}

BRMajorUpdateWindowController::Environment BRMajorUpdateTestBase::environment()
{
    BRMajorUpdateWindowController::Environment environment;
    environment.defaults = &m_defaults;
    environment.abTester = m_tester.get();
    environment.appKitVersion = [this] { return m_appKitVersion; };
    environment.isApplicationInstalled = [this](const QString &identifier) {
        return m_installedIdentifiers.contains(identifier);
    };
    environment.fetchConfiguration = [this](Config::CompletionHandler handler) {
        ++m_fetches;
        const std::optional<QVariantMap> configuration = m_configuration;
        if (configuration) {
            for (auto it = configuration->begin(); it != configuration->end(); ++it)
                m_defaults.setObject(it.key(), it.value());
        }
        // The real fetch answers on a queue of its own.
        std::thread([handler, configuration] { handler(configuration.has_value(), configuration); }).detach();
    };
    environment.isAllowedAddress = [](const QUrl &url) {
        return url.scheme() == QLatin1String("https") ||
               (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
    };
    environment.verifySignature = [this](const QString &file, const QByteArray &signature, QObject *context,
                                         std::function<void(bool, const QString &)> done) {
        ++m_verifications;
        if (m_onVerify)
            m_onVerify();
        QFile archive(file);
        const bool valid = archive.open(QIODevice::ReadOnly) && signatureOf(archive.readAll()) == signature;
        QTimer::singleShot(0, context, [done, valid] { done(valid, valid ? QString() : QStringLiteral("mismatch")); });
    };
    environment.startUnarchiver = [this](const std::shared_ptr<BRDownloadUnarchiver> &unarchiver) {
        ++m_unpacks;
        if (m_holdUnpacking) {
            m_heldUnarchivers.append(unarchiver);
            return;
        }
        const bool pages = unarchiver->userInfo().value(BRMajorUpdateWindowController::UnarchiveInfoKey).toInt() == 1;
        if (m_unpackResult == BRUnarchiveResult::Done)
            copyTree(pages ? m_pagesTemplate : m_newVersionTemplate, unarchiver->destinationPath());
        const BRUnarchiveResult result = m_unpackResult;
        QTimer::singleShot(0, [unarchiver, result] {
            if (BRDownloadUnarchiverDelegate *delegate = unarchiver->delegate()) {
                delegate->downloadUnarchiver(unarchiver.get(), 0.5);
                delegate->downloadUnarchiver(unarchiver.get(), result);
            }
        });
    };
    environment.trackEvent = [this](const QVariantMap &parameters) { m_events.append(parameters); };
    environment.trackView = [this](const QString &screen) { m_views.append(screen); };
    environment.trackModalView = [this](const QString &screen) { m_modalViews.append(screen); };
    environment.stopTrackingModalView = [] {};
    environment.duplicateEventsForCategory = [](const QString &) {};
    environment.stopDuplicatingEventsForCategory = [](const QString &) {};
    environment.stopDuplicatingViews = [] {};
    environment.openUrl = [this](const QUrl &url) {
        m_openedUrls.append(url);
        return true;
    };
    environment.storeLink = [] {
        return QUrl(QStringLiteral("https://www.orvane.com/index.php?6&action=upgrademaslink"));
    };
    environment.launch = [this](const QString &program, const QStringList &arguments, const QString &folder) {
        m_launches.append(QStringList{program} + arguments);
        if (!m_launchSucceeds)
            return false;
        return !m_realLaunch || QProcess::startDetached(program, arguments, folder);
    };
    environment.terminate = [this] { ++m_terminations; };
    environment.mainWindow = [] { return nullptr; };
    environment.applicationsFolder = applications();
    environment.cacheFolder = m_tree.filePath(QStringLiteral("cache"));
    return environment;
}

BRMajorUpdateWindowController &BRMajorUpdateTestBase::controller()
{
    if (!m_controller)
        m_controller = std::make_unique<BRMajorUpdateWindowController>(environment());
    return *m_controller;
}

void BRMajorUpdateTestBase::startCheck()
{
    controller().runCheck([this](int result) { m_results.append(result); });
}

bool BRMajorUpdateTestBase::waitForResult(int count)
{
    return dqtest::spinUntil([&] { return m_results.size() >= count; }, std::chrono::milliseconds(10000));
}

bool BRMajorUpdateTestBase::waitForWindow()
{
    // Shown, and not ended meanwhile.
    const qsizetype ended = m_results.size();
    return dqtest::spinUntil(
               [&] { return m_results.size() > ended || (m_controller && m_controller->isWindowVisible()); },
               std::chrono::milliseconds(15000)) &&
           m_results.size() == ended;
}

void BRMajorUpdateTestBase::makeOfferDue()
{
    m_defaults.setDate(Config::UpgradeNotificationDateKey, QDateTime::currentDateTimeUtc().addDays(-1));
    m_defaults.setString(Config::UpgradeDownloadURLKey, m_server.url(QStringLiteral("/Dupliqa2.zip")));
}

void BRMajorUpdateTestBase::serveNewVersion(bool signatureMatches, bool sendLength)
{
    const QByteArray archive = QByteArray("the new version's archive ").repeated(200);
    BROfferTestServer::Route route{archive};
    route.sendLength = sendLength;
    m_server.route(QStringLiteral("/Dupliqa2.zip"), route);
    m_server.serve(QStringLiteral("/Dupliqa2.zip.sig"), signatureOf(signatureMatches ? archive : archive + "x"));
    prepareNewVersionTemplate();
}

void BRMajorUpdateTestBase::servePages(const QString &path, const QByteArray &html)
{
    const QByteArray archive = "pages archive for " + path.toUtf8();
    m_server.serve(path, archive);
    m_server.serve(path + QStringLiteral(".sig"), signatureOf(archive));
    m_pagesTemplate = m_tree.filePath(QStringLiteral("pages-template"));
    QDir(m_pagesTemplate).removeRecursively();
    QDir().mkpath(m_pagesTemplate + QStringLiteral("/en"));
    QFile page(m_pagesTemplate + QStringLiteral("/en/standard.html"));
    page.open(QIODevice::WriteOnly);
    page.write(html);
}

void BRMajorUpdateTestBase::prepareNewVersionTemplate()
{
    m_newVersionTemplate = m_tree.filePath(QStringLiteral("new-version-template"));
    const QString bundle = m_newVersionTemplate + QStringLiteral("/Dupliqa 2.app");
    QDir().mkpath(bundle);
    QFile program(bundle + QStringLiteral("/AppRun"));
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\npwd > '" + marker().toUtf8() + ".part' && mv '" + marker().toUtf8() + ".part' '" +
                  marker().toUtf8() + "'\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QVariantMap> BRMajorUpdateTestBase::eventsWithAction(const QString &action) const
{
    QList<QVariantMap> found;
    for (const QVariantMap &event : m_events) {
        if (event.value(BRAnalyticsEventAction).toString() == action)
            found.append(event);
    }
    return found;
}

void BRMajorUpdateTestBase::completeHeldUnpacking()
{
    for (const auto &unarchiver : std::exchange(m_heldUnarchivers, {})) {
        if (m_unpackResult == BRUnarchiveResult::Done)
            copyTree(m_newVersionTemplate, unarchiver->destinationPath());
        if (BRDownloadUnarchiverDelegate *delegate = unarchiver->delegate())
            delegate->downloadUnarchiver(unarchiver.get(), m_unpackResult);
    }
}
