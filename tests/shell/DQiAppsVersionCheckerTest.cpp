// The library-compatibility check: the known versions, the verdicts, the reply saved and applied,
// the alerts by verdict, and the exchange with the maker's server (a local one here).

#include "shell/DQiAppsVersionChecker.h"

#include "DQWebTestSupport.h"
#include "engine/services/BRABTester.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQPropertyList.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Response = DQiAppsVersionChecker::Response;

// Records what would be shown; the test answers the alerts.
class RecordingAlerts : public DQCompatibilityAlerts
{
public:
    // Only stores the two callbacks. A test presses a button by calling connectionDefault or
    // connectionAlternate itself, so the checker stays waiting until it does.
    void showConnectionAlert(const Texts &texts, std::function<void()> onDefault,
                             std::function<void()> onAlternate) override
    {
        connection = texts;
        connectionOpen = true;
        ++connectionAlerts;
        connectionDefault = std::move(onDefault);
        connectionAlternate = std::move(onAlternate);
    }
    void setConnectionProgress(bool running) override { progress = running; }
    // Keeps the texts: connection tells that an alert was shown at some time, connectionOpen that
    // it is still up.
    void closeConnectionAlert() override
    {
        connectionOpen = false;
        progress = false;
    }
    // The checker stays alive until resultDone is called, so a test can look at its verdicts
    // before that.
    void showResultAlert(const Texts &texts, std::function<void(bool defaultChosen)> done) override
    {
        result = texts;
        resultDone = std::move(done);
    }

    std::optional<Texts> connection;
    std::optional<Texts> result;
    bool connectionOpen = false;
    bool progress = false;
    // Tells a second alert from the first, which connection alone cannot, as its texts are
    // overwritten.
    int connectionAlerts = 0;
    std::function<void()> connectionDefault;
    std::function<void()> connectionAlternate;
    std::function<void(bool)> resultDone;
};

// Builds a reply body as an XML property list, the form the checker reads its settings from.
QByteArray replyWith(const QVariantMap &values)
{
    return DQPropertyList::toXml(values);
}

class DQiAppsVersionCheckerTest : public ::testing::Test
{
protected:
    DQiAppsVersionCheckerTest()
    {
        // The sink is global to the process, so the destructor puts it back for the tests that
        // follow.
        DQLog::setSinkForTesting([](const QString &) {});
        // The server member is already listening when this body runs, so its port is known.
        defaults.setString(QStringLiteral("TestConfigURLString"), server.host() + QStringLiteral("/check.php"));
    }
    ~DQiAppsVersionCheckerTest() override { DQLog::setSinkForTesting(nullptr); }

    // A checker over the test's settings and alerts, with these applications installed.
    QPointer<DQiAppsVersionChecker> makeChecker()
    {
        // The environment holds plain pointers to the fixture's members, so a checker must be gone
        // before the fixture is.
        DQiAppsVersionChecker::Environment environment;
        environment.defaults = &defaults;
        environment.preferences = preferences.get();
        environment.alerts = &alerts;
        // An identifier missing from the map gives an empty version, which stands for an
        // application that is not installed.
        environment.installedVersion = [this](const QString &identifier) { return installed.value(identifier); };
        // Nobody owns the new checker. It deletes itself when its check ends, which the QPointer
        // shows by turning null; a test that starts no check has to delete it.
        return new DQiAppsVersionChecker(environment);
    }

    // The checker ends its check and goes (a deletion the test's own loop must carry out).
    bool finishes(QPointer<DQiAppsVersionChecker> &checker)
    {
        // False means the checker was still there after 5 s, so a true result also proves that the
        // check came to its end.
        return dqtest::spinUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return checker.isNull();
            },
            5s);
    }

    // The order of these members matters: the settings file lies in the tree, the tester and the
    // campaigns are built on the settings, and the preferences on all three. Destruction runs the
    // other way round.
    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};
    std::unique_ptr<BRABTester> tester = BRABTester::createForTesting(defaults);
    std::unique_ptr<BROrvaneCampaignManager> campaigns =
        BROrvaneCampaignManager::createForTesting(defaults, tree.filePath(QStringLiteral("no-campaign")));
    std::unique_ptr<DQPreferences> preferences = DQPreferences::createForTesting(defaults, *tester, *campaigns);
    webtest::LocalHttpServer server;
    RecordingAlerts alerts;
    QHash<QString, QString> installed;
};

TEST_F(DQiAppsVersionCheckerTest, verdictsFollowTheServersVersions)
{
    struct Case
    {
        // No value means that the reply left the key out; an empty text means that the server sent
        // it without a version.
        std::optional<QString> supported;
        std::optional<QString> notSupported;
        const char *local;
        Response verdict;
    };
    // Take supported 12.5 and unsupported 12.6. Version 12.5.9 lies between the two and is
    // compatible, while 12.6 and anything above it is not supported. With an empty unsupported
    // version, 12.6 is beyond what the server has confirmed but not ruled out, so the verdict is
    // still checking.
    const Case cases[] = {
        {QStringLiteral("12.5"), QStringLiteral(""), "12.5", Response::SameAsSupported},
        {QStringLiteral("12.5"), QStringLiteral(""), "12.6", Response::StillChecking},
        {QStringLiteral("12.5"), QStringLiteral(""), "12.4.2", Response::Compatible},
        {QStringLiteral("12.5"), QStringLiteral("12.6"), "12.6", Response::NotSupported},
        {QStringLiteral("12.5"), QStringLiteral("12.6"), "12.7", Response::NotSupported},
        {QStringLiteral("12.5"), QStringLiteral("12.6"), "12.5.9", Response::Compatible},
        // A reply that leaves a version out gives no verdict (not a lasting "unsupported").
        {QStringLiteral("12.5"), std::nullopt, "12.6", Response::NotChecked},
        {std::nullopt, QStringLiteral("12.6"), "12.6", Response::NotChecked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(DQiAppsVersionChecker::compareServerSuportedVersion(c.supported, c.notSupported,
                                                                      QString::fromLatin1(c.local)),
                  c.verdict);
    }
}

TEST_F(DQiAppsVersionCheckerTest, theBuiltInVersionsAreOfferedOnlyOverOlderOnes)
{
    // The saved 911.0 is above the built-in 910.42, so it must survive together with its
    // unsupported mark.
    defaults.setString(QStringLiteral("iPhotoCompatibleVersion"), QStringLiteral("911.0"));
    defaults.setBool(QStringLiteral("iPhotoUnsupported"), true);
    defaults.setString(QStringLiteral("iTunesCompatibleVersion"), QStringLiteral("12.0"));
    defaults.setBool(QStringLiteral("iTunesUnsupported"), true);
    defaults.setBool(QStringLiteral("SilentConnection"), true);
    // Building the checker is enough to bring the saved versions up to date; no check is started
    // here.
    QPointer<DQiAppsVersionChecker> checker = makeChecker();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("iPhotoCompatibleVersion")), QStringLiteral("911.0"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("iPhotoUnsupported")));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("iTunesCompatibleVersion")), QStringLiteral("12.4.1.6"));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("iTunesUnsupported")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("SilentConnection")));
    // No check ran, so the checker does not delete itself.
    delete checker;
}

TEST_F(DQiAppsVersionCheckerTest, nothingNewerInstalledAsksNothing)
{
    // Exactly the built-in version: equal is not newer, so there is nothing to ask. iPhoto is not
    // in the map and counts as not installed.
    installed.insert(DQiAppsVersionChecker::iTunesIdentifier, QStringLiteral("12.4.1.6"));
    QPointer<DQiAppsVersionChecker> checker = makeChecker();
    checker->checkSupportedVersions();
    EXPECT_TRUE(finishes(checker));
    EXPECT_FALSE(alerts.connection);
    EXPECT_TRUE(server.requestLines().isEmpty());
}

TEST_F(DQiAppsVersionCheckerTest, aNewerVersionIsPutToTheServerAndTheVerdictShown)
{
    installed.insert(DQiAppsVersionChecker::iTunesIdentifier, QStringLiteral("12.4.2"));
    // Holds & and = on purpose: sent unescaped, it would fall apart into version=0.7 and a second
    // parameter x=1.
    preferences->setConfigVersion(QStringLiteral("0.7&x=1"));
    // The number 42 stands where a text belongs, so the German entry must be dropped while the
    // English one is kept.
    server.setBody(replyWith(
        {{QStringLiteral("Version"), QStringLiteral("0.8")},
         {QStringLiteral("iTunesSupportedVersion"), QStringLiteral("12.5")},
         {QStringLiteral("iTunesNotSupportedVersion"), QStringLiteral("")},
         {QStringLiteral("LearnMore"),
          QVariantMap{{QStringLiteral("Integrate"), true},
                      {QStringLiteral("IntegrationSize"), 5000},
                      {QStringLiteral("IntegrationTexts"),
                       QVariantMap{{QStringLiteral("en"), QStringLiteral("Try it")}, {QStringLiteral("de"), 42}}}}}}));
    QPointer<DQiAppsVersionChecker> checker = makeChecker();
    checker->checkSupportedVersions();
    // The question is put within the call itself, so no waiting is needed before this line.
    ASSERT_TRUE(alerts.connection);
    EXPECT_EQ(alerts.connection->message,
              DQLocalizedStrings::format(QStringLiteral("AlertMessageText_SomeiAppCheckCompatibility"),
                                         QStringLiteral("Localizable"), QStringLiteral("iTunes")));
    // Pressing the default button sends the request; the progress shows at once, before any reply.
    alerts.connectionDefault();
    EXPECT_TRUE(alerts.progress);
    ASSERT_TRUE(dqtest::spinUntil([&] { return bool(alerts.result); }, 5s));
    EXPECT_FALSE(alerts.connectionOpen);

    // The configuration version went out as one value.
    ASSERT_EQ(server.requestLines().size(), 1);
    // The request line has the form "GET /check.php?... HTTP/1.1", so the second word is the
    // address asked for.
    const QUrl asked(QString::fromLatin1(server.requestLines().first().split(' ').at(1)));
    EXPECT_EQ(QUrlQuery(asked).queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded),
              QStringLiteral("0.7&x=1"));

    // Installed 12.4.2 is below the supported 12.5. The checker can still be asked because the
    // result alert has not been answered yet.
    EXPECT_EQ(checker->iTunesResponse(), Response::Compatible);
    // What is saved is the installed version, 12.4.2, not the 12.5 that the server named.
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("iTunesCompatibleVersion")), QStringLiteral("12.4.2"));
    EXPECT_EQ(alerts.result->message,
              DQLocalizedStrings::format(QStringLiteral("AlertMessageText_TheiAppCompatible"),
                                         QStringLiteral("Localizable"), QStringLiteral("iTunes")));
    // A compatible verdict leaves nothing to choose, so there is one button only.
    EXPECT_TRUE(alerts.result->alternateButton.isEmpty());
    // The reply's settings are kept, each only with its proper type.
    EXPECT_EQ(preferences->configVersion(), QStringLiteral("0.8"));
    EXPECT_EQ(preferences->advertisementMinSize(), 5000u);
    ASSERT_TRUE(preferences->advertisementTexts());
    EXPECT_EQ(*preferences->advertisementTexts(), (QVariantMap{{QStringLiteral("en"), QStringLiteral("Try it")}}));
    alerts.resultDone(true);
    EXPECT_TRUE(finishes(checker));
}

TEST_F(DQiAppsVersionCheckerTest, anUnsupportedVersionStopsLaterChecks)
{
    // Equal to the version that the server calls unsupported, and the limit itself counts as
    // unsupported.
    installed.insert(DQiAppsVersionChecker::iTunesIdentifier, QStringLiteral("12.6"));
    server.setBody(replyWith({{QStringLiteral("iTunesSupportedVersion"), QStringLiteral("12.5")},
                              {QStringLiteral("iTunesNotSupportedVersion"), QStringLiteral("12.6")}}));
    QPointer<DQiAppsVersionChecker> checker = makeChecker();
    checker->checkSupportedVersions();
    alerts.connectionDefault();
    ASSERT_TRUE(dqtest::spinUntil([&] { return bool(alerts.result); }, 5s));
    EXPECT_EQ(checker->iTunesResponse(), Response::NotSupported);
    // This mark outlives the checker and is what keeps the next one quiet.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("iTunesUnsupported")));
    alerts.resultDone(true);
    ASSERT_TRUE(finishes(checker));

    // Clears what the first round recorded, including callbacks that belong to the deleted
    // checker. The object is assigned in place, so the address given to the next checker stays
    // right.
    alerts = RecordingAlerts();
    checker = makeChecker();
    checker->checkSupportedVersions();
    // Version 12.6 is still newer than the compatible one, so only the saved mark can explain why
    // no question comes.
    EXPECT_TRUE(finishes(checker));
    EXPECT_FALSE(alerts.connection) << "not asked about again";
}

TEST_F(DQiAppsVersionCheckerTest, stillCheckingAsksToBeToldAndThenWaitsQuietly)
{
    installed.insert(DQiAppsVersionChecker::iTunesIdentifier, QStringLiteral("12.6"));
    // Installed 12.6 is above the supported 12.5 and no unsupported version is named, which gives
    // the still-checking verdict.
    server.setBody(replyWith({{QStringLiteral("iTunesSupportedVersion"), QStringLiteral("12.5")},
                              {QStringLiteral("iTunesNotSupportedVersion"), QStringLiteral("")}}));
    QPointer<DQiAppsVersionChecker> checker = makeChecker();
    checker->checkSupportedVersions();
    alerts.connectionDefault();
    ASSERT_TRUE(dqtest::spinUntil([&] { return bool(alerts.result); }, 5s));
    EXPECT_EQ(alerts.result->defaultButton, DQLocalizedStrings::localizedString(
                                                QStringLiteral("ButtonTitle_TellWhenKnow"), QStringLiteral("Buttons")));
    // Choosing the default button, to be told later, is what turns on SilentConnection.
    alerts.resultDone(true);
    ASSERT_TRUE(finishes(checker));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("SilentConnection")));

    // The next check asks the server straight away and shows nothing while it is still open.
    alerts = RecordingAlerts();
    checker = makeChecker();
    checker->checkSupportedVersions();
    // With the verdict still open, the second check has to end by itself: nobody presses a button
    // in this round.
    EXPECT_TRUE(finishes(checker));
    EXPECT_FALSE(alerts.connection);
    EXPECT_FALSE(alerts.result);
    // One request from each round; the server's list is not cleared in between.
    EXPECT_EQ(server.requestLines().size(), 2);
}

TEST_F(DQiAppsVersionCheckerTest, aFailedOrUnreadableReplyEndsInTheErrorAlertWithCheckAgain)
{
    installed.insert(DQiAppsVersionChecker::iPhotoIdentifier, QStringLiteral("920"));
    // Four ways to fail: an HTTP error, a body that is no property list, a well-formed list whose
    // root is an array instead of a dictionary, and a body 10 bytes over the size limit.
    const QByteArray failures[][2] = {
        {"500 Internal Server Error", ""},
        {"200 OK", "not a property list"},
        {"200 OK", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"200 OK", QByteArray(DQiAppsVersionChecker::ReplySizeLimit + 10, 'x')},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure[0].constData());
        server.setStatusLine(failure[0]);
        server.setBody(failure[1]);
        // Also sets the alert counter back to zero, on which the wait for the second alert
        // depends.
        alerts = RecordingAlerts();
        QPointer<DQiAppsVersionChecker> checker = makeChecker();
        checker->checkSupportedVersions();
        alerts.connectionDefault();
        // The first alert is the question, the second the error; both come through
        // showConnectionAlert, so the result alert stays unused.
        ASSERT_TRUE(dqtest::spinUntil([&] { return alerts.connectionAlerts == 2; }, 5s));
        EXPECT_EQ(
            alerts.connection->defaultButton,
            DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_CheckAgain"), QStringLiteral("Buttons")));
        EXPECT_FALSE(alerts.progress) << "the bar stops";
        // A failed reply must change nothing: 910.42 is the built-in version saved when the
        // checker was made, and no unsupported mark appears.
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("iPhotoCompatibleVersion")), QStringLiteral("910.42"));
        EXPECT_FALSE(defaults.boolForKey(QStringLiteral("iPhotoUnsupported")));
        // The alternate button gives up instead of asking again, which ends the check.
        alerts.connectionAlternate();
        EXPECT_TRUE(finishes(checker));
    }
}

TEST_F(DQiAppsVersionCheckerTest, theAnswerOkUsesTheSavedVersions)
{
    installed.insert(DQiAppsVersionChecker::iPhotoIdentifier, QStringLiteral("920"));
    // These take the place of the versions that an earlier reply would have saved. Installed 920
    // equals the supported one, so the compatible version moves from 910.42 to 920.
    defaults.setString(QStringLiteral("iPhotoSupportedVersion"), QStringLiteral("920"));
    defaults.setString(QStringLiteral("iPhotoNotSupportedVersion"), QStringLiteral(""));
    // This body is not a property list, yet it is no failure: the checker then judges by the
    // versions already saved.
    server.setBody("OK");
    QPointer<DQiAppsVersionChecker> checker = makeChecker();
    // Asks the server without putting the question first, so the test has no button to press.
    checker->updateConfigurationFile();
    EXPECT_TRUE(finishes(checker));
    EXPECT_FALSE(alerts.connection);
    EXPECT_FALSE(alerts.result) << "the silent fetch shows nothing";
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("iPhotoCompatibleVersion")), QStringLiteral("920"));
}

TEST_F(DQiAppsVersionCheckerTest, onlyHttpsOrALocalTestServerIsAsked)
{
    QPointer<DQiAppsVersionChecker> checker = makeChecker();
    // Plain http passes only for the loopback address, which the local test server needs; for
    // another host it is refused, and so is ftp.
    const std::pair<const char *, bool> addresses[] = {
        {"http://127.0.0.1:1/check.php", true},
        {"http://example.com/check.php", false},
        {"https://example.com/check.php", true},
        {"ftp://example.com/check.php", false},
    };
    for (const auto &[address, usable] : addresses) {
        SCOPED_TRACE(address);
        // One checker serves every row, so requestURL must read the setting anew at each call.
        defaults.setString(QStringLiteral("TestConfigURLString"), QString::fromLatin1(address));
        // A refused address comes back as an invalid URL.
        EXPECT_EQ(checker->requestURL().isValid(), usable);
    }
    // Without the test setting the checker falls back to its built-in address, which must be
    // https.
    defaults.removeObject(QStringLiteral("TestConfigURLString"));
    EXPECT_EQ(checker->requestURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(checker->requestURL().path(), QStringLiteral("/dupliqa/compatibilitycheck.php"));
    delete checker;
}

TEST_F(DQiAppsVersionCheckerTest, resultAlertsNameTheApplicationsInTheirOrder)
{
    // iPhoto compatible and iTunes unsupported; and the other way round.
    struct Case
    {
        const char *photo;
        const char *music;
        QStringList names;
    };
    // With the reply below, iPhoto 920 lies between 915 and 925 and is compatible, while iTunes
    // 12.7 is past 12.6 and unsupported. In the second row iPhoto 930 is past 925 and iTunes
    // 12.4.2 is below 12.5, so the names change places: the compatible application comes first.
    const Case cases[] = {
        {"920", "12.7", {QStringLiteral("iPhoto"), QStringLiteral("iTunes")}},
        {"930", "12.4.2", {QStringLiteral("iTunes"), QStringLiteral("iPhoto")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.photo);
        installed = {{DQiAppsVersionChecker::iPhotoIdentifier, QString::fromLatin1(c.photo)},
                     {DQiAppsVersionChecker::iTunesIdentifier, QString::fromLatin1(c.music)}};
        // The first round saves its own versions and marks. Without this reset the second would
        // start from them, and an application marked unsupported would not be asked about again.
        defaults.setString(QStringLiteral("iPhotoCompatibleVersion"), QStringLiteral("910.42"));
        defaults.setString(QStringLiteral("iTunesCompatibleVersion"), QStringLiteral("12.4.1.6"));
        defaults.removeObject(QStringLiteral("iPhotoUnsupported"));
        defaults.removeObject(QStringLiteral("iTunesUnsupported"));
        server.setBody(replyWith({{QStringLiteral("iPhotoSupportedVersion"), QStringLiteral("915")},
                                  {QStringLiteral("iPhotoNotSupportedVersion"), QStringLiteral("925")},
                                  {QStringLiteral("iTunesSupportedVersion"), QStringLiteral("12.5")},
                                  {QStringLiteral("iTunesNotSupportedVersion"), QStringLiteral("12.6")}}));
        alerts = RecordingAlerts();
        QPointer<DQiAppsVersionChecker> checker = makeChecker();
        checker->checkSupportedVersions();
        ASSERT_TRUE(alerts.connection);
        alerts.connectionDefault();
        ASSERT_TRUE(dqtest::spinUntil([&] { return bool(alerts.result); }, 5s));
        // The text takes two names, so a swapped order gives a different message and fails here.
        EXPECT_EQ(alerts.result->message,
                  DQLocalizedStrings::format(QStringLiteral("AlertMessageText_SomeiAppUncompatible"),
                                             QStringLiteral("Localizable"), c.names.at(0), c.names.at(1)));
        alerts.resultDone(true);
        ASSERT_TRUE(finishes(checker));
    }
}

} // namespace
