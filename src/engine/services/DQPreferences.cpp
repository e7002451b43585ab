/*
 * Gives typed access to the settings store, turns the size slider into a byte count, builds links
 * to the site and reports setting changes as analytics events. The constructor registers the
 * fallback values, then listens for changes; a setter only writes to the store, and the store's
 * signal leads through defaultsValueChanged() to the event. The sort choice, language and
 * all-files path are also held in memory, the latter two under m_mutex. Links are assembled from
 * siteHost(), the page's part and defaultSiteArguments().
 */
#include "engine/services/DQPreferences.h"

#include "engine/services/BRABTester.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "engine/services/DQSeasonalDates.h"
#include "engine/services/DQStringAdditions.h"
#include "engine/services/DQWorkspaceAdditions.h"
#include "engine/services/DQWorkspaceIdentifiers.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"

#include <QMutexLocker>
#include <QUrl>

#include <cmath>

namespace {

// These names identify values already saved on users' machines; renaming one makes its saved
// setting unreachable.
const QString minScanSizeKey = QStringLiteral("MinScanSize");
const QString overrideMinSizeKey = QStringLiteral("OverrideMinSize");
const QString sendDataKey = QStringLiteral("SendData");
const QString moveIntoTrashKey = QStringLiteral("MoveIntoTrash");
const QString removeEmptyFoldersKey = QStringLiteral("RemoveEmptyFolders");
const QString updateConfigurationFilesKey = QStringLiteral("UpdateConfigurationFiles");
const QString configVersionKey = QStringLiteral("ConfigVersion");
const QString schedulerIntervalKey = QStringLiteral("SchedulerInterval");
const QString sortingTypeKey = QStringLiteral("SortingType");
const QString sortingDirectionKey = QStringLiteral("SortingDirection");
const QString finderServiceKey = QStringLiteral("FinderService");
const QString shouldShowLearnMoreKey = QStringLiteral("ShouldShowLearnMore");
const QString integrationMinSizeKey = QStringLiteral("IntegrationMinSize");
const QString integrationTextsKey = QStringLiteral("IntegrationTexts");
const QString appleLanguagesKey = QStringLiteral("AppleLanguages");
const QString siteHostKey = QStringLiteral("SiteHost");

// Serves twice: as the registered value and as the answer of siteHost() when the stored address is
// refused.
const QString defaultSiteHost = QStringLiteral("https://www.orvane.com");
const QString finderAllFilesPath =
    QStringLiteral("/System/Library/CoreServices/Finder.app/Contents/Resources/MyLibraries/myDocuments.cannedSearch");

// The slider's resting position: as a float it reads back just below 0.05, which gives 50000 bytes.
constexpr float registeredSliderPosition = 0.0499999f;

// Open intervals of slider positions that snap to a round size.
struct SnapRange
{
    double low;
    double high;
    quint64 bytes;
};

// The ranges do not overlap, so their order does not matter, and positions between them are
// interpolated. Snapping can move the result: 0.3 gives 470000 here, where the formula would give
// 466667.
constexpr SnapRange snapRanges[] = {
    {0.0875, 0.1125, 100000},   {0.1875, 0.2125, 200000},    {0.2875, 0.3125, 470000},
    {0.3875, 0.4125, 733000},   {0.4875, 0.5125, 1000000},   {0.5875, 0.6125, 40000000},
    {0.6875, 0.7125, 80000000}, {0.7875, 0.8125, 120000000}, {0.8875, 0.9125, 160000000},
};

QString checkedLabel(bool checked)
{
    return checked ? QStringLiteral("Checked") : QStringLiteral("Unchecked");
}

void sendPreferencesEvent(const QString &action, const QString &label)
{
    DQAnalyticsEvents::trackEventWithParameters({{QStringLiteral("ec"), QStringLiteral("Preferences")},
                                                 {QStringLiteral("ea"), action},
                                                 {QStringLiteral("el"), label},
                                                 {QStringLiteral("ev"), 1}});
}

} // namespace

DQPreferences &DQPreferences::sharedInstance()
{
    // Made once, whichever thread asks first, and kept for the whole process like the defaults store.
    static DQPreferences *const instance = new DQPreferences(DQUserDefaults::standard(), BRABTester::sharedTester(),
                                                             BROrvaneCampaignManager::sharedInstance());
    return *instance;
}

std::unique_ptr<DQPreferences> DQPreferences::createForTesting(DQUserDefaults &defaults, BRABTester &tester,
                                                               BROrvaneCampaignManager &campaigns)
{
    return std::unique_ptr<DQPreferences>(new DQPreferences(defaults, tester, campaigns));
}

DQPreferences::DQPreferences(DQUserDefaults &defaults, BRABTester &tester, BROrvaneCampaignManager &campaigns)
    : m_defaults(defaults), m_tester(tester), m_campaigns(campaigns), m_allFilesPath(finderAllFilesPath)
{
    // The sort choice is read from the store once, here; acceptChanges() writes it back.
    m_sortKey.store(m_defaults.integerForKey(sortingTypeKey));
    m_sortDirection.store(m_defaults.boolForKey(sortingDirectionKey));

    QVariantMap registered{
        {minScanSizeKey, static_cast<double>(registeredSliderPosition)},
        {sendDataKey, true},
        {moveIntoTrashKey, true},
        {removeEmptyFoldersKey, false},
        {updateConfigurationFilesKey, true},
        {configVersionKey, QStringLiteral("0.5")},
        {siteHostKey, defaultSiteHost},
    };
    // The clean-up reminder exists only on the newer framework versions.
    if (std::floor(DQFrameworkVersion::appKitVersionNumber()) > 1138)
        registered.insert(schedulerIntervalKey, 2);
    m_defaults.registerDefaults(registered);

    // Taken after registerDefaults(), so an unset slider yields the registered position, and
    // before the connection below, so the first report already has an old position to compare
    // with.
    m_lastSliderPosition = storedSliderPosition();

    // Direct, so each report runs on the thread that made the change, whichever thread that is.
    QObject::connect(
        &m_defaults, &DQUserDefaults::valueChanged, &m_observationContext,
        [this](const QString &key) { defaultsValueChanged(key); }, Qt::DirectConnection);
}

// Destroying m_observationContext drops the connection, whose lambda holds a plain pointer to this
// object.
DQPreferences::~DQPreferences() = default;

// Converts the slider position whether or not overrideMinSizeDefining() is set; a caller that
// cares about the override asks for it separately.
quint64 DQPreferences::minimumScanSize() const
{
    return minScanSizeFromFloat(storedSliderPosition());
}

// The narrowing to float affects the byte count: 0.05 becomes slightly more than 0.05 as a float,
// and rounding up then gives 50001 bytes.
float DQPreferences::storedSliderPosition() const
{
    return static_cast<float>(m_defaults.doubleForKey(minScanSizeKey));
}

quint64 DQPreferences::minScanSizeFromFloat(double position)
{
    // NaN must be caught first. It fails every comparison below, so it would end in the last
    // formula and in a cast to an integer that is undefined for NaN.
    if (std::isnan(position) || position < 0.0125)
        return 0;
    for (const SnapRange &range : snapRanges) {
        if (position > range.low && position < range.high)
            return range.bytes;
    }
    if (position > 0.9875)
        return 200000000;

    // Worked out in double precision, so a position on a bound such as 0.0125 gives 12500 bytes
    // rather than one more from the binary fraction's tail.
    double bytes;
    // Three straight lines that meet at 0.2 (200000 bytes) and 0.5 (1000000 bytes), so the size
    // never jumps between them. For example 0.15 gives 150000, 0.25 gives 333334 after rounding
    // up, and 0.75 gives 100500000.
    if (position <= 0.2)
        bytes = position * 1000000.0;
    else if (position <= 0.5)
        bytes = (position - 0.2) * 2666666.666666667 + 200000.0;
    else
        bytes = (position - 0.5) * 398000000.0 + 1000000.0;
    return static_cast<quint64>(std::ceil(bytes));
}

// The stops must stay in rising order and start at 0, because sizeStopIndex() searches them from
// the top and falls back to the first.
const QList<DQPreferences::SizeStop> &DQPreferences::sizeStops()
{
    static const QList<SizeStop> stops{
        {0, "Locate All"},   {500000, "500 KB"},    {1000000, "1 MB"},     {20000000, "20 MB"},
        {50000000, "50 MB"}, {100000000, "100 MB"}, {200000000, "200 MB"},
    };
    return stops;
}

// Finds the largest stop not above the size: 700000 gives index 1 ("500 KB"), while 50000 lies
// under every stop but the first and gives 0.
int DQPreferences::sizeStopIndex(quint64 size)
{
    const QList<SizeStop> &stops = sizeStops();
    for (qsizetype index = stops.size() - 1; index > 0; --index) {
        if (stops.at(index).bytes <= size)
            return static_cast<int>(index);
    }
    return 0;
}

bool DQPreferences::overrideMinSizeDefining() const
{
    return m_defaults.boolForKey(overrideMinSizeKey);
}

bool DQPreferences::moveDuplicatesToTrash() const
{
    return m_defaults.boolForKey(moveIntoTrashKey);
}

void DQPreferences::setMoveDuplicatesToTrash(bool moveToTrash)
{
    m_defaults.setBool(moveIntoTrashKey, moveToTrash);
}

bool DQPreferences::removeEmptyFolders() const
{
    return m_defaults.boolForKey(removeEmptyFoldersKey);
}

bool DQPreferences::needToSendAnonymousData() const
{
    return m_defaults.boolForKey(sendDataKey);
}

bool DQPreferences::autoUpdateConfigurationFiles() const
{
    return m_defaults.boolForKey(updateConfigurationFilesKey);
}

QString DQPreferences::configVersion() const
{
    return m_defaults.stringForKey(configVersionKey);
}

void DQPreferences::setConfigVersion(const QString &version)
{
    // A null version removes the stored value, so the registered one applies again; an empty but
    // non-null string is stored as it is.
    if (version.isNull())
        m_defaults.removeObject(configVersionKey);
    else
        m_defaults.setString(configVersionKey, version);
}

quint64 DQPreferences::schedulePeriod() const
{
    return m_defaults.unsigned64ForKey(schedulerIntervalKey);
}

void DQPreferences::setSchedulePeriod(quint64 period)
{
    m_defaults.setUnsigned64(schedulerIntervalKey, period);
}

bool DQPreferences::finderServiceEnabled() const
{
    return true;
}

void DQPreferences::setFinderServiceEnabled(bool enabled)
{
    m_defaults.setBool(finderServiceKey, enabled);
    if (!enabled)
        return;
    // The installer is copied under the lock but called after it is released, so it may call back
    // into methods here that take m_mutex.
    std::function<void()> installer;
    {
        QMutexLocker locker(&m_mutex);
        installer = m_servicesProviderInstaller;
    }
    if (installer)
        installer();
}

void DQPreferences::setServicesProviderInstaller(std::function<void()> installer)
{
    QMutexLocker locker(&m_mutex);
    m_servicesProviderInstaller = std::move(installer);
}

bool DQPreferences::shouldAdvertiseBRS() const
{
    // A failed or disabled configuration update hides the advertisement whatever the stored flag
    // says; the flag itself is left alone.
    if (configUpdateFailed() || !autoUpdateConfigurationFiles())
        return false;
    return m_defaults.boolForKey(shouldShowLearnMoreKey);
}

void DQPreferences::setShouldAdvertiseBRS(bool advertise)
{
    m_defaults.setBool(shouldShowLearnMoreKey, advertise);
}

quint64 DQPreferences::advertisementMinSize() const
{
    return m_defaults.unsigned64ForKey(integrationMinSizeKey);
}

void DQPreferences::setAdvertisementMinSize(quint64 size)
{
    m_defaults.setUnsigned64(integrationMinSizeKey, size);
}

std::optional<QVariantMap> DQPreferences::advertisementTexts() const
{
    const QVariant value = m_defaults.objectForKey(integrationTextsKey);
    // A missing value and one of another type both count as no texts, while a stored empty map is
    // still returned as a map.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

void DQPreferences::setAdvertisementTexts(const std::optional<QVariantMap> &texts)
{
    if (texts)
        m_defaults.setObject(integrationTextsKey, *texts);
    else
        m_defaults.removeObject(integrationTextsKey);
}

std::optional<QString> DQPreferences::localizedAdvertisementText() const
{
    const QString language = preferredLanguage();
    // In this period the fixed English text wins over the stored ones, whatever the language.
    if (DQSeasonalDates::isCyberMondayPeriodNow())
        return QStringLiteral("Save even more space with Brisora 3! Cleaner, faster,\nand it’s 50% OFF! Get it now!");
    const std::optional<QVariantMap> texts = advertisementTexts();
    if (!texts)
        return std::nullopt;
    // The lookup needs the exact key: with "de-DE" preferred, a text stored under "de" is not
    // found and "en" is tried next. An entry that is not a string is passed over in the same way.
    for (const QString &candidate : {language, QStringLiteral("en")}) {
        const QVariant text = texts->value(candidate);
        if (text.typeId() == QMetaType::QString)
            return text.toString();
    }
    return std::nullopt;
}

// Writes the sort choice held in memory to the store, where the constructor reads it at the next
// start.
void DQPreferences::acceptChanges()
{
    m_defaults.setInteger(sortingTypeKey, sortKey());
    m_defaults.setBool(sortingDirectionKey, sortDirection());
}

bool DQPreferences::isAllFilesPath(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    return path == m_allFilesPath;
}

// Returns a copy made under the lock, so a later setAllFilesPath() on another thread cannot
// disturb the caller's string.
QString DQPreferences::allFilesPath() const
{
    QMutexLocker locker(&m_mutex);
    return m_allFilesPath;
}

void DQPreferences::setAllFilesPath(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_allFilesPath = path;
}

QString DQPreferences::preferredLanguage() const
{
    QMutexLocker locker(&m_mutex);
    // A null m_preferredLanguage means not looked up yet, so passing a null string to
    // setPreferredLanguage() makes the next call read the list again.
    if (!m_preferredLanguage.isNull())
        return m_preferredLanguage;
    const QStringList languages = m_defaults.stringArrayForKey(appleLanguagesKey);
    // The fallback is not cached, so a list stored later is still picked up.
    if (languages.isEmpty())
        return QStringLiteral("en");
    m_preferredLanguage = languages.first();
    return m_preferredLanguage;
}

void DQPreferences::setPreferredLanguage(const QString &language)
{
    QMutexLocker locker(&m_mutex);
    m_preferredLanguage = language;
}

// Joins at most the first three entries, so a list of en, de, fr, it gives "en,de,fr". The
// language set through setPreferredLanguage() plays no part.
QString DQPreferences::preferredLanguages() const
{
    return m_defaults.stringArrayForKey(appleLanguagesKey).mid(0, 3).join(QLatin1Char(','));
}

QString DQPreferences::siteHost() const
{
    // Strict parsing makes a malformed address invalid instead of repairing it, and the check
    // below then answers with the default.
    const QUrl url(m_defaults.stringForKey(siteHostKey), QUrl::StrictMode);
    // Links carry the user's identifiers, so they only ever go to an https site given as a bare address.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty())
        return defaultSiteHost;
    QUrl host = url.adjusted(QUrl::StripTrailingSlash);
    // StripTrailingSlash leaves a path that is only "/" in place, so it is cleared here; otherwise
    // a page part starting with "/" would give a double slash.
    if (host.path() == QLatin1String("/"))
        host.setPath(QString());
    return host.toString(QUrl::FullyEncoded);
}

QUrl DQPreferences::siteLink(const QString &pathAndQuery) const
{
    return siteLink(siteHost(), pathAndQuery, defaultSiteArguments());
}

// The three parts are joined with no separator, and the arguments start straight with "product=",
// so pathAndQuery must itself end in "?" or "&". Text that does not parse strictly gives an
// invalid QUrl.
QUrl DQPreferences::siteLink(const QString &siteHost, const QString &pathAndQuery, const QString &siteArguments)
{
    // The arguments come percent-encoded value by value, and the page's part is our own text.
    return QUrl::fromEncoded((siteHost + pathAndQuery + siteArguments).toUtf8(), QUrl::StrictMode);
}

// Collects the values afresh on each call, so a changed language list or a campaign found later
// shows in the next link.
QString DQPreferences::defaultSiteArguments() const
{
    SiteArgumentValues values;
    values.product = QStringLiteral("Dupliqa");
    values.version = QStringLiteral(DUPLIQA_VERSION);
    values.user = DQUserAccount::loginName();
    values.osVersion = DQFrameworkVersion::appKitVersionNumber();
    // Our own list when our defaults hold one; otherwise the workspace's, which falls back to the
    // system's interface languages.
    values.languages =
        m_defaults.contains(appleLanguagesKey) ? preferredLanguages() : DQWorkspaceAdditions::preferredLanguages();
    values.clientIdentifier = DQWorkspaceIdentifiers::userIdentifier();
    values.abValues = m_tester.humanReadableValues();
    values.campaign = m_campaigns.campaignString();
    return siteArguments(values);
}

QString DQPreferences::siteArguments(const SiteArgumentValues &values)
{
    // Values are encoded one by one before joining; encoding the finished string would also alter
    // the "&" and "=" that separate them.
    const auto encoded = [](const QString &value) { return DQStringAdditions::stringByEncodingURLEscapes(value); };
    QString arguments = QStringLiteral("product=") + encoded(values.product) + QStringLiteral("&version=") +
                        encoded(values.version) + QStringLiteral("&user=") + encoded(values.user) +
                        QStringLiteral("&OS=") + encoded(QString::asprintf("%3.2f", values.osVersion)) +
                        QStringLiteral("&lang=") + encoded(values.languages) + QStringLiteral("&cid=") +
                        encoded(values.clientIdentifier) + QStringLiteral("&v=") + encoded(values.abValues);
    // With no campaign the whole parameter is left out, not sent empty.
    if (!values.campaign.isNull())
        arguments += QStringLiteral("&ovc=") + encoded(values.campaign);
    return arguments;
}

// The signal names only the key, so the new value is read back from the store for the label. Keys
// not listed here, such as the sorting ones, send nothing.
void DQPreferences::defaultsValueChanged(const QString &key)
{
    if (key == moveIntoTrashKey)
        sendPreferencesEvent(QStringLiteral("Move Duplicates to Trash"), checkedLabel(moveDuplicatesToTrash()));
    else if (key == removeEmptyFoldersKey)
        sendPreferencesEvent(QStringLiteral("Remove Empty Folders"), checkedLabel(removeEmptyFolders()));
    else if (key == updateConfigurationFilesKey)
        sendPreferencesEvent(QStringLiteral("Automatically Check iTunes and iPhoto"),
                             checkedLabel(autoUpdateConfigurationFiles()));
    else if (key == minScanSizeKey)
        reportMinimumSizeChange(true);
    else if (key == overrideMinSizeKey)
        reportMinimumSizeChange(false);
}

void DQPreferences::reportMinimumSizeChange(bool sliderMoved)
{
    // The stored position is already the new one by the time the signal arrives.
    const float newPosition = storedSliderPosition();
    quint64 oldSize = 0;
    if (sliderMoved) {
        // The change signal carries no old value, so we remember the position the last change left.
        QMutexLocker locker(&m_mutex);
        oldSize = minScanSizeFromFloat(m_lastSliderPosition);
        m_lastSliderPosition = newPosition;
    }
    // Only a move to another stop is reported. From 0.52 (8960000 bytes) to 0.54 (16920000) both
    // sizes fall under "1 MB" and nothing is sent; going on to 0.55 (20900000) reaches "20 MB" and
    // is reported. A change of the override skips this test.
    const int newStop = sizeStopIndex(minScanSizeFromFloat(newPosition));
    if (sliderMoved && newStop == sizeStopIndex(oldSize))
        return;
    const QString label = overrideMinSizeDefining()
                              ? QStringLiteral("Change to Manual – ") + QLatin1String(sizeStops().at(newStop).label)
                              : QStringLiteral("Change to Automatic");
    // Sent after m_mutex is released, so the sink may read preferences without a deadlock.
    sendPreferencesEvent(QStringLiteral("Minimal File Size"), label);
}
