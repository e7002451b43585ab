#pragma once

#include "shell/DQCompatibilityAlerts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DQPreferences;
class DQUserDefaults;
class QNetworkAccessManager;
class QNetworkReply;

// Whether the installed photo and music library applications are versions the program knows how
// to handle. The highest versions known to work live in the user defaults, starting from built-in
// ones; a newer installed version is put to the maker's configuration server, whose reply also
// carries the advert's remote settings. The user is asked first and told the outcome in alerts,
// unless the check runs silently.
//
// One checker per check; it deletes itself once its request and alerts are over. Main thread only.
class DQiAppsVersionChecker : public QObject
{
    Q_OBJECT

public:
    // A verdict for one application.
    enum Response {
        NotChecked = -1,
        SameAsSupported = 0,
        StillChecking = 1, // newer than the supported version; the server names no unsupported one
        NotSupported = 2,
        Compatible = 3, // older than the server's reference version
    };

    static const QString iPhotoIdentifier;     // "com.apple.iphoto"
    static const QString iTunesIdentifier;     // "com.apple.itunes"
    static const QString iPhotoBuiltInVersion; // "910.42"
    static const QString iTunesBuiltInVersion; // "12.4.1.6"
    static constexpr qint64 ReplySizeLimit = 256 * 1024;

    struct Environment
    {
        DQUserDefaults *defaults = nullptr;      // default: the standard defaults
        DQPreferences *preferences = nullptr;    // default: the shared settings
        DQCompatibilityAlerts *alerts = nullptr; // default: the program's dialogs
        // The installed version of an application by identifier; empty when it is not installed.
        std::function<QString(const QString &identifier)> installedVersion;
    };

    DQiAppsVersionChecker();
    explicit DQiAppsVersionChecker(Environment environment);
    ~DQiAppsVersionChecker() override;

    // The interactive check: asks the user first, then the server, and shows the outcome.
    void checkSupportedVersions();
    // The silent fetch: asks the server and saves its reply, showing nothing.
    void updateConfigurationFile();

    // Stores `version` under `key` unless a version at least as new is there; answers whether it did.
    bool updateSupportedVersion(const QString &version, const QString &key);
    static Response compareServerSuportedVersion(const std::optional<QString> &supported,
                                                 const std::optional<QString> &notSupported, const QString &local);
    // Where the check asks: "TestConfigURLString" when set, else the maker's endpoint, with the
    // configuration version. Invalid when the address is neither https nor a loopback test server.
    QUrl requestURL() const;

    Response iPhotoResponse() const { return m_iPhotoResponse; }
    Response iTunesResponse() const { return m_iTunesResponse; }
    bool checkIPhotoSupport() const { return m_checkIPhotoSupport; }
    bool checkITunesSupport() const { return m_checkITunesSupport; }
    bool configIsUpToDate() const { return m_configIsUpToDate; }
    std::optional<QVariantMap> serverResponse() const { return m_serverResponse; }

Q_SIGNALS:
    // The check is over (its last alert answered or never needed); the checker goes next.
    void finished();

private:
    void initSupportedVersions();
    bool isNewVersionAvailable(const QString &identifier, const QString &knownVersion, QString *installed) const;
    bool isNewiPhotoVerionAvailable();
    bool isNewiTunesVerionAvailable();
    void compatibilityCheckAlert(bool iPhoto, bool iTunes);
    void showConnectionAlert(const DQCompatibilityAlerts::Texts &texts);
    void askServer();
    void startConnection();
    void cancelConnection();
    void connectionFinished();
    void connectionFailed();
    void checkServerResponse();
    void processServerResponse();
    void saveConfigToPreferences();
    void showCompatibilityAlert(Response iPhoto, Response iTunes);
    void finish();

    Environment m_environment;
    std::unique_ptr<DQCompatibilityAlerts> m_ownAlerts;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_checkIPhotoSupport = false;
    bool m_checkITunesSupport = false;
    bool m_autoConfigEnabled = false;
    bool m_configIsUpToDate = false;
    bool m_connectionAlertShown = false;
    bool m_finished = false;
    Response m_iPhotoResponse = NotChecked;
    Response m_iTunesResponse = NotChecked;
    QString m_currentiPhotoSupportedVersion;
    QString m_currentiTunesSupportedVersion;
    QString m_currentiPhotoVersion;
    QString m_currentiTunesVersion;
    std::optional<QVariantMap> m_serverResponse;
};
