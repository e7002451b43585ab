/*
 * Checks when the advertisement may be shown and where its link leads, by handing the decision
 * code an Environment whose members are lambdas with answers the test has chosen. A table run
 * settles which rule wins when several speak at once, and a recording environment shows where the
 * questioning stops. Setting a member to nullptr switches that one question back to the program's
 * own source, so the desktop entry lookup and the stored setting are tried one at a time while the
 * other answers stay fixed. The link tests fill a different set of members: the host, the site
 * arguments and the promotion period.
 */
#include "collector/DQPromotionDecision.h"

#include "platform/DQFakeXdgFolders.h"
#include "platform/DQUserDefaults.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Environment = DQPromotionDecision::Environment;

// Larger than 32 bits can hold, so a total narrowed on its way to the comparison would become
// 705032704, fall below the minimum and fail the table.
constexpr quint64 minimum = 5000000000ULL;

// The defaults describe a user for whom the saved size alone decides, so a table row spells out
// just what differs. Rows fill the members by position, so reordering them changes what the rows
// mean.
struct Conditions
{
    bool allowed = true;
    bool dontShowAgain = false;
    QString installed; // identifier of an installed application, or none
    bool cyberMonday = false;
};

Environment environmentFor(const Conditions &conditions)
{
    Environment environment;
    // The lambdas hold copies of the conditions, not the reference: environmentFor({}) passes a
    // temporary that is gone before the decision asks its first question.
    environment.advertisingAllowed = [conditions] { return conditions.allowed; };
    environment.dontShowAdvertAgain = [conditions] { return conditions.dontShowAgain; };
    environment.applicationInstalled = [conditions](const QString &identifier) {
        return identifier == conditions.installed;
    };
    environment.shouldShowCyberMonPromos = [conditions] { return conditions.cyberMonday; };
    environment.advertisementMinSize = [] { return minimum; };
    return environment;
}

TEST(DQPromotionDecision, theFirstRuleThatAppliesDecides)
{
    const QString brisora2 = QStringLiteral("com.orvane.Brisora2");
    const QString brisora3 = QStringLiteral("com.orvane.Brisora3");
    struct Case
    {
        const char *name;
        Conditions conditions;
        quint64 total;
        bool advertised;
    };
    // Rows with the promotion period on show its place in the order: it makes up for a saved size
    // of 0, but not for a refusal in the settings, the user's own switch or an installed product.
    // The rows at minimum and minimum - 1 fix the limit as inclusive.
    const Case cases[] = {
        {"enough saved", {}, minimum + 1, true},
        {"exactly the minimum", {}, minimum, true},
        {"one byte short", {}, minimum - 1, false},
        {"nothing saved", {}, 0, false},
        {"the settings say no, even in the promotion period", {false, false, {}, true}, minimum, false},
        {"turned off by the user, even in the promotion period", {true, true, {}, true}, minimum, false},
        {"the older product is installed", {true, false, brisora2, true}, minimum, false},
        {"the newer product is installed", {true, false, brisora3, false}, minimum, false},
        {"an unrelated application changes nothing",
         {true, false, QStringLiteral("com.orvane.Other"), false},
         minimum,
         true},
        {"the promotion period needs no saved size", {true, false, {}, true}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DQPromotionDecision::shouldAdvertise(c.total, environmentFor(c.conditions)), c.advertised);
    }
}

TEST(DQPromotionDecision, rulesAfterTheDecidingOneAreNotAsked)
{
    QStringList asked;
    // Builds a rule that notes its name before answering, so the list records the order of the
    // questions as well as which were put. The return type follows the answer passed in, which is
    // why the size below is given as quint64(0).
    const auto answering = [&asked](const char *rule, auto answer) {
        return [&asked, rule, answer] {
            asked.append(QString::fromLatin1(rule));
            return answer;
        };
    };
    Environment environment;
    environment.advertisingAllowed = answering("allowed", true);
    environment.dontShowAdvertAgain = answering("dontShow", false);
    environment.applicationInstalled = [&](const QString &identifier) {
        asked.append(identifier);
        return identifier.endsWith(QLatin1Char('2'));
    };
    // Both remaining rules would speak for showing the advertisement, since 1 byte is above a
    // minimum of 0. A refusal can therefore come only from the installed product.
    environment.shouldShowCyberMonPromos = answering("cyberMonday", true);
    environment.advertisementMinSize = answering("minimum", quint64(0));

    EXPECT_FALSE(DQPromotionDecision::shouldAdvertise(1, environment));
    // Brisora3 is missing from the list because the lookup for Brisora2 already said yes.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("allowed"), QStringLiteral("dontShow"),
                                  QStringLiteral("com.orvane.Brisora2")}));
}

TEST(DQPromotionDecision, anInstalledDesktopEntryOfTheOtherProductIsFound)
{
    dqtest::FakeXdgFolders xdg;
    Environment environment = environmentFor({});
    environment.applicationInstalled = nullptr; // the program's own lookup
    EXPECT_TRUE(DQPromotionDecision::shouldAdvertise(minimum, environment));

    // The same environment is asked before and after the entry is written, so the lookup must
    // notice an application that appears between two calls.
    dqtest::FakeXdgFolders::writeApplication(xdg.systemApplications(), QStringLiteral("com.orvane.Brisora3.desktop"),
                                             QStringLiteral("Brisora"), QString());
    EXPECT_FALSE(DQPromotionDecision::shouldAdvertise(minimum, environment));
}

TEST(DQPromotionDecision, theStripsSwitchOffIsTheStoredDontShowAgain)
{
    DQUserDefaults &defaults = DQUserDefaults::standard();
    Environment environment = environmentFor({});
    environment.dontShowAdvertAgain = nullptr; // the stored setting
    // The first check needs the key to be absent, whatever an earlier test stored in the shared
    // defaults.
    defaults.removeObject(DQPromotionDecision::DontShowAdvertAgainKey);
    EXPECT_TRUE(DQPromotionDecision::shouldAdvertise(minimum, environment));
    defaults.setBool(DQPromotionDecision::DontShowAdvertAgainKey, true);
    EXPECT_FALSE(DQPromotionDecision::shouldAdvertise(minimum, environment));
    // The checks above are EXPECTs, so this line is reached even when one fails and the setting
    // does not leak into later tests.
    defaults.removeObject(DQPromotionDecision::DontShowAdvertAgainKey);
}

TEST(DQPromotionDecision, theLinkGoesToTheTrackerWithTheSiteArgumentsAsTheyStand)
{
    // The values are already percent-encoded. Decoding %26 would turn it into a separator and cut
    // the user value short after "a b", while encoding again would turn %20 into %2520.
    const QString arguments = QStringLiteral("product=Dupliqa&version=1.0&user=a%20b%26c&lang=en%2Cde&ovc=x");
    struct Case
    {
        bool cyberMonday;
        const char *query;
    };
    const Case cases[] = {
        {false, "7&action=dupliqabrspromo&product=Dupliqa&version=1.0&user=a%20b%26c&lang=en%2Cde&ovc=x"},
        {true, "7&action=dupliqa_cybmon_congrats&product=Dupliqa&version=1.0&user=a%20b%26c&lang=en%2Cde&ovc=x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cyberMonday);
        Environment environment;
        environment.siteHost = [] { return QStringLiteral("https://links.example.org"); };
        environment.siteArguments = [arguments] { return arguments; };
        environment.isCyberMondayPeriodNow = [c] { return c.cyberMonday; };
        const QUrl link = DQPromotionDecision::promotionLink(environment);
        EXPECT_EQ(link.scheme(), QStringLiteral("https"));
        EXPECT_EQ(link.host(), QStringLiteral("links.example.org"));
        EXPECT_EQ(link.path(), QStringLiteral("/index.php"));
        // FullyEncoded keeps the escapes in the text being compared, so a difference in encoding
        // shows up here.
        EXPECT_EQ(link.query(QUrl::FullyEncoded).toStdString(), c.query);
    }

    // With a null host the result is an invalid QUrl, which a caller can test for, and not a link
    // made of path and query alone.
    Environment unusable;
    unusable.siteHost = [] { return QString(); };
    unusable.siteArguments = [] { return QString(); };
    unusable.isCyberMondayPeriodNow = [] { return false; };
    EXPECT_FALSE(DQPromotionDecision::promotionLink(unusable).isValid());
}

TEST(DQPromotionDecision, theLinkOfTheProgramsOwnSettingsIsHttps)
{
    const QUrl link = DQPromotionDecision::promotionLink();
    EXPECT_EQ(link.scheme(), QStringLiteral("https"));
    // The comparison stops at "product=" because what follows comes from the program's own site
    // arguments.
    EXPECT_TRUE(link.query(QUrl::FullyEncoded).startsWith(QStringLiteral("7&action=dupliqabrspromo&product=")))
        << link.toString().toStdString();
}

} // namespace
