#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class DQUserDefaults;

// What a fetch of the remote configuration reads and writes. Unset members mean the standard user
// defaults and the process's A/B tester.
struct BRRemoteConfigurationEnvironment
{
    DQUserDefaults *defaults = nullptr;
    std::function<QString()> abValues; // the A/B assignment text sent as "test", such as "1A"
};

// The offer's remote configuration: a small property list fetched from the maker's server and kept
// in the user defaults, where the offer check and the offer window read it. There are no instances;
// every value lives in the defaults.
//
// The server is trusted with the offer's own settings only: a reply writes the keys of
// allowedKeys() with the type each must have, and nothing else, so it can never switch the removal
// to deletion, rewrite the user's lists or move the configuration to another address. Requests go
// over HTTPS; a plain http address is taken only for the loopback interface and only while the
// tests' own switch (AllowLoopbackHTTPForTestingKey) is on.
class BRRemoteConfiguration
{
public:
    using Environment = BRRemoteConfigurationEnvironment;

    // The configuration as stored (its allowed, well-typed keys only), or nothing.
    using Configuration = std::optional<QVariantMap>;
    using CompletionHandler = std::function<void(bool success, const Configuration &configuration)>;

    static const QString QueueName;         // "com.orvane.dupliqa.remoteConfigsUpdate"
    static const QString ConfigurationPath; // "/dupliqa_upgrade/configuration.php"
    static const QString ProductionHost;
    static const QString TestHost;
    static constexpr int RequestTimeoutMilliseconds = 30000;
    // A configuration is a few hundred bytes; a longer answer is not one.
    static constexpr qint64 MaximumReplySize = 1024 * 1024;

    // Stored keys.
    static const QString RemoteConfigTestModeKey;             // endpoint choice, set by hand
    static const QString RemoteConfigVersionKey;              // string
    static const QString RemoteConfigEnableUsageTrackingKey;  // bool
    static const QString DontShowDQMajorUpdateAlertKey;       // bool: the user's "don't show again"
    static const QString DontShowDQMajorUpdateAlertBackupKey; // bool: that choice, lifted by a forced offer
    // Keys of the configuration itself.
    static const QString VersionKey;                 // "Version", string
    static const QString EnableUsageTrackingKey;     // "EnableUsageTracking", bool
    static const QString UpgradeViewForceShowKey;    // bool
    static const QString UpgradeViewURLKey;          // string, an allowed address
    static const QString UpgradeUseViewURLKey;       // integer
    static const QString UpgradeDownloadURLKey;      // string, an allowed address
    static const QString UpgradeNotificationDateKey; // date
    // Only tests set this: lets http://127.0.0.1 (or localhost, ::1) stand in for the server.
    static const QString AllowLoopbackHTTPForTestingKey; // "BRTestingAllowLoopbackHTTP", bool

    BRRemoteConfiguration() = delete;

    // The configuration keys a reply may write, with the type each must have: bool, qint64,
    // QString, QDateTime (as QMetaType ids).
    static const QList<std::pair<QString, int>> &allowedKeys();

    // The endpoint without its query: the address stored under RemoteConfigTestMode when it is an
    // allowed one, the test server when that key holds a true boolean, otherwise production.
    static QString configURL(const Environment &environment = {});
    // The stored RemoteConfigVersion, or a null string.
    static QString currentConfigVersion(const Environment &environment = {});
    // The request address: configURL() with "version" (the stored version or "0") and "test",
    // every value percent-encoded.
    static QUrl requestURL(const Environment &environment = {});

    // HTTPS with a host, or http to the loopback interface while the tests' switch is on.
    static bool isAllowedAddress(const QUrl &url, const Environment &environment = {});

    // Fetches and stores the configuration on a serial queue of its own (QueueName), made for this
    // call. The completion, which may be empty, runs on that queue: success, and the stored
    // configuration when the reply carried one ("OK", meaning unchanged, succeeds without one).
    // With asynchronously false the call returns after the completion has run; never do that on the
    // main thread (it is refused there and runs asynchronously instead).
    static void updateConfigurationFileAsync(bool asynchronously, CompletionHandler completion,
                                             const Environment &environment = {});

    // Stores a configuration: false, with nothing stored, unless it is a dictionary. Keys outside
    // allowedKeys() and values of the wrong type are left out (and logged). The stored part is
    // returned through `stored` when given.
    static bool saveConfigToPreferences(const QVariant &object, const Environment &environment = {},
                                        QVariantMap *stored = nullptr);
};
