/*
 * Fetches the offer's settings over the network, keeps the entries whose key and type are known,
 * and writes them to the user defaults. updateConfigurationFileAsync() queues one task per call;
 * in it runFetch() builds the address with requestURL(), waits for the reply in fetch(), parses
 * the body as a property list and passes the result to saveConfigToPreferences(). The link between
 * one fetch and the next is the defaults: the version stored by one is sent with the next, and a
 * reply of just "OK" leaves everything as stored. isAllowedAddress() judges both the endpoint set
 * by hand and the addresses inside a reply.
 */
#include "major-upgrade/BRRemoteConfiguration.h"

#include "engine/services/BRABTester.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQPropertyList.h"
#include "platform/DQSerialQueue.h"
#include "platform/DQUserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <future>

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
// The names used inside a reply. Version and EnableUsageTracking are stored under the RemoteConfig
// names above; the other five are stored under these same names, so renaming one changes both what
// is accepted from the server and where readers of the defaults must look.
const QString BRRemoteConfiguration::VersionKey = QStringLiteral("Version");
const QString BRRemoteConfiguration::EnableUsageTrackingKey = QStringLiteral("EnableUsageTracking");
const QString BRRemoteConfiguration::UpgradeViewForceShowKey = QStringLiteral("UpgradeViewForceShow");
const QString BRRemoteConfiguration::UpgradeViewURLKey = QStringLiteral("UpgradeViewURL");
const QString BRRemoteConfiguration::UpgradeUseViewURLKey = QStringLiteral("UpgradeUseViewURL");
const QString BRRemoteConfiguration::UpgradeDownloadURLKey = QStringLiteral("UpgradeDownloadURL");
const QString BRRemoteConfiguration::UpgradeNotificationDateKey = QStringLiteral("UpgradeNotificationDate");
// Missing from allowedKeyKinds() on purpose of the rule that a reply cannot widen what is
// accepted: sent by a server, this key is dropped as unknown.
const QString BRRemoteConfiguration::AllowLoopbackHTTPForTestingKey = QStringLiteral("BRTestingAllowLoopbackHTTP");

namespace {

// The reply's type rules. An address is a string that isAllowedAddress() takes, or empty, which
// switches that part of the offer off.
enum class Kind { Boolean, Integer, String, Address, Date };

struct AllowedKey
{
    QString key;
    Kind kind;
};

// The single source for both the filter in saveConfigToPreferences() and the public allowedKeys().
// A new setting needs an entry here, or it is logged and left out.
const QList<AllowedKey> &allowedKeyKinds()
{
    static const QList<AllowedKey> keys = {
        {BRRemoteConfiguration::VersionKey, Kind::String},
        {BRRemoteConfiguration::EnableUsageTrackingKey, Kind::Boolean},
        {BRRemoteConfiguration::UpgradeViewForceShowKey, Kind::Boolean},
        {BRRemoteConfiguration::UpgradeViewURLKey, Kind::Address},
        {BRRemoteConfiguration::UpgradeUseViewURLKey, Kind::Integer},
        {BRRemoteConfiguration::UpgradeDownloadURLKey, Kind::Address},
        {BRRemoteConfiguration::UpgradeNotificationDateKey, Kind::Date},
    };
    return keys;
}

// Address is reported as a plain QString, so the public list does not show that such a value must
// also pass isAllowedAddress().
int metaTypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Boolean:
        return QMetaType::Bool;
    case Kind::Integer:
        return QMetaType::LongLong;
    case Kind::Date:
        return QMetaType::QDateTime;
    case Kind::String:
    case Kind::Address:
        break;
    }
    return QMetaType::QString;
}

// Fills the unset members of its own copy; running it again on the result changes nothing, so the
// functions here can call each other freely. The defaults stay a borrowed pointer and must outlive
// a running fetch, and abValues is called only when the request address is built, on the queue's
// thread during a fetch.
BRRemoteConfiguration::Environment completed(BRRemoteConfiguration::Environment environment)
{
    if (!environment.defaults)
        environment.defaults = &DQUserDefaults::standard();
    if (!environment.abValues)
        environment.abValues = [] { return BRABTester::sharedTester().humanReadableValues(); };
    return environment;
}

// Compares the stored type itself and converts nothing: the text "1" or the integer 1 is no
// Boolean, although QVariant could turn either into one.
bool hasKind(const QVariant &value, Kind kind, const BRRemoteConfiguration::Environment &environment)
{
    switch (kind) {
    case Kind::Boolean:
        return value.metaType().id() == QMetaType::Bool;
    case Kind::Integer:
        switch (value.metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
            return true;
        case QMetaType::ULongLong:
            // storedForm() converts to qint64, so a larger unsigned number would turn negative:
            // 9223372036854775807 is accepted, 9223372036854775808 is not.
            return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
        default:
            return false;
        }
    case Kind::String:
        return value.metaType().id() == QMetaType::QString;
    case Kind::Address:
        if (value.metaType().id() != QMetaType::QString)
            return false;
        // Strict parsing keeps QUrl from repairing a malformed address; it becomes invalid and is
        // refused, instead of being checked in one form and stored in another.
        return value.toString().isEmpty() ||
               BRRemoteConfiguration::isAllowedAddress(QUrl(value.toString(), QUrl::StrictMode), environment);
    case Kind::Date:
        return value.metaType().id() == QMetaType::QDateTime && value.toDateTime().isValid();
    }
    return false;
}

// Expects a value that hasKind() has accepted. Integers of every accepted width end up as qint64,
// the type allowedKeys() promises, so readers meet one integer type.
QVariant storedForm(const QVariant &value, Kind kind)
{
    if (kind == Kind::Integer)
        return QVariant(value.toLongLong());
    return value;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// One GET on the calling (queue) thread, waiting in a loop of that thread's own; the main thread
// is never involved. A reply longer than MaximumReplySize is cut off and counts as a failure.
struct FetchOutcome
{
    bool transportError = false;
    QByteArray body;
};

FetchOutcome fetch(const QUrl &url)
{
    FetchOutcome outcome;
    // A request begun after aboutToQuit was emitted would miss the abort connected below and could
    // hold up the exit until its time-out.
    if (DQMainThread::isQuitting()) {
        outcome.transportError = true;
        return outcome;
    }
    // The loop first: it gives this queue's thread the event dispatcher that the request's timers need.
    QEventLoop loop;
    QNetworkAccessManager network;
    // A redirect may move to another HTTPS address, never down to plain http.
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // This limits the time without any data moving, here 30 seconds, not the length of the whole
    // transfer. When it runs out the reply is aborted and finishes with an error.
    request.setTransferTimeout(BRRemoteConfiguration::RequestTimeoutMilliseconds);
    QNetworkReply *reply = network.get(request);
    bool tooLong = false;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        outcome.body += reply->readAll();
        // The size is the total over all chunks so far: 1048576 bytes still pass, one more aborts.
        // abort() makes the reply emit finished(), which ends the loop.
        if (outcome.body.size() > BRRemoteConfiguration::MaximumReplySize) {
            tooLong = true;
            reply->abort();
        }
    });
    // The loop is the context of this connection and of the quit handler below. It lives in the
    // queue's thread, so aboutToQuit from the main thread arrives as a queued call and the reply
    // is touched only by its own thread.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Quitting must not wait out the time-out; the fetch simply fails.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &loop, [reply] { reply->abort(); });
    // A quit() that comes before exec() is lost, so entering the loop with a finished reply would
    // wait for a signal that has already gone.
    if (!reply->isFinished())
        loop.exec();
    if (!tooLong)
        outcome.body += reply->readAll();
    // HTTP error statuses such as 404 count here too, since QNetworkReply reports them as errors;
    // an error page therefore never reaches the parser.
    outcome.transportError = tooLong || reply->error() != QNetworkReply::NoError;
    if (outcome.transportError)
        DQLog::format(QStringLiteral("Remote configuration request failed: %@"),
                      tooLong ? QStringLiteral("the reply is too long") : reply->errorString());
    delete reply;
    return outcome;
}

void runFetch(const BRRemoteConfiguration::Environment &environment,
              const BRRemoteConfiguration::CompletionHandler &completion)
{
    bool success = false;
    BRRemoteConfiguration::Configuration configuration;
    const FetchOutcome outcome = fetch(BRRemoteConfiguration::requestURL(environment));
    if (outcome.transportError) {
        success = false;
    } else if (outcome.body.isEmpty()) {
        DQLog::write(QStringLiteral("Empty response data"));
    } else if (outcome.body == "OK") {
        // The match is exact, so "OK" with a line break after it would be parsed as a property
        // list and fail. Nothing is written on this path, and the completion gets no
        // configuration.
        success = true; // unchanged since the version we sent
    } else {
        const QVariant parsed = DQPropertyList::read(outcome.body);
        QVariantMap stored;
        if (parsed.metaType().id() == QMetaType::QVariantMap &&
            BRRemoteConfiguration::saveConfigToPreferences(parsed, environment, &stored)) {
            // Success means that a dictionary arrived, not that any of it was usable: if every
            // entry was refused, the completion gets an empty map, which differs from no
            // configuration.
            success = true;
            configuration = stored;
        } else {
            DQLog::write(QStringLiteral("Remote configuration is not a dictionary property list"));
        }
    }
    if (completion)
        completion(success, configuration);
}

} // namespace

const QList<std::pair<QString, int>> &BRRemoteConfiguration::allowedKeys()
{
    static const QList<std::pair<QString, int>> keys = [] {
        QList<std::pair<QString, int>> list;
        for (const AllowedKey &allowed : allowedKeyKinds())
            list.append({allowed.key, metaTypeOf(allowed.kind)});
        return list;
    }();
    return keys;
}

QString BRRemoteConfiguration::configURL(const Environment &environment)
{
    const Environment env = completed(environment);
    const QVariant mode = env.defaults->objectForKey(RemoteConfigTestModeKey);
    // Text starting with "http" is judged as an address only. When it is refused, the boolean
    // branch is not tried and production is used.
    if (mode.metaType().id() == QMetaType::QString && mode.toString().startsWith(QLatin1String("http"))) {
        if (isAllowedAddress(QUrl(mode.toString(), QUrl::StrictMode), env))
            return mode.toString();
        DQLog::format(QStringLiteral("RemoteConfigTestMode %@ is not an allowed address; using the production server"),
                      mode.toString());
    } else if (env.defaults->boolForKey(RemoteConfigTestModeKey)) {
        return TestHost + ConfigurationPath;
    }
    return ProductionHost + ConfigurationPath;
}

QString BRRemoteConfiguration::currentConfigVersion(const Environment &environment)
{
    const QVariant version = completed(environment).defaults->objectForKey(RemoteConfigVersionKey);
    return version.metaType().id() == QMetaType::QString ? version.toString() : QString();
}

QUrl BRRemoteConfiguration::requestURL(const Environment &environment)
{
    const Environment env = completed(environment);
    QUrl url(configURL(env), QUrl::StrictMode);
    QString version = currentConfigVersion(env);
    // Tests for null, not for empty: only a missing or non-text version becomes "0", while an
    // empty text that is not null is sent as it is.
    if (version.isNull())
        version = QStringLiteral("0");
    // Each value fully escaped ("&", "=", "+" and "#" included), so a stored version or an A/B text
    // can never add a parameter of its own. QUrlQuery keeps escapes it is given as they are.
    QUrlQuery query(url);
    // For example, the version "1&test=x" is sent as version=1%26test%3Dx and stays one value. A
    // query already present in the configured address is kept, and these two items follow it.
    query.addQueryItem(QStringLiteral("version"), QString::fromLatin1(QUrl::toPercentEncoding(version)));
    query.addQueryItem(QStringLiteral("test"), QString::fromLatin1(QUrl::toPercentEncoding(env.abValues())));
    url.setQuery(query);
    return url;
}

bool BRRemoteConfiguration::isAllowedAddress(const QUrl &url, const Environment &environment)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host()) &&
           completed(environment).defaults->boolForKey(AllowLoopbackHTTPForTestingKey);
}

void BRRemoteConfiguration::updateConfigurationFileAsync(bool asynchronously, CompletionHandler completion,
                                                         const Environment &environment)
{
    const Environment env = completed(environment);
    // Waiting would block the main thread for as long as the request takes, so the caller must be
    // ready for the completion to run after this call has returned.
    if (!asynchronously && DQMainThread::isMainThread()) {
        DQLog::write(QStringLiteral("A waiting configuration update was asked for on the main thread; it runs "
                                    "asynchronously instead"));
        asynchronously = true;
    }
    // A queue of its own for each fetch; the task holds it, so it goes when the fetch is over.
    auto queue = std::make_shared<DQSerialQueue>(QueueName);
    // Taken before the shared pointer is moved into the task, since queue is null afterwards.
    DQSerialQueue *worker = queue.get();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    worker->async([queue = std::move(queue), env, completion = std::move(completion), done] {
        runFetch(env, completion);
        // Comes after runFetch(), which calls the completion, so a waiting caller resumes only
        // once the completion has returned.
        done->set_value();
    });
    // A future obtained from a promise does not block when destroyed, so the asynchronous case
    // returns at once. In the waiting case the completion must not itself wait for the calling
    // thread, or neither can go on.
    if (!asynchronously)
        finished.wait();
}

bool BRRemoteConfiguration::saveConfigToPreferences(const QVariant &object, const Environment &environment,
                                                    QVariantMap *stored)
{
    if (object.metaType().id() != QMetaType::QVariantMap)
        return false;
    const Environment env = completed(environment);
    DQUserDefaults &defaults = *env.defaults;
    const QVariantMap configuration = object.toMap();

    // Everything is checked before the first write, so the decisions below and the map handed back
    // rest on accepted values only.
    QVariantMap accepted;
    for (auto it = configuration.cbegin(); it != configuration.cend(); ++it) {
        const auto allowed = std::find_if(allowedKeyKinds().cbegin(), allowedKeyKinds().cend(),
                                          [&](const AllowedKey &entry) { return entry.key == it.key(); });
        if (allowed == allowedKeyKinds().cend()) {
            DQLog::format(QStringLiteral("Remote configuration: key %@ is not one of the offer's; not stored"),
                          it.key());
        } else if (!hasKind(it.value(), allowed->kind, env)) {
            DQLog::format(QStringLiteral("Remote configuration: %@ has an unusable value; not stored"), it.key());
        } else {
            accepted.insert(it.key(), storedForm(it.value(), allowed->kind));
        }
    }

    // Without a usable version the next request asks for the whole configuration again.
    if (accepted.contains(VersionKey))
        defaults.setString(RemoteConfigVersionKey, accepted.value(VersionKey).toString());
    else
        defaults.removeObject(RemoteConfigVersionKey);
    // Unlike the version, a missing or refused tracking value leaves the earlier setting in place.
    if (accepted.contains(EnableUsageTrackingKey))
        defaults.setBool(RemoteConfigEnableUsageTrackingKey, accepted.value(EnableUsageTrackingKey).toBool());

    // A forced offer lifts the user's "don't show again" for this fetch and keeps it in the backup;
    // the next fetch puts it back, so the choice returns once the force is over.
    const bool forced = accepted.value(UpgradeViewForceShowKey).toBool();
    // A missing force key reads as false. Example with the user's choice on: a forced
    // configuration leaves choice off and backup on; the next stored one, forced or not, finds the
    // choice off, takes the second branch and leaves choice on and backup off. Should the user set
    // the choice again in between, a forced configuration lifts it again.
    if (forced && defaults.boolForKey(DontShowDQMajorUpdateAlertKey)) {
        defaults.setBool(DontShowDQMajorUpdateAlertBackupKey, true);
        defaults.setBool(DontShowDQMajorUpdateAlertKey, false);
    } else if (defaults.boolForKey(DontShowDQMajorUpdateAlertBackupKey)) {
        defaults.setBool(DontShowDQMajorUpdateAlertBackupKey, false);
        defaults.setBool(DontShowDQMajorUpdateAlertKey, true);
    }

    // Keys absent from the reply keep their earlier values in the defaults. To switch off an
    // address, the server has to send it as an empty string, which hasKind() accepts.
    for (auto it = accepted.cbegin(); it != accepted.cend(); ++it) {
        if (it.key() != VersionKey && it.key() != EnableUsageTrackingKey)
            defaults.setObject(it.key(), it.value());
    }
    // Written only on success; after a false return the caller's map is untouched.
    if (stored)
        *stored = accepted;
    return true;
}
