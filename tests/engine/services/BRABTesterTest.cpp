/*
 * Checks how BRABTester turns the stored text, such as "1A" for option 0 of case 1, into options
 * and back. Each tester works on a defaults file inside a temporary tree, and building a second
 * one on the same defaults stands for a restart. The assignment is read and written back on first
 * use, not on construction, so the tests that look at the stored text first ask the tester for a
 * value.
 */
#include "engine/services/BRABTester.h"

#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString valuesKey = QStringLiteral("ABTesterValues");

class BRABTesterTest : public ::testing::Test
{
protected:
    dqtest::TempTree m_tree;
    // Takes its path from m_tree, so it must stay declared after it.
    DQUserDefaults m_defaults{m_tree.filePath(QStringLiteral("defaults.plist"))};

    std::unique_ptr<BRABTester> makeTester() { return BRABTester::createForTesting(m_defaults); }
};

// A stored text, the option it must give case 1 (-1 for none), and the text that must replace it
// in the defaults.
struct StoredCase
{
    const char *stored;
    int option;
    const char *text;
};

// Blanks are skipped (" 1 C" gives 1C), as is a stray leading letter ("x1B" gives 1B). Case 2 is
// not active, so "2A1C" keeps just 1C. An unknown, lower-case, missing or doubled letter leaves
// case 1 without an option and the text empty.
const StoredCase storedCases[] = {
    {"1A", 0, "1A"},  {"1B", 1, "1B"},   {"1D", 3, "1D"}, {"1Z", -1, ""},  {"1a", -1, ""}, {" 1 C", 2, "1C"},
    {"x1B", 1, "1B"}, {"2A1C", 2, "1C"}, {"1", -1, ""},   {"1AB", -1, ""}, {"", -1, ""},
};

} // namespace

TEST_F(BRABTesterTest, aFirstRunIsInOptionAOfCaseOne)
{
    auto tester = makeTester();
    // The assignment text is only worked out on first use.
    EXPECT_FALSE(m_defaults.hasPersistentValue(valuesKey));
    EXPECT_EQ(tester->humanReadableValues(), QStringLiteral("1A"));
    EXPECT_EQ(m_defaults.stringForKey(valuesKey), QStringLiteral("1A"));
    EXPECT_EQ(tester->optionForCase(1), 0);
    EXPECT_EQ(tester->humanReadableValueForCase(1), QStringLiteral("A"));
    EXPECT_EQ(tester->activeCases(), QList<int>{1});
}

TEST_F(BRABTesterTest, storedAssignmentsAreReadBack)
{
    for (const StoredCase &stored : storedCases) {
        // Stored before the tester is built, so every round starts from its own text and not from
        // what the previous round wrote back.
        m_defaults.setString(valuesKey, QString::fromLatin1(stored.stored));
        auto tester = makeTester();
        EXPECT_EQ(tester->optionForCase(1), stored.option) << stored.stored;
        EXPECT_EQ(tester->humanReadableValues(), QString::fromLatin1(stored.text)) << stored.stored;
        // The cleaned text goes back into the defaults: after "2A1C" they hold "1C", and after
        // "1Z" an empty string.
        EXPECT_EQ(m_defaults.stringForKey(valuesKey), QString::fromLatin1(stored.text)) << stored.stored;
    }
}

TEST_F(BRABTesterTest, theObsoleteKeyIsDeleted)
{
    m_defaults.setString(QStringLiteral("ABTesterValuesName"), QStringLiteral("1A"));
    auto tester = makeTester();
    EXPECT_FALSE(m_defaults.contains(QStringLiteral("ABTesterValuesName")));
}

TEST_F(BRABTesterTest, settingANewOptionIsStoredAndSurvivesARestart)
{
    auto tester = makeTester();
    // The option comes first and the case number second; this puts case 1 on option 1, letter B.
    tester->setOption(1, 1);
    EXPECT_EQ(tester->humanReadableValues(), QStringLiteral("1B"));
    EXPECT_EQ(m_defaults.stringForKey(valuesKey), QStringLiteral("1B"));

    auto restarted = makeTester();
    EXPECT_EQ(restarted->optionForCase(1), 1);
    EXPECT_EQ(restarted->humanReadableValueForCase(1), QStringLiteral("B"));
}

TEST_F(BRABTesterTest, settingTheHeldOptionLeavesTheStoredTextAlone)
{
    auto tester = makeTester();
    EXPECT_EQ(tester->humanReadableValues(), QStringLiteral("1A"));
    // A marker no tester would write: if setting the option already held caused a store, "1A"
    // would replace it.
    m_defaults.setString(valuesKey, QStringLiteral("untouched"));
    tester->setOption(0, 1);
    EXPECT_EQ(m_defaults.stringForKey(valuesKey), QStringLiteral("untouched"));
}

TEST_F(BRABTesterTest, anOptionWithoutALetterLeavesItsCaseOutOfTheText)
{
    auto tester = makeTester();
    // Letters exist for options 0 to 3 only. Option 7 is still kept and returned as a number, but
    // it has no text form.
    tester->setOption(7, 1);
    EXPECT_EQ(tester->optionForCase(1), 7);
    EXPECT_TRUE(tester->humanReadableValueForCase(1).isNull());
    EXPECT_EQ(tester->humanReadableValues(), QString());
}

TEST_F(BRABTesterTest, inactiveCasesHaveNoOption)
{
    auto tester = makeTester();
    EXPECT_EQ(tester->optionForCase(5), -1);
    // An inactive case accepts an option and gives it back, yet the text stays "1A" rather than
    // gaining "5C".
    tester->setOption(2, 5);
    EXPECT_EQ(tester->optionForCase(5), 2);
    // Only active cases appear in the text.
    EXPECT_EQ(tester->humanReadableValues(), QStringLiteral("1A"));
}

TEST(BRABTesterLetters, optionsAndLettersMapBothWays)
{
    const struct
    {
        int option;
        const char *letter;
    } letters[] = {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}};
    for (const auto &pair : letters) {
        EXPECT_EQ(BRABTester::humanReadableValueForOption(pair.option), QString::fromLatin1(pair.letter));
        EXPECT_EQ(BRABTester::caseOptionFromString(QString::fromLatin1(pair.letter)), pair.option);
    }
    for (const int option : {-1, 4, 25})
        EXPECT_TRUE(BRABTester::humanReadableValueForOption(option).isNull()) << option;
    // The match is exact: lower case, a second letter or a leading blank is refused, unlike the
    // blanks that are tolerated in a whole stored assignment.
    for (const char *text : {"", "a", "E", "AB", " A"})
        EXPECT_EQ(BRABTester::caseOptionFromString(QString::fromLatin1(text)), -1) << text;
}
