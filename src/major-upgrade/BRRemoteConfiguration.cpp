#include "major-upgrade/BRRemoteConfiguration.h"

// Interface first; the bodies follow.

const QString BRRemoteConfiguration::QueueName = QStringLiteral("com.orvane.dupliqa.remoteConfigsUpdate");
const QString BRRemoteConfiguration::ConfigurationPath = QStringLiteral("/dupliqa_upgrade/configuration.php");
const QString BRRemoteConfiguration::ProductionHost = QStringLiteral("https://downloads.orvane.com");
const QString BRRemoteConfiguration::TestHost = QStringLiteral("https://test.orvane.lan");
const QString BRRemoteConfiguration::RemoteConfigTestModeKey = QStringLiteral("RemoteConfigTestMode");
const QString BRRemoteConfiguration::RemoteConfigVersionKey = QStringLiteral("RemoteConfigVersion");
const QString BRRemoteConfiguration::RemoteConfigEnableUsageTrackingKey =
    QStringLiteral("RemoteConfigEnableUsageTracking");
const QString BRRemoteConfiguration::DontShowDQMajorUpdateAlertKey = QStringLiteral("DontShowDQMajorUpdateAlert");
const QString BRRemoteConfiguration::DontShowDQMajorUpdateAlertBackupKey =
    QStringLiteral("DontShowDQMajorUpdateAlertBackup");
const QString BRRemoteConfiguration::VersionKey = QStringLiteral("Version");
const QString BRRemoteConfiguration::EnableUsageTrackingKey = QStringLiteral("EnableUsageTracking");
const QString BRRemoteConfiguration::UpgradeViewForceShowKey = QStringLiteral("UpgradeViewForceShow");
const QString BRRemoteConfiguration::UpgradeViewURLKey = QStringLiteral("UpgradeViewURL");
const QString BRRemoteConfiguration::UpgradeUseViewURLKey = QStringLiteral("UpgradeUseViewURL");
const QString BRRemoteConfiguration::UpgradeDownloadURLKey = QStringLiteral("UpgradeDownloadURL");
const QString BRRemoteConfiguration::UpgradeNotificationDateKey = QStringLiteral("UpgradeNotificationDate");
const QString BRRemoteConfiguration::AllowLoopbackHTTPForTestingKey = QStringLiteral("BRTestingAllowLoopbackHTTP");

const QList<std::pair<QString, int>> &BRRemoteConfiguration::allowedKeys()
{
    static const QList<std::pair<QString, int>> keys;
    return keys;
}

QString BRRemoteConfiguration::configURL(const Environment &)
{
    return ProductionHost + ConfigurationPath;
}

QString BRRemoteConfiguration::currentConfigVersion(const Environment &)
{
    return {};
}

QUrl BRRemoteConfiguration::requestURL(const Environment &)
{
    return {};
}

bool BRRemoteConfiguration::isAllowedAddress(const QUrl &, const Environment &)
{
    return false;
}

void BRRemoteConfiguration::updateConfigurationFileAsync(bool, CompletionHandler completion, const Environment &)
{
    if (completion)
        completion(false, std::nullopt);
}

bool BRRemoteConfiguration::saveConfigToPreferences(const QVariant &, const Environment &, QVariantMap *)
{
    return false;
}
