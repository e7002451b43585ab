/*
 * Pins down the order of version strings and the pieces they are split into. A table of older and
 * newer pairs is compared in both directions, equality is checked for identical texts and equal
 * numbers, and a wider mix of odd strings is used to show that swapping the arguments flips the
 * sign. The last test calls the splitter and the character classifier directly.
 */
#include "engine/services/BRVersionComparator.h"

#include <gtest/gtest.h>

namespace {

struct Ordering
{
    const char *older;
    const char *newer;
};

// The rows are strictly ordered pairs, so equal versions do not belong here. What follows the
// common part decides: "1.0.1" goes on after "1.0" with a period and is newer, while "1.0b1" goes
// on with a letter and is older.
const Ordering orderings[] = {
    {"1.0", "1.0.1"}, // a further numbered segment is a later release
    {"1.0b1", "1.0"}, // a letter suffix is a pre-release of what it extends
    {"1.0b1", "1.0b2"},
    {"1.0a2", "1.0b1"}, // letters compare as text
    {"9", "10"},        // numbers by value, not by text
    {"1.9", "1.10"},
    {"1.a", "1.1"}, // letters rank below numbers
    {"", "1"},      // no version is older than any
    {"910.42", "910.43"},
    {"12.4.1.6", "12.5"},
    {"2.0", "10.0"},
    {"1.99999999999999999999", "1.100000000000000000000"}, // longer than 64 bits, still by value
};

} // namespace

TEST(BRVersionComparator, ordersOlderBeforeNewer)
{
    for (const Ordering &o : orderings) {
        // Names the pair in a failure message, as both expectations are shared by all rows.
        SCOPED_TRACE(std::string(o.older) + " < " + o.newer);
        EXPECT_EQ(BRVersionComparator::compareVersion(QString::fromUtf8(o.older), QString::fromUtf8(o.newer)),
                  BRVersionComparator::OrderedAscending);
        EXPECT_EQ(BRVersionComparator::compareVersion(QString::fromUtf8(o.newer), QString::fromUtf8(o.older)),
                  BRVersionComparator::OrderedDescending);
    }
}

TEST(BRVersionComparator, equalTextsAndEqualValuesAreTheSame)
{
    for (const char *version : {"", "1", "1.0", "1.0b1", "12.4.1.6", "beta"})
        EXPECT_EQ(BRVersionComparator::compareVersion(QString::fromUtf8(version), QString::fromUtf8(version)),
                  BRVersionComparator::OrderedSame)
            << version;
    // "01" and "1" differ as text but have the same value, so leading zeros do not make a version
    // newer.
    EXPECT_EQ(BRVersionComparator::compareVersion(QStringLiteral("1.01"), QStringLiteral("1.1")),
              BRVersionComparator::OrderedSame);
}

TEST(BRVersionComparator, isAntisymmetricOverEveryPair)
{
    // Some of these shapes, such as "1..1", ".1" and "1.0-rc", have no promised rank in the table
    // above; here they only have to compare consistently.
    const QStringList versions = {QString(),
                                  QStringLiteral("1"),
                                  QStringLiteral("1.0"),
                                  QStringLiteral("1.0.1"),
                                  QStringLiteral("1.0b1"),
                                  QStringLiteral("1.0B1"),
                                  QStringLiteral("1.a"),
                                  QStringLiteral("1.1"),
                                  QStringLiteral("1..1"),
                                  QStringLiteral("10"),
                                  QStringLiteral("9"),
                                  QStringLiteral("a"),
                                  QStringLiteral("1.0-rc"),
                                  QStringLiteral(".1"),
                                  QStringLiteral("01.0")};
    for (const QString &a : versions) {
        for (const QString &b : versions) {
            SCOPED_TRACE((a + QStringLiteral(" vs ") + b).toStdString());
            // Relies on the ascending and descending values being opposite numbers. When a and b
            // are the same string, the result must equal its own negative, which only 0 does.
            EXPECT_EQ(int(BRVersionComparator::compareVersion(a, b)), -int(BRVersionComparator::compareVersion(b, a)));
        }
    }
}

TEST(BRVersionComparator, splitsIntoRunsAndSinglePeriods)
{
    // A piece ends where the kind of character changes, so "b12" gives "b" and "12". Periods are
    // never merged: "10..rc" keeps two separate ones.
    EXPECT_EQ(BRVersionComparator::splitVersionString(QStringLiteral("1.0b12")),
              (QStringList{"1", ".", "0", "b", "12"}));
    EXPECT_EQ(BRVersionComparator::splitVersionString(QStringLiteral("10..rc")), (QStringList{"10", ".", ".", "rc"}));
    EXPECT_TRUE(BRVersionComparator::splitVersionString(QString()).isEmpty());

    EXPECT_EQ(BRVersionComparator::typeOfCharacter(QStringLiteral(".")), BRVersionComparator::Period);
    EXPECT_EQ(BRVersionComparator::typeOfCharacter(QStringLiteral("42")), BRVersionComparator::Number);
    // A text counts as Period only when it is exactly one period, which is why ".." below is a
    // String.
    EXPECT_EQ(BRVersionComparator::typeOfCharacter(QStringLiteral("b1")), BRVersionComparator::String);
    EXPECT_EQ(BRVersionComparator::typeOfCharacter(QStringLiteral("..")), BRVersionComparator::String);
}
