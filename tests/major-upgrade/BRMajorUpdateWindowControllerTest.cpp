/*
 * Runs the offer check from start to end: the gates, the decision to show, the ways to dismiss,
 * the page cache, and downloading, verifying, installing and launching the new version. A test
 * arranges settings, server routes and the unpacker on the fixture, starts a check, and waits for
 * either a result code or the window. A shown offer stays running until a button, a close, a
 * cancel or the download ends it, and the code then lands in m_results. Comparing that whole list
 * also proves that a check completed just once.
 */
#include "major-upgrade/BRMajorUpdateWindowController.h"

#include "BRMajorUpdateTestSupport.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "major-upgrade/BRDownloadTrialButton.h"
#include "major-upgrade/BRMajorUpdateInterface.h"
#include "major-upgrade/BRMajorUpdateWindow.h"
#include "major-upgrade/BRRemoteConfiguration.h"
#include "major-upgrade/BRURLTrackingButton.h"
#include "major-upgrade/BRUpgradeButton.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Config = BRRemoteConfiguration;
using Controller = BRMajorUpdateWindowController;

class BRMajorUpdateCheckTest : public BRMajorUpdateTestBase
{
};

// --- Gates ---------------------------------------------------------------------------------------

struct GateCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    // Fractions matter here: 1265.9 must still count as too old, while 1266 is accepted.
    double appKitVersion;
    QStringList installedIdentifiers;
    // Whether an application folder is laid out beforehand, which has to be enough on its own,
    // without a known identifier.
    bool installedFolder;
    int expected;
};

class BRMajorUpdateGateTest : public BRMajorUpdateTestBase, public ::testing::WithParamInterface<GateCase>
{
};

// Each row must stop the check before the configuration is fetched, so the fetch counter stays at
// 0 and the controller is free again afterwards.
TEST_P(BRMajorUpdateGateTest, EndsBeforeAnyRequest)
{
    const GateCase &gate = GetParam();
    m_appKitVersion = gate.appKitVersion;
    m_installedIdentifiers = gate.installedIdentifiers;
    if (gate.installedFolder)
        QDir().mkpath(applications() + QStringLiteral("/Dupliqa 2.app"));
    // Makes the offer otherwise ready to show, so that the gate alone can explain why the check
    // ended.
    makeOfferDue();
    startCheck();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(m_results, QList<int>{gate.expected});
    EXPECT_EQ(m_fetches, 0);
    EXPECT_FALSE(controller().isRunning());
}

// The siteIdentifier row uses 1266 and expects AlreadyInstalled, not SystemTooOld, which shows
// that the version gate lets 1266 itself through. Each identifier, and the folder, is tried alone.
INSTANTIATE_TEST_SUITE_P(
    Gates, BRMajorUpdateGateTest,
    ::testing::Values(
        GateCase{"versionRoundedDown", 1265.9, {}, false, Controller::SystemTooOld},
        GateCase{"oldSystem", 1100, {}, false, Controller::SystemTooOld},
        GateCase{
            "siteIdentifier", 1266, {QStringLiteral("com.orvane.site.Dupliqa2")}, false, Controller::AlreadyInstalled},
        GateCase{"storeIdentifier", 1404, {QStringLiteral("com.orvane.Dupliqa2")}, false, Controller::AlreadyInstalled},
        GateCase{"installedFolder", 1404, {}, true, Controller::AlreadyInstalled}),
    [](const ::testing::TestParamInfo<GateCase> &info) { return std::string(info.param.name); });

TEST_F(BRMajorUpdateCheckTest, VersionJustAboveTheLimitGoesOnToTheFetch)
{
    m_appKitVersion = 1266;
    // Gives the check a quick end after the fetch: it finishes with NotShown and opens no window
    // that would have to be closed.
    m_defaults.setBool(Config::DontShowDQMajorUpdateAlertKey, true);
    startCheck();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(m_fetches, 1);
    EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
}

TEST_F(BRMajorUpdateCheckTest, SecondCheckWhileRunningAnswersFourAndTheFirstKeepsItsOwn)
{
    makeOfferDue();
    startCheck();
    QList<int> second;
    controller().runCheck([&](int result) { second.append(result); });
    // The refusal arrives before runCheck returns and goes to the second caller's callback, so
    // m_results keeps nothing but the first check's code.
    EXPECT_EQ(second, QList<int>{Controller::AlreadyRunning});
    ASSERT_TRUE(waitForWindow());
    controller().cancelAction();
    EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
    // Once ended, a new check may run.
    startCheck();
    // The offer appears again although it was dismissed a moment ago: a dismissal ends the check
    // but does not hold back later ones.
    ASSERT_TRUE(waitForWindow());
    controller().cancelAction();
    EXPECT_EQ(m_results, (QList<int>{Controller::NotShown, Controller::NotShown}));
}

// --- Do not show, force, date --------------------------------------------------------------------

struct ShowCase
{
    const char *name;
    // The user's stored choice. It outranks a start date that has passed, but not a configuration
    // that both forces the offer and names a page address.
    bool doNotShow;
    // What the fetch hands on. With no value the decision rests on the settings the test has
    // stored.
    std::optional<QVariantMap> configuration;
    int dateOffsetDays; // 0: no date
    bool shown;
};

class BRMajorUpdateShowTest : public BRMajorUpdateTestBase, public ::testing::WithParamInterface<ShowCase>
{
};

TEST_P(BRMajorUpdateShowTest, ShowsOnlyWhenWantedAndDue)
{
    const ShowCase &show = GetParam();
    // Has to come first, because it stores a start date in the past that the lines below replace
    // or remove for each row.
    makeOfferDue();
    m_defaults.setBool(Config::DontShowDQMajorUpdateAlertKey, show.doNotShow);
    if (show.dateOffsetDays == 0)
        m_defaults.removeObject(Config::UpgradeNotificationDateKey);
    else
        m_defaults.setDate(Config::UpgradeNotificationDateKey,
                           QDateTime::currentDateTimeUtc().addDays(show.dateOffsetDays));
    // Must be set before the check starts, since the fetch belongs to the check and hands this on.
    m_configuration = show.configuration;
    startCheck();
    if (show.shown) {
        ASSERT_TRUE(waitForWindow());
        EXPECT_TRUE(controller().isRunning());
    } else {
        ASSERT_TRUE(waitForResult());
        // Exactly one completion, and the controller free for a later check.
        dqtest::spinFor(30ms);
        EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
        EXPECT_FALSE(controller().isRunning());
        EXPECT_FALSE(controller().isWindowVisible());
    }
}

// Names under .invalid are reserved and do not resolve, so no page can arrive. The row shows that
// the address has to be present for the force to count, and that the window opens anyway.
const QVariantMap forcedWithPages{{QStringLiteral("UpgradeViewForceShow"), true},
                                  {QStringLiteral("UpgradeViewURL"), QStringLiteral("https://x.invalid/Spring.zip")}};
const QVariantMap forcedWithoutPages{{QStringLiteral("UpgradeViewForceShow"), true}};

// An offset of -1 is a start date of yesterday and 3 lies three days ahead. The forced rows differ
// in the page address alone, and the last three rows differ in the date alone.
INSTANTIATE_TEST_SUITE_P(Decisions, BRMajorUpdateShowTest,
                         ::testing::Values(ShowCase{"doNotShowNoConfiguration", true, std::nullopt, -1, false},
                                           ShowCase{"doNotShowForceWithoutPageAddress", true, forcedWithoutPages, -1,
                                                    false},
                                           ShowCase{"doNotShowForcedWithPageAddress", true, forcedWithPages, -1, true},
                                           ShowCase{"noStartDate", false, std::nullopt, 0, false},
                                           ShowCase{"startDateInTheFuture", false, std::nullopt, 3, false},
                                           ShowCase{"startDatePassed", false, std::nullopt, -1, true}),
                         [](const ::testing::TestParamInfo<ShowCase> &info) { return std::string(info.param.name); });

TEST_F(BRMajorUpdateCheckTest, ShowingCountsAndReportsAndDismissingEndsWithFive)
{
    makeOfferDue();
    // Turns the web page off, so the native welcome view is the expected content and its screen
    // name the expected entry in m_modalViews.
    m_defaults.setInteger(Config::UpgradeUseViewURLKey, 0);
    startCheck();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(controller().welcomeView(), controller().interface()->trialWelcomeView());
    EXPECT_EQ(m_modalViews, QStringList{Controller::NativeScreenName});
    EXPECT_EQ(m_tester->optionForCase(Controller::AbCase), 0);
    EXPECT_EQ(m_defaults.integerForKey(Controller::UpdateWindowShowCountKey), 1);
    const QList<QVariantMap> shown = eventsWithAction(QStringLiteral("Dialog Shown"));
    // Stops the test if the event is missing, because the next lines index into the list.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].value(BRAnalyticsEventCategory).toString(), QStringLiteral("Upgrade"));
    EXPECT_EQ(shown[0].value(BRAnalyticsEventLabel).toLongLong(), 1);
    EXPECT_EQ(shown[0].value(BRAnalyticsEventValue).toInt(), 1);
    // The first button to focus is the download button.
    EXPECT_EQ(BRMajorUpdateInterface::firstResponderButton(controller().welcomeView()),
              controller().interface()->downloadButton());

    // Clicking ends the check within the call, so the code, the hidden window and the stored flag
    // can be checked without waiting.
    controller().interface()->notNowButton()->click();
    EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
    EXPECT_FALSE(controller().isWindowVisible());
    EXPECT_TRUE(m_defaults.boolForKey(Controller::BRS3UpdateWindowShownKey));
    ASSERT_EQ(eventsWithAction(QStringLiteral("Dialog Dismissed")).size(), 1);
    EXPECT_EQ(eventsWithAction(QStringLiteral("Dialog Dismissed"))[0].value(BRAnalyticsEventLabel).toLongLong(), 1);
}

TEST_F(BRMajorUpdateCheckTest, WindowClosedFromOutsideCountsAsDismissal)
{
    makeOfferDue();
    startCheck();
    ASSERT_TRUE(waitForWindow());
    // Goes past the offer's own buttons. The controller has to notice the close itself, or the
    // check would stay running and refuse later ones.
    controller().interface()->window()->close();
    EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
}

TEST_F(BRMajorUpdateCheckTest, StoreLinkOpensTheBrowserAndEndsWithZero)
{
    makeOfferDue();
    startCheck();
    ASSERT_TRUE(waitForWindow());
    controller().interface()->storeButton()->click();
    EXPECT_EQ(m_results, QList<int>{Controller::StoreOpened});
    // The address is recorded instead of opened. Exactly one is expected, and just the part naming
    // the link's action is compared.
    ASSERT_EQ(m_openedUrls.size(), 1);
    EXPECT_TRUE(m_openedUrls[0].toString().contains(QStringLiteral("action=upgrademaslink")));
    const QList<QVariantMap> buy = eventsWithAction(QStringLiteral("Click Buy"));
    ASSERT_EQ(buy.size(), 1);
    EXPECT_EQ(buy[0].value(BRAnalyticsEventLabel).toString(), QStringLiteral("Mac App Store"));
}

TEST_F(BRMajorUpdateCheckTest, DoNotShowBoxIsTheStoredChoice)
{
    makeOfferDue();
    startCheck();
    ASSERT_TRUE(waitForWindow());
    QCheckBox *box = controller().interface()->doNotShowCheckBox();
    box->setChecked(true);
    EXPECT_TRUE(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertKey));
    EXPECT_EQ(eventsWithAction(QStringLiteral("Click Do Not Show Again")).size(), 1);
    box->setChecked(false);
    EXPECT_FALSE(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertKey));
    // Unticking changes the setting but sends no second event, so the count is still the 1 from
    // ticking.
    EXPECT_EQ(eventsWithAction(QStringLiteral("Click Do Not Show Again")).size(), 1);
    // Ticking does not end the check.
    EXPECT_TRUE(controller().isRunning());
}

// --- Campaign and screen names -----------------------------------------------------------------

struct CampaignCase
{
    const char *name;
    // Whether the web page is in use. At 0 the campaign ignores the page address even when one is
    // stored.
    int useView;
    const char *viewURL;
    const char *campaign;
};

class BRMajorUpdateCampaignTest : public BRMajorUpdateTestBase, public ::testing::WithParamInterface<CampaignCase>
{
};

TEST_P(BRMajorUpdateCampaignTest, NamesTheEventCategory)
{
    const CampaignCase &c = GetParam();
    m_defaults.setInteger(Config::UpgradeUseViewURLKey, c.useView);
    // An empty table entry leaves the setting absent instead of storing an empty address.
    if (*c.viewURL)
        m_defaults.setString(Config::UpgradeViewURLKey, QString::fromUtf8(c.viewURL));
    EXPECT_EQ(controller().campaign(), QString::fromUtf8(c.campaign));
}

// In the first row the campaign is the file name without its extension and query:
// /offers/Spring2027.zip?x=1 gives Spring2027. Without a usable page address it falls back to
// Upgrade.
INSTANTIATE_TEST_SUITE_P(
    Campaigns, BRMajorUpdateCampaignTest,
    ::testing::Values(CampaignCase{"webPageInUse", 1, "https://d.example/offers/Spring2027.zip?x=1", "Spring2027"},
                      CampaignCase{"webPageOff", 0, "https://d.example/offers/Spring2027.zip", "Upgrade"},
                      CampaignCase{"noPageAddress", 2, "", "Upgrade"}),
    [](const ::testing::TestParamInfo<CampaignCase> &info) { return std::string(info.param.name); });

TEST_F(BRMajorUpdateCheckTest, DownloadKindFollowsTheConfiguredAddresses)
{
    m_defaults.setString(Config::UpgradeViewURLKey, QStringLiteral("https://d.example/pages.zip"));
    m_defaults.setString(Config::UpgradeDownloadURLKey, QStringLiteral("https://d.example/Dupliqa2.zip"));
    EXPECT_EQ(controller().downloadType(QUrl(QStringLiteral("https://d.example/pages.zip"))),
              Controller::DownloadType::PageArchive);
    // The address of a signature counts as the same kind as its archive, so both transfers of a
    // pair are treated alike.
    EXPECT_EQ(controller().downloadType(QUrl(QStringLiteral("https://d.example/Dupliqa2.zip.sig"))),
              Controller::DownloadType::NewVersion);
    EXPECT_EQ(controller().downloadType(QUrl(QStringLiteral("https://elsewhere.example/x.zip"))),
              Controller::DownloadType::Neither);
    // The kind is worked out from the current settings at each call, so the address that matched a
    // moment ago no longer does.
    m_defaults.removeObject(Config::UpgradeViewURLKey);
    EXPECT_EQ(controller().downloadType(QUrl(QStringLiteral("https://d.example/pages.zip"))),
              Controller::DownloadType::Neither);
}

// --- The page cache ----------------------------------------------------------------------------

TEST_F(BRMajorUpdateCheckTest, PageCacheIsRefreshedOnlyWhenItsAddressChanges)
{
    const QString first = QStringLiteral("/offers/Spring.zip");
    servePages(first, "<html><body>spring</body></html>");
    m_defaults.setInteger(Config::UpgradeUseViewURLKey, 1);
    m_defaults.setString(Config::UpgradeViewURLKey, m_server.url(first));

    // The return value tells whether a transfer was started, not whether it succeeded. The result
    // is known once isCachingWebContent turns false.
    ASSERT_TRUE(controller().cacheWebWelcomeView());
    ASSERT_TRUE(dqtest::spinUntil([&] { return !controller().isCachingWebContent(); }));
    EXPECT_EQ(m_defaults.stringForKey(Controller::UpgradeViewCacheURLKey), m_server.url(first));
    EXPECT_EQ(m_server.requestCount(first), 1);
    EXPECT_EQ(m_server.requestCount(first + QStringLiteral(".sig")), 1);
    // The archive holds an English page alone, so asking for German must fall back to it instead
    // of finding nothing.
    EXPECT_FALSE(controller().cache().pagePath({QStringLiteral("de")}).isEmpty());

    // Same address: nothing is fetched, the pages stay.
    EXPECT_FALSE(controller().cacheWebWelcomeView());
    EXPECT_EQ(m_server.requestCount(first), 1);
    EXPECT_FALSE(controller().cache().pagePath({QStringLiteral("en")}).isEmpty());

    // A new address that fails: the old pages are gone first, and the cache is marked empty.
    const QString second = QStringLiteral("/offers/Summer.zip");
    m_defaults.setString(Config::UpgradeViewURLKey, m_server.url(second));
    ASSERT_TRUE(controller().cacheWebWelcomeView());
    // Looked at before the event loop runs again, so the old pages must have been removed by the
    // call itself and not when the transfer fails.
    EXPECT_TRUE(controller().cache().pagePath({QStringLiteral("en")}).isEmpty());
    ASSERT_TRUE(dqtest::spinUntil([&] { return !controller().isCachingWebContent(); }));
    EXPECT_EQ(m_server.requestCount(second), 1);
    // With the key gone, the emptied cache cannot pass for a current copy of either address.
    EXPECT_FALSE(m_defaults.contains(Controller::UpgradeViewCacheURLKey));
    // The one run belongs to the first archive; the failed transfer did not get as far as the
    // unpacker.
    EXPECT_EQ(m_unpacks, 1);
}

TEST_F(BRMajorUpdateCheckTest, PageArchiveWithoutAGoodSignatureIsNotCached)
{
    const QString path = QStringLiteral("/offers/Spring.zip");
    servePages(path, "<html></html>");
    // Replaces the good signature that servePages has just set up, so it has to follow that call.
    m_server.serve(path + QStringLiteral(".sig"), "0000");
    m_defaults.setInteger(Config::UpgradeUseViewURLKey, 1);
    m_defaults.setString(Config::UpgradeViewURLKey, m_server.url(path));
    ASSERT_TRUE(controller().cacheWebWelcomeView());
    ASSERT_TRUE(dqtest::spinUntil([&] { return !controller().isCachingWebContent(); }));
    // The archive is refused before it reaches the unpacker, not unpacked and then thrown away.
    EXPECT_EQ(m_unpacks, 0);
    EXPECT_FALSE(m_defaults.contains(Controller::UpgradeViewCacheURLKey));
}

TEST_F(BRMajorUpdateCheckTest, PageCacheNotWantedWithoutTheWebOption)
{
    m_defaults.setInteger(Config::UpgradeUseViewURLKey, 0);
    m_defaults.setString(Config::UpgradeViewURLKey, m_server.url(QStringLiteral("/p.zip")));
    EXPECT_FALSE(controller().cacheWebWelcomeView());
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(BRMajorUpdateCheckTest, FailedPageArchiveLeavesTheNativeContent)
{
    makeOfferDue();
    m_defaults.setInteger(Config::UpgradeUseViewURLKey, 1);
    // The server has no such file. The check must ask for it once, accept the failure and still
    // open the window with the native view.
    m_defaults.setString(Config::UpgradeViewURLKey, m_server.url(QStringLiteral("/missing.zip")));
    startCheck();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(controller().welcomeView(), controller().interface()->trialWelcomeView());
    EXPECT_EQ(m_server.requestCount(QStringLiteral("/missing.zip")), 1);
}

// --- Downloading and installing the new version -------------------------------------------------

class BRMajorUpdateDownloadTest : public BRMajorUpdateTestBase
{
protected:
    // A failed ASSERT leaves this helper but not the test that called it, so the calling test goes
    // on and reports further failures.
    void showOffer()
    {
        makeOfferDue();
        startCheck();
        ASSERT_TRUE(waitForWindow());
    }
    QProgressBar *indicator() { return controller().interface()->downloadProgressIndicator(); }
    // One button serves as Cancel and later as Launch. Its "launches" property tells which of the
    // two a click will do.
    QPushButton *panelButton() { return controller().interface()->launchButton(); }
    // Waits for the button to turn into Launch, but also stops at a result code, so a failed
    // installation answers false at once instead of using up the ten seconds.
    bool waitForInstalled()
    {
        return dqtest::spinUntil([&] { return !m_results.isEmpty() || panelButton()->property("launches").toBool(); },
                                 10000ms) &&
               m_results.isEmpty();
    }
    // The common end of a failed download or installation: one Failed code, a visible alert, no
    // offer window, and the running program not told to quit.
    void expectFailureWithAlert()
    {
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(m_results, QList<int>{Controller::Failed});
        ASSERT_NE(controller().currentAlert(), nullptr);
        EXPECT_TRUE(controller().currentAlert()->isVisible());
        EXPECT_FALSE(controller().isWindowVisible());
        // Looks for AppRun and not for the folder, because one failure case puts an empty
        // application folder there itself.
        EXPECT_FALSE(QFileInfo::exists(controller().installedApplicationPath() + QStringLiteral("/AppRun")));
        EXPECT_EQ(m_terminations, 0);
    }
};

TEST_F(BRMajorUpdateDownloadTest, GoodArchiveInstallsAndLaunchesTheNewVersion)
{
    serveNewVersion();
    showOffer();
    controller().interface()->downloadButton()->click();
    EXPECT_TRUE(m_defaults.boolForKey(Controller::BRS3UpdateWindowShownKey));
    EXPECT_EQ(eventsWithAction(QStringLiteral("Click Download")).size(), 1);
    // The offer window gives way to the progress panel within the click, while the check goes on
    // running.
    EXPECT_FALSE(controller().interface()->window()->isVisible());
    EXPECT_TRUE(controller().interface()->downloadProgressPanel()->isVisible());
    EXPECT_EQ(panelButton()->text(), QStringLiteral("Cancel"));

    ASSERT_TRUE(waitForInstalled());
    EXPECT_EQ(m_verifications, 1);
    EXPECT_EQ(panelButton()->text(), QStringLiteral("Launch"));
    EXPECT_EQ(controller().interface()->statusTextField()->text(), QStringLiteral("Click Launch to run Dupliqa 2."));
    const QString installed = applications() + QStringLiteral("/Dupliqa 2.app");
    EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/AppRun")).isExecutable());
    // Nothing is left of the unpacking beside it.
    EXPECT_EQ(QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Dupliqa 2.app")});

    // The same button that read Cancel during the download now launches. The code, the recorded
    // launch and the request to quit all follow within the click.
    panelButton()->click();
    EXPECT_EQ(m_results, QList<int>{Controller::Launched});
    EXPECT_EQ(m_terminations, 1);
    ASSERT_EQ(m_launches.size(), 1);
    EXPECT_EQ(m_launches[0], QStringList{installed + QStringLiteral("/AppRun")});
    // The new program is a separate process that writes its file in its own time, so the test
    // waits for it.
    ASSERT_TRUE(dqtest::spinUntil([&] { return QFileInfo::exists(marker()); }, 10000ms));
    QFile written(marker());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // AppRun writes the folder it runs in, so this shows that the program was started inside the
    // installed application folder.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).trimmed(), installed);
}

TEST_F(BRMajorUpdateDownloadTest, ProgressIsDeterminateOnlyWithALength)
{
    for (const bool sendLength : {true, false}) {
        SCOPED_TRACE(sendLength);
        // Both rounds share one fixture. The cancel at the end of the first leaves its code here,
        // and the second has to start from an empty list.
        m_results.clear();
        m_holdUnpacking = true;
        int maximumWhenDownloaded = -1;
        int valueWhenDownloaded = -1;
        // Verification falls between the end of the transfer and the start of unpacking. The bar
        // is read here because unpacking switches it back to busy.
        m_onVerify = [&] {
            maximumWhenDownloaded = indicator()->maximum();
            valueWhenDownloaded = indicator()->value();
        };
        serveNewVersion(true, sendLength);
        showOffer();
        controller().downloadAction();
        ASSERT_TRUE(dqtest::spinUntil([&] { return !m_heldUnarchivers.isEmpty(); }, 10000ms));
        if (sendLength) {
            // With a known length the bar runs to 1000 and is full once everything has arrived. A
            // maximum of 0 is how Qt shows a bar that is busy without a fraction.
            EXPECT_EQ(maximumWhenDownloaded, 1000);
            EXPECT_EQ(valueWhenDownloaded, 1000);
        } else {
            EXPECT_EQ(maximumWhenDownloaded, 0); // busy, without a fraction
        }
        // Unpacking has started: indeterminate again, and the status says so.
        EXPECT_EQ(indicator()->maximum(), 0);
        EXPECT_EQ(controller().interface()->statusTextField()->text(), QStringLiteral("Unarchiving…"));
        controller().cancelAction();
        // The unpacking still ends after the cancel, as a real one would.
        completeHeldUnpacking();
    }
}

TEST_F(BRMajorUpdateDownloadTest, TamperedArchiveIsRefused)
{
    serveNewVersion(false);
    showOffer();
    controller().downloadAction();
    expectFailureWithAlert();
    // The mismatch is found before unpacking, so nothing from the refused archive is laid out.
    EXPECT_EQ(m_unpacks, 0);
}

struct FailureCase
{
    const char *name;
    // Spoils one thing on a fixture that would otherwise succeed. It runs after the good files are
    // served and just before the download starts.
    std::function<void(BRMajorUpdateDownloadTest &)> arrange;
    // Tells how far the download gets: 0 when it fails before unpacking, 1 when the archive was
    // verified and the trouble comes during or after unpacking.
    int unpacks;
};

class BRMajorUpdateFailureTest : public BRMajorUpdateDownloadTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(BRMajorUpdateFailureTest, EndsWithSixAndAnAlert)
{
    const FailureCase &failure = GetParam();
    showOffer();
    serveNewVersion();
    // Must follow serveNewVersion, which would otherwise put the good routes back over the ones a
    // row has changed.
    failure.arrange(*this);
    controller().downloadAction();
    expectFailureWithAlert();
    EXPECT_EQ(m_unpacks, failure.unpacks);
    // No unpacking leftovers in the user's Applications folder.
    const QStringList hidden = QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Names with a leading dot are the concern here. The folder that one row creates itself is
    // allowed to stay.
    for (const QString &entry : hidden)
        EXPECT_FALSE(entry.startsWith(u'.')) << entry.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, BRMajorUpdateFailureTest,
    ::testing::Values(
        FailureCase{"archiveMissing",
                    [](BRMajorUpdateDownloadTest &t) {
                        t.m_server.route(QStringLiteral("/Dupliqa2.zip"), {QByteArray(), "404 Not Found"});
                    },
                    0},
        FailureCase{"signatureMissing",
                    [](BRMajorUpdateDownloadTest &t) {
                        // The archive itself arrives intact here. Without a signature to compare
                        // it with, it still has to be refused.
                        t.m_server.route(QStringLiteral("/Dupliqa2.zip.sig"), {QByteArray(), "404 Not Found"});
                    },
                    0},
        FailureCase{"addressNotAllowed",
                    [](BRMajorUpdateDownloadTest &t) {
                        // An http address on an outside host ends as a failure like the others,
                        // with an alert and nothing unpacked.
                        t.m_defaults.setString(Config::UpgradeDownloadURLKey,
                                               QStringLiteral("http://downloads.example.com/Dupliqa2.zip"));
                    },
                    0},
        FailureCase{"unpackingFailed",
                    [](BRMajorUpdateDownloadTest &t) { t.m_unpackResult = BRUnarchiveResult::ArchiveFailed; }, 1},
        FailureCase{"archiveWithoutTheApplication",
                    [](BRMajorUpdateDownloadTest &t) {
                        // The unpacker reports success but lays out an empty folder, so the
                        // missing application has to be noticed afterwards.
                        t.m_newVersionTemplate = t.m_tree.mkdir(QStringLiteral("empty-template"));
                    },
                    1},
        FailureCase{"applicationAlreadyThere",
                    [](BRMajorUpdateDownloadTest &t) { QDir().mkpath(t.applications() + "/Dupliqa 2.app"); }, 1}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(BRMajorUpdateDownloadTest, FailedLaunchKeepsTheProgramRunning)
{
    serveNewVersion();
    // Downloading and installing still succeed; just the start of the new program fails. The old
    // program must then keep running, or the user would be left with neither.
    m_launchSucceeds = false;
    showOffer();
    controller().downloadAction();
    ASSERT_TRUE(waitForInstalled());
    panelButton()->click();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(m_results, QList<int>{Controller::Failed});
    EXPECT_NE(controller().currentAlert(), nullptr);
    EXPECT_EQ(m_terminations, 0);
}

TEST_F(BRMajorUpdateDownloadTest, CancelWhileDownloadingStopsWithoutAlert)
{
    makeOfferDue();
    m_server.route(QStringLiteral("/Dupliqa2.zip"), BROfferTestServer::Route{QByteArray(), "200 OK", true, true});
    showOffer();
    controller().downloadAction();
    // Makes sure the request has reached the server, so that the click cancels a transfer under
    // way and not one still to be sent.
    ASSERT_TRUE(dqtest::spinUntil([&] { return m_server.requestCount(QStringLiteral("/Dupliqa2.zip")) == 1; }));
    panelButton()->click();
    EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
    EXPECT_EQ(controller().currentAlert(), nullptr);
    EXPECT_FALSE(controller().isWindowVisible());
    // Gives late network events time to arrive. Ending the cancelled transfer must not add a
    // second code.
    dqtest::spinFor(50ms);
    EXPECT_EQ(m_results.size(), 1);
}

TEST_F(BRMajorUpdateDownloadTest, ClosingThePanelFromOutsideCancels)
{
    makeOfferDue();
    m_server.route(QStringLiteral("/Dupliqa2.zip"), BROfferTestServer::Route{QByteArray(), "200 OK", true, true});
    showOffer();
    controller().downloadAction();
    // Closes the panel itself instead of pressing its button. It has to count as a cancel, with
    // one code and one dismissal event.
    controller().interface()->downloadProgressPanel()->close();
    EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
    EXPECT_EQ(eventsWithAction(QStringLiteral("Dialog Dismissed")).size(), 1);
}

TEST_F(BRMajorUpdateDownloadTest, CancelWhileUnpackingEndsAtOnceAndTheUnpackingChangesNothing)
{
    serveNewVersion();
    m_holdUnpacking = true;
    showOffer();
    controller().downloadAction();
    ASSERT_TRUE(dqtest::spinUntil([&] { return !m_heldUnarchivers.isEmpty(); }, 10000ms));
    // The code is expected within this call, although the unpacking is still held and cannot be
    // stopped at once.
    controller().cancelAction();
    EXPECT_EQ(m_results, QList<int>{Controller::NotShown});
    // Lets the unpacking finish successfully after the check has ended. Its result must be
    // dropped: no second code, no alert and no installed application.
    completeHeldUnpacking();
    dqtest::spinFor(30ms);
    EXPECT_EQ(m_results.size(), 1);
    EXPECT_EQ(controller().currentAlert(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(controller().installedApplicationPath()));
    // Hidden entries are listed as well, so a temporary unpacking folder left behind would be
    // found.
    EXPECT_TRUE(QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(BRMajorUpdateDownloadTest, DownloadAgainWhileTheVerifiedArchiveUnpacksIsRefused)
{
    serveNewVersion();
    m_holdUnpacking = true;
    showOffer();
    controller().downloadAction();
    ASSERT_TRUE(dqtest::spinUntil([&] { return !m_heldUnarchivers.isEmpty(); }, 10000ms));
    // Keeps a copy of the bytes that passed verification, read from the very file the unpacker has
    // been given.
    QFile archive(m_heldUnarchivers.first()->archivePath());
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray verified = archive.readAll();
    archive.close();

    // The page's scripts can still call it; fetching again would rewrite the file being unpacked
    // with bytes nobody has checked.
    m_server.serve(QStringLiteral("/Dupliqa2.zip"), "something else");
    controller().webDownload();
    dqtest::spinFor(100ms);
    EXPECT_EQ(m_server.requestCount(QStringLiteral("/Dupliqa2.zip")), 1);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readAll(), verified);
    // The refused second call must not have disturbed the first: once released, the unpacking
    // still leads to an installed version.
    completeHeldUnpacking();
    EXPECT_TRUE(waitForInstalled());
}

TEST_F(BRMajorUpdateDownloadTest, NoDownloadAddressDoesNothing)
{
    showOffer();
    // Removed after the window is up, because showOffer stores the address. The click then finds
    // nothing to fetch, and the offer stays open with no click reported.
    m_defaults.removeObject(Config::UpgradeDownloadURLKey);
    controller().downloadAction();
    EXPECT_TRUE(controller().interface()->window()->isVisible());
    EXPECT_TRUE(controller().isRunning());
    EXPECT_TRUE(eventsWithAction(QStringLiteral("Click Download")).isEmpty());
}

} // namespace
