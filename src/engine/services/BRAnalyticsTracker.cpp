/*
 * Turns reported events, timings, screens and purchases into collection addresses and passes them
 * to a request queue. On the caller's thread the tracking calls gather parameters, stamp the time,
 * choose the target properties and announce events; the hit then goes to the tracker's thread,
 * where acceptHit builds one address per property and queues, keeps or drops it. Two atomic flags
 * steer that choice, and setEnabled moves them and flushes or empties what was kept. Screen names,
 * duplicate targets, cached texts and the clock are shared between threads under m_stateMutex,
 * which is not recursive, so methods release it before calling one another.
 */
#include "engine/services/BRAnalyticsTracker.h"

#include "engine/services/BRABTester.h"
#include "engine/services/BRAnalyticsRequestQueue.h"
#include "engine/services/DQWorkspaceAdditions.h"
#include "engine/services/DQWorkspaceIdentifiers.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <array>
#include <chrono>
#include <future>

const QString BRAnalyticsTracker::HostKey = QStringLiteral("AnalyticsHost");
const QString BRAnalyticsTracker::PropertyIDKey = QStringLiteral("AnalyticsPropertyID");
const QString BRAnalyticsTracker::DebugPropertyIDKey = QStringLiteral("AnalyticsDebugPropertyID");
const QString BRAnalyticsTracker::UpgradePropertyIDKey = QStringLiteral("AnalyticsUpgradePropertyID");
const QString BRAnalyticsTracker::UseDebugPropertyIDKey = QStringLiteral("AnalyticsUseDebugGAID");
const QString BRAnalyticsTracker::DefaultHost = QStringLiteral("https://www.google-analytics.com");
const QString BRAnalyticsTracker::DefaultPropertyID = QStringLiteral("UA-00000000-1");
const QString BRAnalyticsTracker::DefaultDebugPropertyID = QStringLiteral("UA-00000000-2");
const QString BRAnalyticsTracker::DefaultUpgradePropertyID = QStringLiteral("UA-00000000-3");

namespace {

const QString kApplicationName = QStringLiteral("Dupliqa");
const QString kHitTypeEvent = QStringLiteral("event");
const QString kHitTypeTiming = QStringLiteral("timing");
// Compared as well as sent: sendAnalyticsWithParameters recognises the hits to copy for
// duplicateViewsToGAID by this text, as debugEvent recognises events by kHitTypeEvent.
const QString kHitTypeScreen = QStringLiteral("appview");

QMutex &displayInfoMutex()
{
    static QMutex mutex;
    return mutex;
}

// Built on first use, so a provider can be set before any tracker exists. Hold displayInfoMutex()
// while reading or replacing it.
BRAnalyticsTracker::DisplayInfoProvider &displayInfoProvider()
{
    static BRAnalyticsTracker::DisplayInfoProvider provider;
    return provider;
}

// A null value stands for "leave this parameter out".
bool isNullValue(const QVariant &value)
{
    // A QVariant holding a null QString does not count as null in Qt 6 and keeps its parameter,
    // with empty text. Pass a plain QVariant() to leave one out.
    return !value.isValid() || value.isNull();
}

// A value as the collection service expects it in text: numbers plainly, truth values as 1 and 0.
QString valueText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest form that reads back to the same double: 39.95 becomes "39.95", without
        // padding digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

// Every character but the unreserved ones is escaped, so no value can add or split a parameter.
QString encoded(const QString &text)
{
    // The text goes through UTF-8 and comes back as plain ASCII, which is why fromLatin1 loses
    // nothing: "a&b" gives "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Puts the separator in front, so the query must already hold its first parameter;
// requestStringForDictionary starts it with "v=1".
void appendParameter(QString &query, const QString &key, const QString &value)
{
    query += QLatin1Char('&');
    query += encoded(key);
    query += QLatin1Char('=');
    query += encoded(value);
}

// The running kernel's version as three numbers ("6.1.0-18-amd64" gives 6, 1, 0): the closest
// thing this system has to the three-part system version the user agent's shape asks for.
std::array<int, 3> systemVersionNumbers()
{
    std::array<int, 3> numbers{0, 0, 0};
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    // The second and third groups are optional. A group that did not take part is captured as
    // empty text, which toInt turns into 0: "6.1" gives 6, 1, 0, and no match at all leaves three
    // zeros.
    const QRegularExpressionMatch match = pattern.match(QSysInfo::kernelVersion());
    for (int i = 0; i < 3 && match.hasMatch(); ++i)
        numbers[size_t(i)] = match.captured(i + 1).toInt();
    return numbers;
}

} // namespace

std::function<void(const QVariantMap &parameters)> BRAnalyticsTracker::defaultEventHook()
{
    // The tracker is looked up when the hook runs, not when it is handed out, so taking a hook
    // does not create the tracker.
    return [](const QVariantMap &parameters) { defaultTracker().trackEventWithParameters(parameters); };
}

std::function<void(const QString &screen)> BRAnalyticsTracker::defaultViewHook()
{
    return [](const QString &screen) { defaultTracker().trackView(screen); };
}

BRAnalyticsTracker &BRAnalyticsTracker::defaultTracker()
{
    // Initialisation of a local static runs once even when several threads arrive together; the
    // others wait for it. The tracker is on the heap and nothing here deletes it, so hits reported
    // during static destruction still find an object.
    static BRAnalyticsTracker *const tracker = [] {
        // Moving an object must be done from the thread it lives in, which holds here because this
        // thread has just created it. The request queue is a child and moves along. The sink is
        // set last, so events from other threads reach the tracker only once it has its final
        // thread.
        auto *created = new BRAnalyticsTracker(DQUserDefaults::standard());
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        DQAnalyticsEvents::setSink(created);
        return created;
    }();
    return *tracker;
}

BRAnalyticsTracker::BRAnalyticsTracker(DQUserDefaults &defaults, BRABTester *abTester, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_abTester(abTester ? abTester : &BRABTester::sharedTester())
    , m_cid(DQWorkspaceIdentifiers::userIdentifier())
    , m_queue(new BRAnalyticsRequestQueue([this] { return now(); }, this))
{
    // Presence is tested apart from the value: a stored false means the user declined and hits are
    // dropped, while no value means undecided and hits are kept.
    if (m_defaults.contains(BRAnalyticsTrackAppKey))
        m_enabled.store(m_defaults.boolForKey(BRAnalyticsTrackAppKey));
    else
        m_postponed.store(true);

    // Direct: the switch takes effect before the writer of the default goes on, on its own thread.
    connect(
        &m_defaults, &DQUserDefaults::valueChanged, this,
        [this](const QString &key) {
            // Passes false so that following a change of the default does not write the default
            // again.
            if (key == BRAnalyticsTrackAppKey)
                setEnabled(m_defaults.boolForKey(BRAnalyticsTrackAppKey), false);
        },
        Qt::DirectConnection);
}

BRAnalyticsTracker::~BRAnalyticsTracker()
{
    // Only the registered tracker withdraws itself; destroying a separate one leaves the sink in
    // place.
    if (DQAnalyticsEvents::sink() == this)
        DQAnalyticsEvents::setSink(nullptr);
}

QString BRAnalyticsTracker::upgradeOfferPropertyIdentifier()
{
    // Static, so it reads the standard defaults even when a tracker was made on another store.
    const QString stored = DQUserDefaults::standard().stringForKey(UpgradePropertyIDKey);
    return stored.isEmpty() ? DefaultUpgradePropertyID : stored;
}

void BRAnalyticsTracker::setDisplayInfoProvider(DisplayInfoProvider provider)
{
    QMutexLocker locker(&displayInfoMutex());
    displayInfoProvider() = std::move(provider);
}

void BRAnalyticsTracker::setClockForTesting(Clock clock)
{
    QMutexLocker locker(&m_stateMutex);
    m_clock = std::move(clock);
}

QDateTime BRAnalyticsTracker::now() const
{
    QMutexLocker locker(&m_stateMutex);
    // The clock runs with m_stateMutex held, so it must not call back into a tracker method that
    // takes this mutex, and callers of now() must not hold it.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// ---- hits ----

void BRAnalyticsTracker::trackEventWithParameters(const QVariantMap &parameters)
{
    sendAnalyticsWithParameters(filteredDictionaryForParameters(parameters, kHitTypeEvent, true), false);
}

void BRAnalyticsTracker::trackSynchronouslyEventWithParameters(const QVariantMap &parameters)
{
    sendAnalyticsWithParameters(filteredDictionaryForParameters(parameters, kHitTypeEvent, true), true);
}

void BRAnalyticsTracker::trackTimingWithParameters(const QVariantMap &parameters)
{
    sendAnalyticsWithParameters(filteredDictionaryForParameters(parameters, kHitTypeTiming, false), false);
}

void BRAnalyticsTracker::trackView(const QString &screenName)
{
    {
        // The screen is recorded even while analytics is off, so later events carry the right
        // name. The lock ends before the send, which takes the same mutex.
        QMutexLocker locker(&m_stateMutex);
        m_currentScreen = screenName;
    }
    sendAnalyticsWithParameters({{BRAnalyticsHitType, kHitTypeScreen}, {BRAnalyticsContentDescription, screenName}},
                                false);
}

void BRAnalyticsTracker::trackViewIfNeeded(const QString &screenName)
{
    // Compares with the plain screen only: a modal screen opened in between does not make the same
    // name count as new.
    if (currentScreen() != screenName)
        trackView(screenName);
}

void BRAnalyticsTracker::trackModalView(const QString &screenName)
{
    {
        QMutexLocker locker(&m_stateMutex);
        // A name anywhere in the stack, not just on top, stops the call: no second hit and no
        // change of order.
        if (m_modalScreens.contains(screenName))
            return;
        m_modalScreens.prepend(screenName);
    }
    sendAnalyticsWithParameters({{BRAnalyticsHitType, kHitTypeScreen}, {BRAnalyticsContentDescription, screenName}},
                                false);
}

void BRAnalyticsTracker::switchToModalView(const QString &screenName)
{
    // Renames the top of the stack without sending a hit; later events carry the new name. With no
    // modal screen open it opens one.
    QMutexLocker locker(&m_stateMutex);
    if (m_modalScreens.isEmpty())
        m_modalScreens.prepend(screenName);
    else
        m_modalScreens[0] = screenName;
}

void BRAnalyticsTracker::stopTrackingModalView()
{
    QString screen;
    {
        QMutexLocker locker(&m_stateMutex);
        if (m_modalScreens.isEmpty())
            return;
        m_modalScreens.removeFirst();
        // Only closing the last modal screen reports the plain screen again. With the stack [B, A]
        // over "Main", the first call removes B and sends nothing, and the second removes A and
        // sends a view of "Main".
        if (!m_modalScreens.isEmpty())
            return;
        screen = m_currentScreen;
    }
    trackView(screen);
}

QString BRAnalyticsTracker::currentScreen() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_currentScreen;
}

QStringList BRAnalyticsTracker::modalScreens() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_modalScreens;
}

std::optional<QString> BRAnalyticsTracker::contentDescription() const
{
    QMutexLocker locker(&m_stateMutex);
    if (!m_modalScreens.isEmpty())
        return m_modalScreens.first();
    // Tests for null, not for empty: a screen recorded with an empty name still counts as
    // recorded.
    if (!m_currentScreen.isNull())
        return m_currentScreen;
    return std::nullopt;
}

void BRAnalyticsTracker::duplicateEventsForCategory(const QString &category, const QString &toGAID)
{
    if (category.isNull() || toGAID.isNull())
        return;
    QMutexLocker locker(&m_stateMutex);
    // One target per category: a second call for the same category replaces the first.
    m_additionalIdentifiers.insert(category, toGAID);
}

void BRAnalyticsTracker::stopDuplicatingEventsForCategory(const QString &category)
{
    QMutexLocker locker(&m_stateMutex);
    m_additionalIdentifiers.remove(category);
}

void BRAnalyticsTracker::duplicateViewsToGAID(const QString &gaid)
{
    QMutexLocker locker(&m_stateMutex);
    m_additionalViewsIdentifier = gaid;
}

void BRAnalyticsTracker::stopDuplicatingViews()
{
    QMutexLocker locker(&m_stateMutex);
    // An empty identifier is what turns the copying off in sendAnalyticsWithParameters.
    m_additionalViewsIdentifier.clear();
}

void BRAnalyticsTracker::trackPurchase()
{
    // Both hits carry this identifier, which ties the item to its transaction. It depends only on
    // the cid, so repeated calls for one user give the same one.
    const QString transaction = QStringLiteral("BRS2") + m_cid;
    sendAnalyticsWithParameters({{BRAnalyticsHitType, QStringLiteral("transaction")},
                                 {QStringLiteral("ti"), transaction},
                                 {QStringLiteral("tr"), 39.95},
                                 {QStringLiteral("cu"), QStringLiteral("USD")}},
                                false);
    sendAnalyticsWithParameters({{BRAnalyticsHitType, QStringLiteral("item")},
                                 {QStringLiteral("ti"), transaction},
                                 {QStringLiteral("in"), QStringLiteral("Brisora2")},
                                 {QStringLiteral("ic"), QStringLiteral("Brisora2")},
                                 {QStringLiteral("ip"), 39.95},
                                 {QStringLiteral("iq"), 1},
                                 {QStringLiteral("cu"), QStringLiteral("USD")}},
                                false);
}

void BRAnalyticsTracker::applicationDidFinishLaunching()
{
    // Taken before the lock, because now() locks the same mutex and would deadlock inside it.
    const QDateTime date = now();
    QMutexLocker locker(&m_stateMutex);
    m_launchDate = date;
}

QDateTime BRAnalyticsTracker::launchDate() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_launchDate;
}

void BRAnalyticsTracker::windowWillEnterFullScreen()
{
    // Before any screen was recorded there is no label: the event still goes out, without "el".
    const std::optional<QString> screen = contentDescription();
    trackEventWithParameters({{BRAnalyticsEventCategory, QStringLiteral("Interaction")},
                              {BRAnalyticsEventAction, QStringLiteral("Full Screen")},
                              {BRAnalyticsEventLabel, screen ? QVariant(*screen) : QVariant()},
                              {BRAnalyticsEventValue, 1}});
}

QVariantMap BRAnalyticsTracker::filteredDictionaryForParameters(const QVariantMap &parameters, const QString &hitType,
                                                                bool includeContentDescription) const
{
    QVariantMap filtered = parameters;
    filtered.insert(BRAnalyticsHitType, hitType);
    // A null value given under this key still counts as given: the screen is not filled in, and
    // the loop below then removes the key. A caller can thus send an event without a screen name.
    if (includeContentDescription && !filtered.contains(BRAnalyticsContentDescription)) {
        if (const std::optional<QString> screen = contentDescription())
            filtered.insert(BRAnalyticsContentDescription, *screen);
    }
    for (auto it = filtered.begin(); it != filtered.end();) {
        if (isNullValue(it.value()))
            it = filtered.erase(it);
        else
            ++it;
    }
    return filtered;
}

void BRAnalyticsTracker::sendAnalyticsWithParameters(const QVariantMap &parameters, bool useSynchronousRequest)
{
    // Read before m_enabled on purpose of order: setEnabled stores m_enabled first and clears
    // m_postponed second. Whoever sees the cleared flag therefore also sees the decision, and a
    // hit made during the switch-on is not taken for one made while off.
    const bool postponed = m_postponed.load();
    if (!m_enabled.load() && !postponed)
        return;
    // A missing value reads as 0 and passes; only an explicit negative one, such as -1, stops the
    // hit.
    if (parameters.value(BRAnalyticsEventValue).toLongLong() < 0)
        return;

    Hit hit;
    hit.parameters = parameters;
    hit.postponed = postponed;
    hit.madeAt = now();
    // The main property comes first, followed by at most one copy. A category registered for
    // duplication takes precedence over the property for views.
    hit.gaids.append(analyticsGAID());
    {
        QMutexLocker locker(&m_stateMutex);
        const QString category = parameters.value(BRAnalyticsEventCategory).toString();
        if (m_additionalIdentifiers.contains(category))
            hit.gaids.append(m_additionalIdentifiers.value(category));
        else if (parameters.value(BRAnalyticsHitType).toString() == kHitTypeScreen &&
                 !m_additionalViewsIdentifier.isEmpty())
            hit.gaids.append(m_additionalViewsIdentifier);
    }

    // Announced with m_stateMutex released, so an observer may ask the tracker for its screens.
    // The event is announced here even if acceptHit later drops it.
    for (const QString &gaid : std::as_const(hit.gaids))
        debugEvent(parameters, postponed, gaid);

    // A synchronous caller waits for its hit off the tracker's thread only: on that thread the
    // reply could never arrive while it waits. A postponed hit has nothing to wait for.
    const bool wait = useSynchronousRequest && !postponed && QThread::currentThread() != thread() &&
                      QCoreApplication::instance() != nullptr;
    // Shared with the hit's callback, because the caller may give up waiting and return before the
    // answer arrives; the promise must outlive this call.
    std::shared_ptr<std::promise<void>> answered;
    if (wait) {
        answered = std::make_shared<std::promise<void>>();
        // The callback runs once per property, but a promise may be fulfilled only once. With two
        // properties the first call takes the counter from 2 to 1, and the second gets 1 back and
        // releases the caller.
        auto remaining = std::make_shared<std::atomic<qsizetype>>(hit.gaids.size());
        hit.finished = [answered, remaining] {
            if (remaining->fetch_sub(1) == 1)
                answered->set_value();
        };
    }
    std::future<void> done = answered ? answered->get_future() : std::future<void>();

    runOnTrackerThread([this, hit = std::move(hit)]() mutable { acceptHit(std::move(hit)); });

    // Waits at most 60000 + 5000 ms, that is 65 seconds. The time also covers requests queued
    // ahead of this one. Running out is not an error: the hit stays queued. The limit also ends
    // the wait if the handed-over call is dropped with the tracker.
    if (done.valid())
        done.wait_for(std::chrono::milliseconds(BRAnalyticsRequestQueue::kTimeoutMilliseconds + 5000));
}

void BRAnalyticsTracker::debugEvent(const QVariantMap &parameters, bool isPostponed, const QString &gaid)
{
    if (parameters.value(BRAnalyticsHitType).toString() != kHitTypeEvent)
        return;
    QVariantMap userInfo = parameters;
    userInfo.insert(QStringLiteral("gaid"), gaid);
    userInfo.insert(QStringLiteral("postponed"), isPostponed);
    DQNotificationCenter::defaultCenter().post(BRAnalyticsEventNotification, this, QVariant::fromValue<QObject *>(this),
                                               userInfo);
}

// Do not call with m_stateMutex held: on the tracker's thread fn runs right here, and building an
// address takes that mutex.
void BRAnalyticsTracker::runOnTrackerThread(std::function<void()> fn)
{
    // The tracker lives on the main thread. Handed over our own way, which the ThreadSanitizer build
    // can follow, and dropped like a queued call should the tracker go first.
    if (QThread::currentThread() == thread())
        fn();
    else
        DQMainThread::runAfter(this, 0, std::move(fn));
}

void BRAnalyticsTracker::acceptHit(Hit hit)
{
    // The switch may have moved since the hit was made on another thread: a hit made while the
    // user had not decided goes out with its queue time if analytics has been switched on since.
    const bool enabled = m_enabled.load();
    const bool postponedNow = m_postponed.load();
    const QString userAgent = userAgentString();
    const qsizetype count = hit.gaids.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Built now even for a hit that will be kept, so its version, screen sizes and language
        // are those of this moment and not of the later sending.
        const QString url = requestStringForDictionary(hit.parameters, hit.gaids.at(i));
        // Three outcomes: made undecided and still undecided, the address is kept with its time;
        // analytics is on, it goes to the queue; otherwise it is dropped.
        if (hit.postponed && postponedNow) {
            m_postponedRequests.push_back({url, hit.madeAt});
        } else if (enabled) {
            // An invalid date means no queue time is added; only hits that waited for the decision
            // pass theirs. From here the queue calls finished, hence the continue past the call
            // below.
            m_queue->enqueue({url, hit.postponed ? hit.madeAt : QDateTime(), userAgent, hit.finished});
            continue;
        }
        // Kept and dropped hits are reported as finished at once, so a synchronous caller is
        // released when analytics was switched off after it made the hit.
        if (hit.finished)
            hit.finished();
    }
}

void BRAnalyticsTracker::sendPostponedRequests()
{
    const QString userAgent = userAgentString();
    std::vector<PostponedRequest> postponed;
    // Empties the member before anything is queued, so no address can be sent twice. The user
    // agent was not kept with the addresses and is the current one.
    postponed.swap(m_postponedRequests);
    for (PostponedRequest &request : postponed)
        m_queue->enqueue({std::move(request.url), request.queuedAt, userAgent, {}});
}

void BRAnalyticsTracker::dropWaitingRequests()
{
    // Two places can hold unsent hits: those awaiting the decision and those awaiting their turn.
    // The queue also finishes what it drops, which releases waiting callers.
    m_postponedRequests.clear();
    m_queue->clear();
}

bool BRAnalyticsTracker::isSending() const
{
    return m_queue->isSending();
}

// ---- the switch ----

void BRAnalyticsTracker::setEnabled(bool enabled)
{
    setEnabled(enabled, true);
}

void BRAnalyticsTracker::setEnabled(bool enabled, bool notifyUserDefaults)
{
    QMutexLocker locker(&m_switchMutex);
    // Must come before m_postponed is cleared; sendAnalyticsWithParameters reads the two in the
    // opposite order and relies on it.
    m_enabled.store(enabled);
    // The exchange returns true for the first decision only, so kept hits are released once.
    // Switching on again later finds nothing to send.
    const bool wasPostponed = m_postponed.exchange(false);
    if (enabled && wasPostponed)
        runOnTrackerThread([this] { sendPostponedRequests(); });
    else if (!enabled)
        // Off means off at once: nothing that has not left yet leaves later.
        runOnTrackerThread([this] { dropWaitingRequests(); });
    // Stored last, with both flags already settled. The store's signal re-enters this method on
    // the same thread with the same value; when on, that changes nothing, and when off, it empties
    // the lists once more.
    if (notifyUserDefaults)
        m_defaults.setBool(BRAnalyticsTrackAppKey, enabled);
}

// ---- the address of a hit ----

bool BRAnalyticsTracker::isBeta() const
{
    // Any letter b in the version counts: "2.1b3" is a beta, "2.1.3" is not.
    static const bool beta = QStringLiteral(DUPLIQA_VERSION).toLower().contains(QLatin1Char('b'));
    return beta;
}

QString BRAnalyticsTracker::propertySetting(const QString &key, const QString &fallback) const
{
    // A value of blanks only is treated like a missing one.
    const QString stored = m_defaults.stringForKey(key).trimmed();
    return stored.isEmpty() ? fallback : stored;
}

QString BRAnalyticsTracker::analyticsGAID()
{
    {
        QMutexLocker locker(&m_stateMutex);
        if (m_analyticsGAID)
            return *m_analyticsGAID;
    }
    // The settings are read without the lock, so two threads may both get here; the first to store
    // wins and both return its choice. The result is kept for the tracker's lifetime, so later
    // changes of these settings have no effect on it.
    const QString chosen = m_defaults.boolForKey(UseDebugPropertyIDKey)
                               ? propertySetting(DebugPropertyIDKey, DefaultDebugPropertyID)
                               : propertySetting(PropertyIDKey, DefaultPropertyID);
    QMutexLocker locker(&m_stateMutex);
    if (!m_analyticsGAID)
        m_analyticsGAID = chosen;
    return *m_analyticsGAID;
}

QString BRAnalyticsTracker::applicationVersion()
{
    const QString abValue = m_abTester->humanReadableValues();
    QMutexLocker locker(&m_stateMutex);
    // Rebuilt only when the A/B text differs from the one last used: version "2.1" with the text
    // "B" gives "2.1-B", and an empty text gives "2.1" alone.
    if (!m_applicationVersion || abValue != m_currentAnalyticsABTesterValue) {
        QString version = QStringLiteral(DUPLIQA_VERSION);
        if (!abValue.isEmpty())
            version += QLatin1Char('-') + abValue;
        m_applicationVersion = version;
        m_currentAnalyticsABTesterValue = abValue;
    }
    return *m_applicationVersion;
}

QString BRAnalyticsTracker::userAgentString()
{
    const std::array<int, 3> version = systemVersionNumbers();
    // The first arg fills %1 and %2 together; each later one fills the lowest marker left, so the
    // calls must stay in the order major, minor, patch.
    return QStringLiteral("%1/%2 (Macintosh; Intel Mac OS X %3_%4_%5)")
        .arg(kApplicationName, applicationVersion())
        .arg(version[0])
        .arg(version[1])
        .arg(version[2]);
}

QString BRAnalyticsTracker::collectBaseURL() const
{
    // The host is a setting; anything but an http(s) address falls back to the built-in one.
    QString host = m_defaults.stringForKey(HostKey).trimmed();
    const QUrl url(host, QUrl::StrictMode);
    // A query or fragment is refused because "/collect", the parameters and later "&qt=" are
    // appended as text and would land inside it. A path is allowed: a host setting ending in
    // "/ga/" leads to "/ga/collect".
    const bool usable = url.isValid() && !url.host().isEmpty() &&
                        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
                        !url.hasQuery() && !url.hasFragment();
    if (!usable) {
        if (!host.isEmpty()) {
            // This runs for each address built, so the message is written once per process. An
            // empty setting is the normal case and is not logged.
            static std::atomic<bool> logged{false};
            if (!logged.exchange(true))
                DQLog::format(QStringLiteral("Analytics host setting %@ is not an http(s) address; using %@."), host,
                              DefaultHost);
        }
        host = DefaultHost;
    }
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/collect");
}

QString BRAnalyticsTracker::requestStringForDictionary(const QVariantMap &parameters, const QString &gaid)
{
    QString query = QStringLiteral("v=1");
    appendParameter(query, QStringLiteral("tid"), gaid);
    appendParameter(query, QStringLiteral("an"), kApplicationName);
    appendParameter(query, QStringLiteral("av"), applicationVersion());
    appendParameter(query, QStringLiteral("cid"), m_cid);
    // QVariantMap iterates in key order, so equal parameters give equal text. They follow the
    // fixed ones and are appended without looking for repeated keys.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        appendParameter(query, it.key(), valueText(it.value()));

    // Copied under the lock and called after it, so the provider may take its time or even replace
    // itself without blocking on the mutex.
    DisplayInfoProvider provider;
    {
        QMutexLocker locker(&displayInfoMutex());
        provider = displayInfoProvider();
    }
    const std::optional<DisplayInfo> display = provider ? provider() : std::nullopt;
    if (display) {
        // A default-constructed QSize is -1 by -1 and thus invalid; it is sent as "0x0", so "sr"
        // and "vp" appear together whenever the provider answers.
        const auto size = [](const QSize &s) {
            return s.isValid() ? QStringLiteral("%1x%2").arg(s.width()).arg(s.height()) : QStringLiteral("0x0");
        };
        appendParameter(query, QStringLiteral("sr"), size(display->screenSize));
        appendParameter(query, QStringLiteral("vp"), size(display->mainWindowSize));
    }
    // Only the first entry of the comma-separated list is sent: "de-DE,en" gives "de-DE".
    appendParameter(query, QStringLiteral("ul"),
                    DQWorkspaceAdditions::preferredLanguages().section(QLatin1Char(','), 0, 0));
    return collectBaseURL() + QLatin1Char('?') + query;
}
