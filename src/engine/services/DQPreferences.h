#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BRABTester;
class BROrvaneCampaignManager;
class DQUserDefaults;

// The one object through which the program reads and writes its settings. Every setting lives in the
// user defaults; this store registers their defaults, turns raw values into what the rest of the
// program needs (the minimum scan size from a slider position, the preferred language, the advert
// text), keeps a few values in memory only (the results' sort order, the failure flag of the last
// configuration update) and reports changes of five settings to usage analytics. It also builds the
// site-link arguments, the query that every link to the maker's site carries.
//
// Read from the main thread and from the scan's worker thread; the configuration update writes from
// its own queue. Change reports run on the thread that made the change.
class DQPreferences
{
public:
    // What the site-link arguments are made of, in their order.
    struct SiteArgumentValues
    {
        QString product;
        QString version;
        QString user;
        double osVersion = 0;
        QString languages;
        QString clientIdentifier;
        QString abValues;
        QString campaign; // null when there is no campaign
    };

    // Positions of the minimum-size slider and the bytes they stand for, with the labels used by
    // analytics events: "Locate All", "500 KB", ... "200 MB".
    struct SizeStop
    {
        quint64 bytes;
        const char *label;
    };

    static constexpr quint64 kTopFilesCount = 100;

    // The process's store on the standard user defaults, created once.
    static DQPreferences &sharedInstance();
    // A store of its own on the given defaults, tester and campaign manager, for tests.
    static std::unique_ptr<DQPreferences> createForTesting(DQUserDefaults &defaults, BRABTester &tester,
                                                           BROrvaneCampaignManager &campaigns);

    ~DQPreferences();
    DQPreferences(const DQPreferences &) = delete;
    DQPreferences &operator=(const DQPreferences &) = delete;

    // Minimum scan size in bytes from the stored slider position "MinScanSize", read in single
    // precision as the slider stores it.
    quint64 minimumScanSize() const;
    static quint64 minScanSizeFromFloat(double position);
    // Index into sizeStops() of the last stop not above the size.
    static int sizeStopIndex(quint64 size);
    static const QList<SizeStop> &sizeStops();

    bool overrideMinSizeDefining() const;
    quint64 topFilesCount() const { return kTopFilesCount; }

    bool moveDuplicatesToTrash() const;
    void setMoveDuplicatesToTrash(bool moveToTrash);
    bool removeEmptyFolders() const;
    bool needToSendAnonymousData() const;

    bool autoUpdateConfigurationFiles() const;
    QString configVersion() const;
    // A null string removes the stored version, so the registered "0.5" applies again.
    void setConfigVersion(const QString &version);

    quint64 schedulePeriod() const;
    void setSchedulePeriod(quint64 period);

    // Always YES: the Finder service is installed at every start-up.
    bool finderServiceEnabled() const;
    // Stores "FinderService"; when YES, installs a fresh services provider through the installer
    // the application shell registered (nothing happens without one).
    void setFinderServiceEnabled(bool enabled);
    void setServicesProviderInstaller(std::function<void()> installer);

    // NO after a failed configuration request or while automatic configuration updates are off;
    // otherwise the remote configuration's "ShouldShowLearnMore".
    bool shouldAdvertiseBRS() const;
    void setShouldAdvertiseBRS(bool advertise);
    quint64 advertisementMinSize() const;
    void setAdvertisementMinSize(quint64 size);
    // Advert texts by language code; no value when none are stored.
    std::optional<QVariantMap> advertisementTexts() const;
    // No value removes the stored texts.
    void setAdvertisementTexts(const std::optional<QVariantMap> &texts);
    // The advert text for the preferred language, else the English one; the fixed promotion text
    // during the Cyber Monday period; no value when there is no text.
    std::optional<QString> localizedAdvertisementText() const;

    bool configUpdateFailed() const { return m_configUpdateFailed.load(); }
    void setConfigUpdateFailed(bool failed) { m_configUpdateFailed.store(failed); }

    // Sort order of the results' groups table: kept in memory, written out by acceptChanges().
    qint64 sortKey() const { return m_sortKey.load(); }
    void setSortKey(qint64 key) { m_sortKey.store(key); }
    bool sortDirection() const { return m_sortDirection.load(); }
    void setSortDirection(bool direction) { m_sortDirection.store(direction); }
    void acceptChanges();

    // The Finder's all-my-files search, which a drop may deliver instead of a folder.
    bool isAllFilesPath(const QString &path) const;
    QString allFilesPath() const;
    void setAllFilesPath(const QString &path);

    // The first preferred language, read once and then kept; "en" (not kept) when none is set.
    QString preferredLanguage() const;
    void setPreferredLanguage(const QString &language);
    // The first up to three entries of "AppleLanguages" joined by ","; empty when there are none.
    QString preferredLanguages() const;

    DQUserDefaults &userDefaults() const { return m_defaults; }

    // The maker's web site ("SiteHost"): an https address without a trailing slash. A stored value
    // that is not one falls back to the built-in address.
    QString siteHost() const;

    // The site-link arguments, built anew at each call; callers append them after "?" or "&".
    QString defaultSiteArguments() const;
    // A page of the maker's site: the site host, then `pathAndQuery` as given (fixed text of ours
    // ending in "?" or "&"), then the site-link arguments.
    QUrl siteLink(const QString &pathAndQuery) const;
    static QUrl siteLink(const QString &siteHost, const QString &pathAndQuery, const QString &siteArguments);
    // The same from given values; every value is percent-encoded, so none can add parameters.
    static QString siteArguments(const SiteArgumentValues &values);

private:
    DQPreferences(DQUserDefaults &defaults, BRABTester &tester, BROrvaneCampaignManager &campaigns);

    void defaultsValueChanged(const QString &key);
    void reportMinimumSizeChange(bool sliderMoved);
    float storedSliderPosition() const;

    DQUserDefaults &m_defaults;
    BRABTester &m_tester;
    BROrvaneCampaignManager &m_campaigns;

    std::atomic<bool> m_sortDirection{false};
    std::atomic<bool> m_configUpdateFailed{false};
    std::atomic<qint64> m_sortKey{0};

    mutable QMutex m_mutex; // guards the members below
    QString m_allFilesPath;
    mutable QString m_preferredLanguage;
    float m_lastSliderPosition = 0; // the change reports need the position before a change
    std::function<void()> m_servicesProviderInstaller;

    // Context of the change observation; declared last so it disconnects before anything else goes.
    QObject m_observationContext;
};
