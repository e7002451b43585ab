/*
 * Tests the preferences store: how settings are defaulted, converted and checked when read, which
 * changes are reported as analytics events, and how the arguments for links to the site are put
 * together. The fixture builds a store over a temporary plist, together with a tester and a
 * campaign manager on the same defaults, and installs a sink that records events. Many tests write
 * to m_defaults directly, as the store observes it and reports changes made there. Size conversion
 * and argument building are static and are tested without the fixture.
 */
#include "engine/services/DQPreferences.h"

#include "engine/services/BRABTester.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "engine/services/DQSeasonalDates.h"
#include "engine/services/DQWorkspaceIdentifiers.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Keeps the events together with the thread each one arrived on. Reports come in on whichever
// thread changed the setting, so one mutex guards both lists.
class RecordingSink : public DQAnalyticsSink
{
public:
    void trackEventWithParameters(const QVariantMap &parameters) override
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(parameters);
        m_threads.append(std::this_thread::get_id());
    }
    QList<QVariantMap> takeEvents()
    {
        QMutexLocker locker(&m_mutex);
        // The thread list is emptied along with the events, so that entries with the same index
        // keep belonging together.
        m_threads.clear();
        return std::exchange(m_events, {});
    }
    QList<std::thread::id> threads()
    {
        QMutexLocker locker(&m_mutex);
        return m_threads;
    }

private:
    QMutex m_mutex;
    QList<QVariantMap> m_events;
    QList<std::thread::id> m_threads;
};

// Builds a complete expected event. Tests compare whole maps, so a missing or an additional key
// fails as well as a wrong value.
QVariantMap preferencesEvent(const QString &action, const QString &label)
{
    return {{QStringLiteral("ec"), QStringLiteral("Preferences")},
            {QStringLiteral("ea"), action},
            {QStringLiteral("el"), label},
            {QStringLiteral("ev"), 1}};
}

QVariantMap sizeEvent(const QString &label)
{
    return preferencesEvent(QStringLiteral("Minimal File Size"), label);
}

// The dash is an en dash and part of the compared text; a plain hyphen would not match.
QString manual(const char *stop)
{
    return QStringLiteral("Change to Manual – ") + QLatin1String(stop);
}

class DQPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { DQAnalyticsEvents::setSink(&m_sink); }
    void TearDown() override
    {
        // The sink is installed for the whole process but belongs to this fixture, and as the last
        // member it is destroyed before the store that reports to it. It therefore has to be taken
        // out here.
        DQAnalyticsEvents::setSink(nullptr);
        // Undoes the fixed clock that some tests install, so that it does not leak into the next
        // test.
        DQSeasonalDates::setCurrentDateTimeForTesting({});
    }

    dqtest::TempTree m_tree;
    // The order of these members matters. The tester, the campaign manager and the store are built
    // on m_defaults, and the store also on the other two; destruction in reverse order lets the
    // store go before what it was given.
    DQUserDefaults m_defaults{m_tree.filePath(QStringLiteral("defaults.plist"))};
    std::unique_ptr<BRABTester> m_tester = BRABTester::createForTesting(m_defaults);
    // The file is never created, so a campaign can come only from the defaults, where a test may
    // put one.
    std::unique_ptr<BROrvaneCampaignManager> m_campaigns =
        BROrvaneCampaignManager::createForTesting(m_defaults, m_tree.filePath(QStringLiteral("no-campaign")));
    std::unique_ptr<DQPreferences> m_preferences = DQPreferences::createForTesting(m_defaults, *m_tester, *m_campaigns);
    RecordingSink m_sink;
};

struct PositionCase
{
    double position;
    quint64 bytes;
};

// The rows follow straight stretches, apart from the snapped ones. Up to 0.2 the size is the
// position times 1000000; 0.35 lies halfway between 0.2 and 0.5, so halfway between 200000 and
// 1000000, at 600000; 0.75 lies halfway between 1000000 and 200000000, at 100500000. At 0.6 the
// line would give 40800000, which snaps to 40000000. Negative positions and NaN give 0.
const PositionCase positionCases[] = {
    {0.0, 0},          {-0.5, 0},         {std::numeric_limits<double>::quiet_NaN(), 0},
    {0.0124, 0},       {0.0125, 12500},   {0.0875, 87500}, // the snap bounds are excluded
    {0.1, 100000},     {0.1125, 112500},  {0.2, 200000},
    {0.3, 470000}, // the line would give 466666.67
    {0.35, 600000},    {0.4, 733000},     {0.5, 1000000},
    {0.6, 40000000},   {0.75, 100500000}, {0.9, 160000000},
    {0.99, 200000000}, {1.0, 200000000},  {0.0499999, 50000},
};

} // namespace

TEST(DQPreferencesSizes, sliderPositionsGiveTheirSizes)
{
    for (const PositionCase &position : positionCases)
        EXPECT_EQ(DQPreferences::minScanSizeFromFloat(position.position), position.bytes) << position.position;
}

// A stop begins exactly at its own size: 499999 still belongs to stop 0, while 500000 is already
// stop 1. The last stop has no upper end, so even the largest quint64 gives 6.
TEST(DQPreferencesSizes, sizesFallIntoTheLastStopNotAboveThem)
{
    const struct
    {
        quint64 size;
        int stop;
    } stops[] = {{0, 0},
                 {499999, 0},
                 {500000, 1},
                 {999999, 1},
                 {1000000, 2},
                 {19999999, 2},
                 {20000000, 3},
                 {50000000, 4},
                 {100000000, 5},
                 {200000000, 6},
                 {std::numeric_limits<quint64>::max(), 6}};
    for (const auto &stop : stops)
        EXPECT_EQ(DQPreferences::sizeStopIndex(stop.size), stop.stop) << stop.size;
    // These labels reappear in the analytics events checked further down, so changing one changes
    // what is reported.
    EXPECT_STREQ(DQPreferences::sizeStops().at(0).label, "Locate All");
    EXPECT_STREQ(DQPreferences::sizeStops().at(3).label, "20 MB");
}

TEST_F(DQPreferencesTest, theStoredPositionIsReadInSinglePrecision)
{
    // Nothing is stored yet, so this size comes from the registered default.
    EXPECT_EQ(m_preferences->minimumScanSize(), 50000u);
    // 0.05 as a float lies just above 0.05.
    m_defaults.setDouble(QStringLiteral("MinScanSize"), 0.05);
    // The float nearest to 0.05 is about 0.0500000007, which makes 50000.0007 bytes, and the
    // fraction is rounded up to the next whole byte.
    EXPECT_EQ(m_preferences->minimumScanSize(), 50001u);
}

// The plist is still empty, so the values read here are the ones that apply to a new user;
// changing a registered default means changing this test.
TEST_F(DQPreferencesTest, registeredDefaultsApply)
{
    EXPECT_TRUE(m_preferences->moveDuplicatesToTrash());
    EXPECT_TRUE(m_preferences->needToSendAnonymousData());
    EXPECT_TRUE(m_preferences->autoUpdateConfigurationFiles());
    EXPECT_FALSE(m_preferences->removeEmptyFolders());
    EXPECT_FALSE(m_preferences->overrideMinSizeDefining());
    EXPECT_EQ(m_preferences->configVersion(), QStringLiteral("0.5"));
    // The default depends on the framework version the program finds at run time, so the expected
    // value is worked out in the same way: 2 above 1138, otherwise 0.
    EXPECT_EQ(m_preferences->schedulePeriod(), DQFrameworkVersion::appKitVersionNumber() > 1138 ? 2u : 0u);
    EXPECT_EQ(m_preferences->topFilesCount(), 100u);
    EXPECT_EQ(m_preferences->siteHost(), QStringLiteral("https://www.orvane.com"));
}

TEST_F(DQPreferencesTest, removingTheConfigVersionRestoresTheRegisteredOne)
{
    m_preferences->setConfigVersion(QStringLiteral("0.7"));
    EXPECT_EQ(m_preferences->configVersion(), QStringLiteral("0.7"));
    m_preferences->setConfigVersion(QString());
    EXPECT_EQ(m_preferences->configVersion(), QStringLiteral("0.5"));
    // The stored value has to be removed, not replaced by an empty one, because a stored value
    // would hide the registered "0.5".
    EXPECT_FALSE(m_defaults.hasPersistentValue(QStringLiteral("ConfigVersion")));
}

TEST_F(DQPreferencesTest, sortOrderIsWrittenOnlyWhenAccepted)
{
    m_preferences->setSortKey(3);
    m_preferences->setSortDirection(true);
    // The setters change only the store in memory; until acceptChanges is called the defaults stay
    // untouched.
    EXPECT_FALSE(m_defaults.hasPersistentValue(QStringLiteral("SortingType")));
    m_preferences->acceptChanges();

    // A second store has nothing but the defaults to go by, so it shows what was really written.
    auto reloaded = DQPreferences::createForTesting(m_defaults, *m_tester, *m_campaigns);
    EXPECT_EQ(reloaded->sortKey(), 3);
    EXPECT_TRUE(reloaded->sortDirection());
}

TEST_F(DQPreferencesTest, advertisementSettingsRoundTrip)
{
    // Too large for a signed 64-bit integer and not exactly representable as a double, so a detour
    // through either type would change the number.
    const quint64 large = std::numeric_limits<quint64>::max() - 1;
    EXPECT_EQ(m_preferences->advertisementMinSize(), 0u);
    m_preferences->setAdvertisementMinSize(large);
    EXPECT_EQ(m_preferences->advertisementMinSize(), large);

    EXPECT_FALSE(m_preferences->advertisementTexts().has_value());
    m_preferences->setAdvertisementTexts(QVariantMap{{QStringLiteral("en"), QStringLiteral("Try it")}});
    EXPECT_EQ(m_preferences->advertisementTexts().value_or(QVariantMap()).value(QStringLiteral("en")),
              QStringLiteral("Try it"));
    // Passing no value removes the key itself, so that "never set" and "taken back" look the same
    // to a reader.
    m_preferences->setAdvertisementTexts(std::nullopt);
    EXPECT_FALSE(m_defaults.contains(QStringLiteral("IntegrationTexts")));
}

TEST_F(DQPreferencesTest, shouldAdvertiseBRSNeedsAWorkingAutomaticConfiguration)
{
    const struct
    {
        bool failed;
        bool autoUpdate;
        bool learnMore;
        bool expected;
    } cases[] = {
        {false, true, true, true},   {false, true, false, false}, {true, true, true, false},
        {false, false, true, false}, {true, false, true, false},
    };
    // Each row sets all three inputs again, since the store is shared by the rows. The advert is
    // shown only if the update has not failed, automatic updates are on and the flag itself is
    // set.
    for (const auto &c : cases) {
        m_preferences->setConfigUpdateFailed(c.failed);
        m_defaults.setBool(QStringLiteral("UpdateConfigurationFiles"), c.autoUpdate);
        m_preferences->setShouldAdvertiseBRS(c.learnMore);
        EXPECT_EQ(m_preferences->shouldAdvertiseBRS(), c.expected) << c.failed << c.autoUpdate << c.learnMore;
    }
}

TEST_F(DQPreferencesTest, preferredLanguagesTakeTheFirstThree)
{
    // An empty list gives "en" as the single language but an empty joined string: the fallback is
    // not passed off as a setting of the user. Of four languages the fourth, "uk", is dropped.
    const struct
    {
        QStringList languages;
        const char *first;
        const char *joined;
    } cases[] = {
        {{}, "en", ""},
        {{"de"}, "de", "de"},
        {{"en", "de", "fr", "uk"}, "en", "en,de,fr"},
    };
    for (const auto &c : cases) {
        m_defaults.setObject(QStringLiteral("AppleLanguages"), c.languages);
        // A new store for each row, because a store keeps the first language it finds and would
        // ignore the later rows.
        auto preferences = DQPreferences::createForTesting(m_defaults, *m_tester, *m_campaigns);
        EXPECT_EQ(preferences->preferredLanguage(), QString::fromLatin1(c.first)) << c.joined;
        EXPECT_EQ(preferences->preferredLanguages(), QString::fromLatin1(c.joined)) << c.joined;
    }
    m_defaults.removeObject(QStringLiteral("AppleLanguages"));
    auto preferences = DQPreferences::createForTesting(m_defaults, *m_tester, *m_campaigns);
    EXPECT_EQ(preferences->preferredLanguage(), QStringLiteral("en"));
    EXPECT_EQ(preferences->preferredLanguages(), QString());
}

TEST_F(DQPreferencesTest, thePreferredLanguageIsKeptOnceFound)
{
    // "en" stands in while no language is set, without being kept.
    EXPECT_EQ(m_preferences->preferredLanguage(), QStringLiteral("en"));
    m_defaults.setObject(QStringLiteral("AppleLanguages"), QStringList{"fr"});
    // The fallback was not kept, so the list set in the meantime is found now. From here on "fr"
    // is kept, and the change to "de" has no effect on this store.
    EXPECT_EQ(m_preferences->preferredLanguage(), QStringLiteral("fr"));
    m_defaults.setObject(QStringLiteral("AppleLanguages"), QStringList{"de"});
    EXPECT_EQ(m_preferences->preferredLanguage(), QStringLiteral("fr"));
    // An explicitly set language replaces the one that was kept.
    m_preferences->setPreferredLanguage(QStringLiteral("uk"));
    EXPECT_EQ(m_preferences->preferredLanguage(), QStringLiteral("uk"));
}

TEST_F(DQPreferencesTest, advertTextFallsBackToEnglishThenToNone)
{
    // A fixed day outside the sale, as the seasonal text would otherwise replace the stored ones
    // and the result would depend on the date of the run.
    DQSeasonalDates::setCurrentDateTimeForTesting([] { return QDateTime(QDate(2020, 6, 1), QTime(12, 0)); });
    // The text for the language comes first, then the one for "en", then none. A value that is not
    // a string counts as missing, so the 5 stored for "de" leads to "English".
    const struct
    {
        const char *language;
        QVariantMap texts;
        std::optional<QString> expected;
    } cases[] = {
        {"de", {{"de", "Deutsch"}, {"en", "English"}}, QStringLiteral("Deutsch")},
        {"fr", {{"de", "Deutsch"}, {"en", "English"}}, QStringLiteral("English")},
        {"fr", {{"de", "Deutsch"}}, std::nullopt},
        {"de", {{"de", 5}, {"en", "English"}}, QStringLiteral("English")},
        {"de", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        m_preferences->setPreferredLanguage(QString::fromLatin1(c.language));
        m_preferences->setAdvertisementTexts(c.texts);
        EXPECT_EQ(m_preferences->localizedAdvertisementText(), c.expected) << c.language;
    }
    m_preferences->setAdvertisementTexts(std::nullopt);
    EXPECT_EQ(m_preferences->localizedAdvertisementText(), std::nullopt);
}

TEST_F(DQPreferencesTest, cyberMondayHasItsOwnAdvertText)
{
    // The Monday after Thanksgiving 2013. On that day the built-in text wins over the stored one,
    // although an "en" text is present.
    DQSeasonalDates::setCurrentDateTimeForTesting([] { return QDateTime(QDate(2013, 12, 2), QTime(12, 0)); });
    m_preferences->setAdvertisementTexts(QVariantMap{{QStringLiteral("en"), QStringLiteral("English")}});
    EXPECT_EQ(m_preferences->localizedAdvertisementText(),
              QStringLiteral("Save even more space with Brisora 3! Cleaner, faster,\nand it’s 50% OFF! Get it now!"));
}

TEST_F(DQPreferencesTest, sliderMovesReportOnlyWhenTheyCrossAStop)
{
    // The rows are one sequence and cannot be reordered: each starts from the settings the
    // previous one left. While OverrideMinSize is off, a crossed stop is reported as "Change to
    // Automatic" without its size, as the step to 1.0 shows. The step to 0.99 stays silent because
    // that position snaps to the same 200000000 bytes as 1.0.
    const struct
    {
        const char *key;
        QVariant value;
        std::optional<QVariantMap> event;
    } steps[] = {
        {"MinScanSize", 0.05, std::nullopt}, // 50000 to 50001 bytes: still "Locate All"
        {"OverrideMinSize", true, sizeEvent(manual("Locate All"))},
        {"MinScanSize", 0.5, sizeEvent(manual("1 MB"))},
        {"MinScanSize", 0.535, std::nullopt}, // about 15 MB: still the 1 MB stop
        {"MinScanSize", 0.55, sizeEvent(manual("20 MB"))},
        {"MinScanSize", 0.6, std::nullopt}, // snaps to 40 MB
        {"OverrideMinSize", false, sizeEvent(QStringLiteral("Change to Automatic"))},
        {"MinScanSize", 1.0, sizeEvent(QStringLiteral("Change to Automatic"))},
        {"MinScanSize", 0.99, std::nullopt},
    };
    for (const auto &step : steps) {
        m_defaults.setObject(QString::fromLatin1(step.key), step.value);
        // Takes the events out as well, so the next step sees only its own.
        const QList<QVariantMap> events = m_sink.takeEvents();
        if (step.event) {
            // Has to stop the test on failure, because first() must not be called on an empty
            // list.
            ASSERT_EQ(events.size(), 1) << step.key << " " << step.value.toString().toStdString();
            EXPECT_EQ(events.first(), *step.event) << step.key << " " << step.value.toString().toStdString();
        } else {
            EXPECT_TRUE(events.isEmpty()) << step.key << " " << step.value.toString().toStdString();
        }
    }
}

TEST_F(DQPreferencesTest, switchesReportTheirNewState)
{
    // Each row changes the value in force at that point: trash and automatic update start as true,
    // empty folder removal as false. A row that repeated the current value would not test a
    // change.
    const struct
    {
        const char *key;
        bool value;
        const char *action;
    } steps[] = {
        {"MoveIntoTrash", false, "Move Duplicates to Trash"},
        {"MoveIntoTrash", true, "Move Duplicates to Trash"},
        {"RemoveEmptyFolders", true, "Remove Empty Folders"},
        {"UpdateConfigurationFiles", false, "Automatically Check iTunes and iPhoto"},
    };
    for (const auto &step : steps) {
        m_defaults.setBool(QString::fromLatin1(step.key), step.value);
        EXPECT_EQ(m_sink.takeEvents(), QList<QVariantMap>{preferencesEvent(QString::fromLatin1(step.action),
                                                                           step.value ? QStringLiteral("Checked")
                                                                                      : QStringLiteral("Unchecked"))})
            << step.key;
    }
    // Settings outside the five are not reported.
    m_defaults.setBool(QStringLiteral("SendData"), false);
    m_defaults.setBool(QStringLiteral("ShouldShowLearnMore"), true);
    EXPECT_TRUE(m_sink.takeEvents().isEmpty());
}

TEST_F(DQPreferencesTest, changeReportsRunOnTheChangingThread)
{
    // Written by the other thread and read after the join, so it needs no lock.
    std::thread::id worker;
    std::thread changer([&] {
        worker = std::this_thread::get_id();
        m_defaults.setBool(QStringLiteral("RemoveEmptyFolders"), true);
    });
    changer.join();
    // The main thread has not spun since the change, so the report must have been made within
    // setBool itself and not queued for later.
    EXPECT_EQ(m_sink.threads(), QList<std::thread::id>{worker});
}

TEST_F(DQPreferencesTest, aDestroyedStoreReportsNothing)
{
    // The defaults live on after the store, so the store has to stop observing them when it is
    // destroyed; a callback left behind would reach a dead object. The sink is still installed and
    // would record an event.
    m_preferences.reset();
    m_defaults.setBool(QStringLiteral("MoveIntoTrash"), false);
    EXPECT_TRUE(m_sink.takeEvents().isEmpty());
}

TEST(DQPreferencesSiteArguments, everyValueIsEncodedInItsPlace)
{
    DQPreferences::SiteArgumentValues values;
    values.product = QStringLiteral("Dupliqa");
    values.version = QStringLiteral("3.1");
    values.user = QStringLiteral("jo");
    values.osVersion = 1404;
    values.languages = QStringLiteral("en,de");
    values.clientIdentifier = QStringLiteral("0123abcd");
    values.abValues = QStringLiteral("1A");
    values.campaign = QStringLiteral("summer");
    // The whole string is compared, which fixes the order of the parameters too. The version
    // number always gets two decimals, so 1404 becomes "1404.00", and the comma between languages
    // is encoded as "%2C".
    EXPECT_EQ(
        DQPreferences::siteArguments(values),
        QStringLiteral("product=Dupliqa&version=3.1&user=jo&OS=1404.00&lang=en%2Cde&cid=0123abcd&v=1A&ovc=summer"));

    // An "&" or "=" inside a value is encoded, so "a&b=c" becomes "a%26b%3Dc" and stays one value.
    // 1138.456 is rounded to "1138.46". An empty A/B value still leaves "&v=" in place, whereas a
    // null campaign leaves out its parameter, which gives 7 items instead of 8.
    const struct
    {
        QString user;
        QString abValues;
        QString campaign;
        double osVersion;
        const char *contains;
        const char *endsWith;
    } cases[] = {
        {"jo", "1A&x", {}, 1404, "&user=jo&", "&v=1A%26x"},
        {"a&b=c", "1A", {}, 1404, "&user=a%26b%3Dc&", "&v=1A"},
        {"jo", "", {}, 1138.456, "&OS=1138.46&", "&v="},
        {"jo", "1B", "spring", 1404, "&v=1B&", "&ovc=spring"},
    };
    for (const auto &c : cases) {
        values.user = c.user;
        values.abValues = c.abValues;
        values.campaign = c.campaign;
        values.osVersion = c.osVersion;
        const QString arguments = DQPreferences::siteArguments(values);
        EXPECT_TRUE(arguments.contains(QLatin1String(c.contains))) << arguments.toStdString();
        EXPECT_TRUE(arguments.endsWith(QLatin1String(c.endsWith))) << arguments.toStdString();
        // No value may add a parameter of its own.
        EXPECT_EQ(QUrlQuery(arguments).queryItems().size(), c.campaign.isNull() ? 7 : 8) << arguments.toStdString();
    }
}

TEST_F(DQPreferencesTest, siteArgumentsCarryTheStoreValues)
{
    m_defaults.setObject(QStringLiteral("AppleLanguages"), QStringList{"en", "de", "fr", "uk"});
    const QString arguments = m_preferences->defaultSiteArguments();
    const QUrlQuery query(arguments);
    // Compared as an ordered list, so both the names and their sequence count. There is no "ovc"
    // because the fixture has neither a campaign file nor a saved campaign at this point.
    const QStringList names{"product", "version", "user", "OS", "lang", "cid", "v"};
    QStringList found;
    for (const auto &item : query.queryItems())
        found.append(item.first);
    EXPECT_EQ(found, names);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("product")), QStringLiteral("Dupliqa"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("version")), QStringLiteral(DUPLIQA_VERSION));
    // Decoded before comparing, as a login name may contain characters that are encoded in the
    // arguments.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded), DQUserAccount::loginName());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("OS")),
              QString::asprintf("%3.2f", DQFrameworkVersion::appKitVersionNumber()));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded), QStringLiteral("en,de,fr"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cid")), DQWorkspaceIdentifiers::userIdentifier());
    // Without a campaign the arguments end with the A/B value.
    EXPECT_TRUE(arguments.endsWith(QStringLiteral("&v=1A"))) << arguments.toStdString();

    // The call above found no campaign; the one saved now must still show up in the next call on
    // the same store.
    m_defaults.setString(QStringLiteral("OVCampaign"), QStringLiteral("winter"));
    EXPECT_TRUE(m_preferences->defaultSiteArguments().endsWith(QStringLiteral("&v=1A&ovc=winter")));
}

TEST_F(DQPreferencesTest, theSiteHostMustBeAnHttpsAddress)
{
    // A trailing slash is cut off, while a port and a path are kept. Another scheme, a query, a
    // user name or a missing scheme does not get repaired: the whole value is dropped in favour of
    // the default host.
    const struct
    {
        const char *stored;
        const char *expected;
    } cases[] = {
        {"https://example.org/", "https://example.org"},
        {"https://example.org:8443/shop", "https://example.org:8443/shop"},
        {"http://www.orvane.com", "https://www.orvane.com"},
        {"https://example.org/?a=b", "https://www.orvane.com"},
        {"https://user@example.org", "https://www.orvane.com"},
        {"example.org", "https://www.orvane.com"},
        {"", "https://www.orvane.com"},
    };
    for (const auto &c : cases) {
        m_defaults.setString(QStringLiteral("SiteHost"), QString::fromLatin1(c.stored));
        EXPECT_EQ(m_preferences->siteHost(), QString::fromLatin1(c.expected)) << c.stored;
    }
}

TEST_F(DQPreferencesTest, finderServiceIsAlwaysOnAndInstallsAProvider)
{
    int installs = 0;
    m_preferences->setServicesProviderInstaller([&installs] { ++installs; });
    EXPECT_TRUE(m_preferences->finderServiceEnabled());
    m_preferences->setFinderServiceEnabled(false);
    EXPECT_EQ(installs, 0);
    // Switching off is stored, yet the getter goes on answering true, so the getter cannot be used
    // to learn what was stored.
    EXPECT_TRUE(m_defaults.hasPersistentValue(QStringLiteral("FinderService")));
    EXPECT_TRUE(m_preferences->finderServiceEnabled());
    m_preferences->setFinderServiceEnabled(true);
    // The installer runs only when the service is switched on; the call with false above left the
    // count at 0.
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(m_defaults.boolForKey(QStringLiteral("FinderService")));
}

TEST_F(DQPreferencesTest, onlyTheFinderSearchIsTheAllFilesPath)
{
    EXPECT_TRUE(m_preferences->isAllFilesPath(QStringLiteral(
        "/System/Library/CoreServices/Finder.app/Contents/Resources/MyLibraries/myDocuments.cannedSearch")));
    // Differs from the path above only in the small "s" of "cannedsearch", so the comparison has
    // to respect case.
    EXPECT_FALSE(m_preferences->isAllFilesPath(QStringLiteral(
        "/System/Library/CoreServices/Finder.app/Contents/Resources/MyLibraries/myDocuments.cannedsearch")));
    m_preferences->setAllFilesPath(QStringLiteral("/tmp/all"));
    EXPECT_TRUE(m_preferences->isAllFilesPath(QStringLiteral("/tmp/all")));
}

TEST(DQPreferencesShared, everyThreadGetsTheSameStore)
{
    // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
    // needed. Starting four threads together lets them compete for the first use of the shared
    // store.
    DQPreferences *seen[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = &DQPreferences::sharedInstance(); });
    for (std::thread &thread : threads)
        thread.join();
    for (DQPreferences *store : seen)
        EXPECT_EQ(store, &DQPreferences::sharedInstance());
}
