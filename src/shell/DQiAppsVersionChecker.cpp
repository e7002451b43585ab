/*
 * Finds out whether the installed iPhoto and iTunes are newer than the versions known to work, and
 * asks a server about them. checkSupportedVersions() asks the user first unless the silent setting
 * is on, while updateConfigurationFile() goes straight to the server and shows no alert. A reply
 * or a failure leads to checkServerResponse(), which works out a verdict for each application,
 * saves what was learnt in the settings and then ends or shows the result. An object serves one
 * check: finish() emits finished() once and has the object deleted.
 */
#include "shell/DQiAppsVersionChecker.h"

#include "engine/services/BRVersionComparator.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQApplications.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQPropertyList.h"
#include "platform/DQUserDefaults.h"
#include "shell/DQCompatibilityDialogs.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

const QString DQiAppsVersionChecker::iPhotoIdentifier = QStringLiteral("com.apple.iphoto");
const QString DQiAppsVersionChecker::iTunesIdentifier = QStringLiteral("com.apple.itunes");
// Raising either version takes effect when a checker is next created: if it is above the stored
// compatible version, initSupportedVersions() stores it, clears that application's unsupported
// mark and switches silent mode off for both.
const QString DQiAppsVersionChecker::iPhotoBuiltInVersion = QStringLiteral("910.42");
const QString DQiAppsVersionChecker::iTunesBuiltInVersion = QStringLiteral("12.4.1.6");

namespace {

const QString iPhotoName = QStringLiteral("iPhoto");
const QString iTunesName = QStringLiteral("iTunes");
const QString iPhotoCompatibleKey = QStringLiteral("iPhotoCompatibleVersion");
const QString iTunesCompatibleKey = QStringLiteral("iTunesCompatibleVersion");
const QString iPhotoUnsupportedKey = QStringLiteral("iPhotoUnsupported");
const QString iTunesUnsupportedKey = QStringLiteral("iTunesUnsupported");
const QString silentConnectionKey = QStringLiteral("SilentConnection");
const QString testConfigURLKey = QStringLiteral("TestConfigURLString");
// These four names serve twice, as keys of the server's reply and as the settings keys under which
// saveConfigToPreferences() keeps the same values.
const QString iPhotoSupportedKey = QStringLiteral("iPhotoSupportedVersion");
const QString iPhotoNotSupportedKey = QStringLiteral("iPhotoNotSupportedVersion");
const QString iTunesSupportedKey = QStringLiteral("iTunesSupportedVersion");
const QString iTunesNotSupportedKey = QStringLiteral("iTunesNotSupportedVersion");
const QString endpointPath = QStringLiteral("/dupliqa/compatibilitycheck.php");
const QString buttonsTable = QStringLiteral("Buttons");
const QString defaultTable = QStringLiteral("Localizable");
constexpr int requestTimeoutMilliseconds = 30'000;

QString button(const QString &key)
{
    return DQLocalizedStrings::localizedString(key, buttonsTable);
}

// A value of the reply only when it has the type it should: anything else counts as absent.
std::optional<QString> stringValue(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// How the result alert reads a verdict: compatible (C), still checking (K), unsupported (U), none (N).
enum class Kind { Compatible, Checking, Unsupported, None };

// A version equal to the supported one and one found compatible by comparison read the same to the
// user; NotChecked falls to the default and counts as no verdict.
Kind kindOf(DQiAppsVersionChecker::Response response)
{
    switch (response) {
    case DQiAppsVersionChecker::SameAsSupported:
    case DQiAppsVersionChecker::Compatible:
        return Kind::Compatible;
    case DQiAppsVersionChecker::StillChecking:
        return Kind::Checking;
    case DQiAppsVersionChecker::NotSupported:
        return Kind::Unsupported;
    default:
        return Kind::None;
    }
}

} // namespace

DQiAppsVersionChecker::DQiAppsVersionChecker() : DQiAppsVersionChecker(Environment{}) {}

DQiAppsVersionChecker::DQiAppsVersionChecker(Environment environment) : m_environment(std::move(environment))
{
    if (!m_environment.defaults)
        m_environment.defaults = &DQUserDefaults::standard();
    if (!m_environment.preferences)
        m_environment.preferences = &DQPreferences::sharedInstance();
    // m_ownAlerts owns the dialogs made here; an alerts object handed in stays the caller's and
    // must outlive the checker.
    if (!m_environment.alerts) {
        m_ownAlerts = std::make_unique<DQCompatibilityDialogs>();
        m_environment.alerts = m_ownAlerts.get();
    }
    if (!m_environment.installedVersion) {
        m_environment.installedVersion = [](const QString &identifier) {
            const QString path = DQApplications::pathForApplicationWithIdentifier(identifier);
            return path.isEmpty() ? QString() : DQApplications::bundleVersionOfApplication(path);
        };
    }
    m_network = new QNetworkAccessManager(this);
    initSupportedVersions();
}

DQiAppsVersionChecker::~DQiAppsVersionChecker()
{
    if (m_reply)
        m_reply->abort();
}

bool DQiAppsVersionChecker::updateSupportedVersion(const QString &version, const QString &key)
{
    DQUserDefaults &defaults = *m_environment.defaults;
    if (defaults.contains(key) && BRVersionComparator::compareVersion(defaults.stringForKey(key), version) !=
                                      BRVersionComparator::OrderedAscending)
        return false;
    defaults.setString(key, version);
    return true;
}

void DQiAppsVersionChecker::initSupportedVersions()
{
    DQUserDefaults &defaults = *m_environment.defaults;
    // True on a first run and when the built-in version has overtaken the stored one. An earlier
    // unsupported mark is then out of date, and silent mode ends so that the next check asks the
    // user again.
    if (updateSupportedVersion(iPhotoBuiltInVersion, iPhotoCompatibleKey)) {
        defaults.setBool(iPhotoUnsupportedKey, false);
        defaults.setBool(silentConnectionKey, false);
    }
    if (updateSupportedVersion(iTunesBuiltInVersion, iTunesCompatibleKey)) {
        defaults.setBool(iTunesUnsupportedKey, false);
        defaults.setBool(silentConnectionKey, false);
    }
    m_currentiPhotoSupportedVersion = defaults.stringForKey(iPhotoCompatibleKey);
    m_currentiTunesSupportedVersion = defaults.stringForKey(iTunesCompatibleKey);
}

// The installed version has to be strictly newer; one equal to the known version needs no check.
// If the application is not found, *installed keeps its old value.
bool DQiAppsVersionChecker::isNewVersionAvailable(const QString &identifier, const QString &knownVersion,
                                                  QString *installed) const
{
    const QString version = m_environment.installedVersion(identifier);
    if (version.isEmpty())
        return false;
    *installed = version;
    return BRVersionComparator::compareVersion(version, knownVersion) == BRVersionComparator::OrderedDescending;
}

bool DQiAppsVersionChecker::isNewiPhotoVerionAvailable()
{
    // The unsupported mark is tested first, so an application already judged unsupported is
    // neither looked up nor asked about again. The flag kept here later tells
    // processServerResponse() whether to judge this application.
    m_checkIPhotoSupport =
        !m_environment.defaults->boolForKey(iPhotoUnsupportedKey) &&
        isNewVersionAvailable(iPhotoIdentifier, m_currentiPhotoSupportedVersion, &m_currentiPhotoVersion);
    return m_checkIPhotoSupport;
}

bool DQiAppsVersionChecker::isNewiTunesVerionAvailable()
{
    m_checkITunesSupport =
        !m_environment.defaults->boolForKey(iTunesUnsupportedKey) &&
        isNewVersionAvailable(iTunesIdentifier, m_currentiTunesSupportedVersion, &m_currentiTunesVersion);
    return m_checkITunesSupport;
}

// In normal mode the user is asked before a request is made; in silent mode, chosen in an earlier
// result alert, a newer application leads straight to the server. With nothing newer, both ways
// end in finish().
void DQiAppsVersionChecker::checkSupportedVersions()
{
    const bool silent = m_environment.defaults->boolForKey(silentConnectionKey);
    const bool iPhoto = isNewiPhotoVerionAvailable();
    if (!silent) {
        compatibilityCheckAlert(iPhoto, isNewiTunesVerionAvailable());
        return;
    }
    if (iPhoto || isNewiTunesVerionAvailable())
        askServer();
    else
        finish();
}

void DQiAppsVersionChecker::updateConfigurationFile()
{
    // Called for what they leave behind, the check flags and installed versions that
    // processServerResponse() reads; the request is sent whatever they answer.
    isNewiPhotoVerionAvailable();
    isNewiTunesVerionAvailable();
    m_autoConfigEnabled = true;
    startConnection();
}

void DQiAppsVersionChecker::compatibilityCheckAlert(bool iPhoto, bool iTunes)
{
    if (!iPhoto && !iTunes) {
        finish();
        return;
    }
    const QString message =
        iPhoto && iTunes
            ? DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_IAppsCheckCompatibility"))
            : DQLocalizedStrings::format(QStringLiteral("AlertMessageText_SomeiAppCheckCompatibility"), defaultTable,
                                         iPhoto ? iPhotoName : iTunesName);
    showConnectionAlert(
        {message, DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageInformativeText_CheckCompatibility")),
         button(QStringLiteral("ButtonTitle_CheckOnline")), button(QStringLiteral("ButtonTitle_Cancel"))});
}

void DQiAppsVersionChecker::showConnectionAlert(const DQCompatibilityAlerts::Texts &texts)
{
    // Remembered for askServer(), which then shows progress in the alert, and for
    // checkServerResponse(), which closes it.
    m_connectionAlertShown = true;
    m_environment.alerts->showConnectionAlert(
        texts, [this] { askServer(); }, [this] { cancelConnection(); });
    m_environment.alerts->setConnectionProgress(false);
}

void DQiAppsVersionChecker::askServer()
{
    if (m_connectionAlertShown)
        m_environment.alerts->setConnectionProgress(true);
    startConnection();
}

// Gives an empty URL when no acceptable address can be built, which startConnection() treats as a
// failed check. StrictMode makes a malformed address invalid where the default mode would try to
// repair it.
QUrl DQiAppsVersionChecker::requestURL() const
{
    const DQUserDefaults &defaults = *m_environment.defaults;
    const bool testing = defaults.contains(testConfigURLKey);
    QUrl url(testing ? defaults.stringForKey(testConfigURLKey) : m_environment.preferences->siteHost() + endpointPath,
             QUrl::StrictMode);
    // The reply decides what the program trusts about the user's libraries: it comes over https,
    // or, for a test setting only, from a server on this machine.
    const bool loopback = url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
    // The loopback test parses numeric addresses and looks up no names, so a test server on plain
    // http has to be given by its number.
    if (!url.isValid() || url.host().isEmpty() || !(url.scheme() == QLatin1String("https") || (testing && loopback)))
        return {};
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, and servers commonly read
    // that as a space.
    query.addQueryItem(QStringLiteral("version"),
                       QString::fromUtf8(QUrl::toPercentEncoding(m_environment.preferences->configVersion())));
    url.setQuery(query);
    return url;
}

void DQiAppsVersionChecker::startConnection()
{
    m_environment.preferences->setConfigUpdateFailed(false);
    if (m_reply) {
        // abort() emits finished at once, so the old reply is disconnected first; otherwise its
        // handler would report a failure for a request that is merely being replaced.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    const QUrl url = requestURL();
    if (!url.isValid()) {
        DQLog::write(QStringLiteral("The compatibility check has no usable address"));
        connectionFailed();
        return;
    }
    QNetworkRequest request(url);
    // Ends the request after 30 seconds in which no data moved; the finished handler then sees an
    // ordinary error.
    request.setTransferTimeout(requestTimeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // The total is -1 while the length is unknown, so the bytes received are tested too. The abort
    // reaches the finished handler as an error and so ends in connectionFailed().
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // A reply that grows past any real configuration is not read to its end.
        if (received > ReplySizeLimit || total > ReplySizeLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A reply that has been replaced since must not decide anything for the current request.
        if (reply != m_reply)
            return;
        const bool ok = reply->error() == QNetworkReply::NoError &&
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2;
        if (!ok) {
            DQLog::write(QStringLiteral("The compatibility check failed: %1").arg(reply->errorString()));
            connectionFailed();
            return;
        }
        const QByteArray body = reply->readAll();
        if (body.size() > ReplySizeLimit) {
            connectionFailed();
            return;
        }
        // Exactly these two bytes mean that the configuration version sent in the query is still
        // current, so processServerResponse() judges by the values saved from an earlier reply.
        if (body == "OK") {
            m_configIsUpToDate = true;
        } else {
            const QVariant parsed = DQPropertyList::read(body);
            if (parsed.typeId() == QMetaType::QVariantMap)
                m_serverResponse = parsed.toMap();
            else
                m_serverResponse.reset();
        }
        saveConfigToPreferences();
        checkServerResponse();
    });
}

// Runs for an unusable address, a network error and an oversized reply alike. Dropping the
// response keeps an earlier one from being judged as the answer to this request.
void DQiAppsVersionChecker::connectionFailed()
{
    m_environment.preferences->setConfigUpdateFailed(true);
    m_serverResponse.reset();
    // Interactively the user always hears how it ended: with no verdict, the alert offers to try again.
    checkServerResponse();
}

void DQiAppsVersionChecker::cancelConnection()
{
    // Disconnected first, since the abort would otherwise run the failure path and could put up
    // the error alert after the user has cancelled.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_environment.alerts->closeConnectionAlert();
    m_connectionAlertShown = false;
    finish();
}

void DQiAppsVersionChecker::saveConfigToPreferences()
{
    if (!m_serverResponse)
        return;
    const QVariantMap &reply = *m_serverResponse;
    DQPreferences &preferences = *m_environment.preferences;
    const QVariantMap learnMore = reply.value(QStringLiteral("LearnMore")).toMap();
    const QVariant integrate = learnMore.value(QStringLiteral("Integrate"));
    // Needs a real boolean: the string "true" would convert to one, but counts as no here.
    preferences.setShouldAdvertiseBRS(integrate.typeId() == QMetaType::Bool && integrate.toBool());
    bool sizeOk = false;
    const qlonglong size = learnMore.value(QStringLiteral("IntegrationSize")).toLongLong(&sizeOk);
    preferences.setAdvertisementMinSize(sizeOk && size > 0 ? quint64(size) : 0);
    const QVariant texts = learnMore.value(QStringLiteral("IntegrationTexts"));
    if (texts.typeId() == QMetaType::QVariantMap) {
        QVariantMap strings;
        const QVariantMap all = texts.toMap();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (it.value().typeId() == QMetaType::QString)
                strings.insert(it.key(), it.value());
        }
        preferences.setAdvertisementTexts(strings);
    } else {
        preferences.setAdvertisementTexts(std::nullopt);
    }
    // Sent with the next request as the version already held; empty if the reply has none.
    preferences.setConfigVersion(stringValue(reply, QStringLiteral("Version")).value_or(QString()));
    DQUserDefaults &defaults = *m_environment.defaults;
    for (const QString &key : {iPhotoSupportedKey, iPhotoNotSupportedKey, iTunesSupportedKey, iTunesNotSupportedKey}) {
        // A missing value is removed and not left alone, because a later "OK" is judged by these
        // saved values and must not mix two replies.
        if (const std::optional<QString> value = stringValue(reply, key))
            defaults.setString(key, *value);
        else
            defaults.removeObject(key);
    }
}

void DQiAppsVersionChecker::checkServerResponse()
{
    if (!m_autoConfigEnabled && m_connectionAlertShown) {
        m_environment.alerts->closeConnectionAlert();
        m_connectionAlertShown = false;
    }
    processServerResponse();
    if (m_autoConfigEnabled)
        finish();
    else
        showCompatibilityAlert(m_iPhotoResponse, m_iTunesResponse);
}

// Equality with the supported version is tested first and wins. Otherwise the unsupported version
// is the lower edge of what fails: with "12.4" supported and "12.6" not, "12.4" gives
// SameAsSupported, "12.5" Compatible, and "12.6" or "12.7" NotSupported. An empty unsupported
// version sets no such edge, so with "12.4" supported, "12.5" gives StillChecking and "12.3"
// Compatible.
DQiAppsVersionChecker::Response
DQiAppsVersionChecker::compareServerSuportedVersion(const std::optional<QString> &supported,
                                                    const std::optional<QString> &notSupported, const QString &local)
{
    // A reply that leaves either version out says nothing about this application: no verdict, and
    // certainly no lasting "unsupported".
    if (!supported || !notSupported)
        return NotChecked;
    if (local == *supported)
        return SameAsSupported;
    const auto notOlder = [&](const QString &than) {
        return BRVersionComparator::compareVersion(local, than) != BRVersionComparator::OrderedAscending;
    };
    if (notSupported->isEmpty())
        return notOlder(*supported) ? StillChecking : Compatible;
    return notOlder(*notSupported) ? NotSupported : Compatible;
}

void DQiAppsVersionChecker::processServerResponse()
{
    QVariantMap source;
    if (m_serverResponse) {
        source = *m_serverResponse;
    } else if (m_configIsUpToDate) {
        for (const QString &key :
             {iPhotoSupportedKey, iPhotoNotSupportedKey, iTunesSupportedKey, iTunesNotSupportedKey}) {
            if (m_environment.defaults->contains(key))
                source.insert(key, m_environment.defaults->stringForKey(key));
        }
    } else {
        // With neither a reply nor word that the saved values are current, the verdicts and the
        // silent setting stay as they were.
        return;
    }
    struct Application
    {
        bool check;
        const QString &supportedKey;
        const QString &notSupportedKey;
        const QString &installed;
        const QString &compatibleKey;
        const QString &unsupportedKey;
        Response &response;
    };
    const Application applications[] = {
        {m_checkIPhotoSupport, iPhotoSupportedKey, iPhotoNotSupportedKey, m_currentiPhotoVersion, iPhotoCompatibleKey,
         iPhotoUnsupportedKey, m_iPhotoResponse},
        {m_checkITunesSupport, iTunesSupportedKey, iTunesNotSupportedKey, m_currentiTunesVersion, iTunesCompatibleKey,
         iTunesUnsupportedKey, m_iTunesResponse},
    };
    for (const Application &application : applications) {
        if (!application.check)
            continue;
        const std::optional<QString> supported = stringValue(source, application.supportedKey);
        application.response = compareServerSuportedVersion(supported, stringValue(source, application.notSupportedKey),
                                                            application.installed);
        switch (application.response) {
        case Compatible:
            // The installed version itself becomes the known one, so that the same version is not
            // asked about again.
            updateSupportedVersion(application.installed, application.compatibleKey);
            break;
        case NotSupported:
            // This lasts: further checks skip the application until initSupportedVersions() clears
            // the mark for a newer built-in version.
            m_environment.defaults->setBool(application.unsupportedKey, true);
            break;
        case SameAsSupported:
        case StillChecking:
            // The supported version has a value here, since these verdicts need both versions in
            // the reply. While the checking goes on, the server's version is stored and not the
            // installed one, so the installed one still counts as newer next time.
            updateSupportedVersion(*supported, application.compatibleKey);
            break;
        default:
            break;
        }
    }
    // Silent mode lasts while either application is still being checked. It is cleared before
    // showCompatibilityAlert() reads the setting, so a final verdict after a silent wait is shown.
    if (m_iPhotoResponse != StillChecking && m_iTunesResponse != StillChecking)
        m_environment.defaults->setBool(silentConnectionKey, false);
}

void DQiAppsVersionChecker::showCompatibilityAlert(Response iPhoto, Response iTunes)
{
    const Kind photo = kindOf(iPhoto);
    const Kind music = kindOf(iTunes);
    const bool silent = m_environment.defaults->boolForKey(silentConnectionKey);
    if (photo == Kind::None && music == Kind::None) {
        // After a failed request the setting can still be on, because processServerResponse()
        // returned before clearing it; a silent check then ends without an error alert.
        if (silent) {
            finish();
            return;
        }
        showConnectionAlert(
            {DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_ErrorCheckingCompatibility")),
             DQLocalizedStrings::localizedString(
                 QStringLiteral("AlertMessageInformativeText_ErrorCheckingCompatibility")),
             button(QStringLiteral("ButtonTitle_CheckAgain")), button(QStringLiteral("ButtonTitle_Cancel"))});
        return;
    }
    const bool checking = photo == Kind::Checking || music == Kind::Checking;
    // The user has already chosen to be told when there is news, and there is none yet.
    if (silent && checking) {
        finish();
        return;
    }

    QString messageKey;
    QString informativeKey;
    QVariantList arguments;
    const auto oneApplication = [&](Kind kind, const QString &name) {
        // Only one application has a verdict.
        static const char *const keys[][2] = {
            {"AlertMessageText_TheiAppCompatible", "AlertMessageInformativeText_TheiAppCompatible"},
            {"AlertMessageText_TheiAppStillChecking", "AlertMessageInformativeText_TheiAppStillCheking"},
            {"AlertMessageText_TheiAppNotSupported", "AlertMessageInformativeText_TheiAppNotSupported"},
        };
        const int row = kind == Kind::Compatible ? 0 : kind == Kind::Checking ? 1 : 2;
        messageKey = QString::fromLatin1(keys[row][0]);
        informativeKey = QString::fromLatin1(keys[row][1]);
        arguments = {name};
    };
    if (music == Kind::None) {
        oneApplication(photo, iPhotoName);
    } else if (photo == Kind::None) {
        oneApplication(music, iTunesName);
    } else if (photo == music) {
        const char *const keys[][2] = {
            {"AlertMessageText_IAppsCompatible", "AlertMessageInformativeText_IAppsCompatible"},
            {"AlertMessageText_iAppsCheking", "AlertMessageInformativeText_iAppsCheking"},
            {"AlertMessageText_IAppsUncompatible", "AlertMessageInformativeText_IAppsUncompatible"},
        };
        const int row = photo == Kind::Compatible ? 0 : photo == Kind::Checking ? 1 : 2;
        messageKey = QString::fromLatin1(keys[row][0]);
        informativeKey = QString::fromLatin1(keys[row][1]);
    } else {
        // Two different verdicts: the compatible application is named first, then an unsupported
        // one before one still being checked.
        const auto rank = [](Kind kind) { return kind == Kind::Compatible ? 0 : kind == Kind::Unsupported ? 1 : 2; };
        // The ranks differ here, as the verdicts do. With iPhoto still being checked (2) and
        // iTunes unsupported (1), iTunes is named first and the last branch below picks the texts.
        const bool photoFirst = rank(photo) < rank(music);
        const Kind first = photoFirst ? photo : music;
        const Kind second = photoFirst ? music : photo;
        arguments = {photoFirst ? iPhotoName : iTunesName, photoFirst ? iTunesName : iPhotoName};
        if (first == Kind::Compatible && second == Kind::Checking) {
            messageKey = QStringLiteral("AlertMessageText_SomeiAppUnchecked");
            informativeKey = QStringLiteral("AlertMessageInformativeText_SomeiAppUnchecked");
        } else if (first == Kind::Compatible) {
            messageKey = QStringLiteral("AlertMessageText_SomeiAppUncompatible");
            informativeKey = QStringLiteral("AlertMessageInformativeText_SomeiAppUncompatible");
        } else {
            messageKey = QStringLiteral("AlertMessageText_iAppsUncompatibleAndCheking");
            informativeKey = QStringLiteral("AlertMessageInformativeText_iAppUncompatibleAndChecking");
        }
    }
    DQCompatibilityAlerts::Texts texts{
        DQLocalizedStrings::format(messageKey, defaultTable, arguments),
        DQLocalizedStrings::format(informativeKey, defaultTable, arguments),
        button(checking ? QStringLiteral("ButtonTitle_TellWhenKnow") : QStringLiteral("ButtonTitle_OK")),
        checking ? button(QStringLiteral("ButtonTitle_Cancel")) : QString()};
    // Choosing to be told later turns silent mode on for the following checks. The flag is
    // captured by value because the answer may come after this method has returned.
    m_environment.alerts->showResultAlert(texts, [this, checking](bool defaultChosen) {
        if (defaultChosen && checking)
            m_environment.defaults->setBool(silentConnectionKey, true);
        finish();
    });
}

// Several paths can end the check, so the guard keeps finished() from being emitted twice.
// Deletion is deferred because callers are often still inside a reply handler or an alert's
// callback of this object; it also means the checker must be created with new.
void DQiAppsVersionChecker::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished();
    deleteLater();
}
