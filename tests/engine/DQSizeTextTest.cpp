/*
 * Checks the two ways sizes are turned into text, DQSizeText and OVFileSizer, and the transformer
 * that feeds variants and lists to the first. Expected texts are built from a number and a unit
 * looked up in the application's strings, so they follow the wording of the table. A fixture fixes
 * the locale for the numbers, and the last test reads the strings table itself to show that each
 * unit and special text is really there.
 */
#include "engine/DQSizeText.h"

#include "engine/OVFileSizer.h"
#include "engine/SizeToStringValueTransformer.h"
#include "platform/DQBundle.h"
#include "platform/DQLocalizedStrings.h"

#include <QHash>
#include <QVariantList>

#include <gtest/gtest.h>
#include <limits>

namespace {

// The largest 64-bit value stands for a size that is not known, so it must be shown as unavailable
// and left out of sums.
constexpr quint64 unknownSize = std::numeric_limits<quint64>::max();
const QChar noBreakSpace(0x00A0);

QString text(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromUtf8(key));
}

// DQSizeText puts a plain space before the unit, while OVFileSizer uses a no-break space. The two
// look alike on screen but do not compare equal, hence a helper for each.
QString sized(const char *number, const char *unitKey)
{
    return QString::fromUtf8(number) + QLatin1Char(' ') + text(unitKey);
}

QString displayed(const char *number, const char *unitKey)
{
    return QString::fromUtf8(number) + noBreakSpace + text(unitKey);
}

// Numbers are formatted in a fixed locale, so the decimal mark is "." whoever runs the tests.
class SizeTextTest : public ::testing::Test
{
protected:
    // The locale is set through a static call and would stay in force after a test. TearDown takes
    // it back, or the de_DE set by one test could reach the next.
    void SetUp() override { DQSizeText::setLocaleNameForTesting(QStringLiteral("en_US")); }
    void TearDown() override { DQSizeText::setLocaleNameForTesting(QString()); }
};

struct SizeCase
{
    quint64 bytes;
    bool finderStyle;
    unsigned fractDigits;
    QString expected;
};

TEST_F(SizeTextTest, sizesShowInKilobytesToGigabytesWithTheirRoundingQuirks)
{
    // A unit is left only above its limit: 1000000 bytes are still 1000 KB, and one byte more
    // gives 1 MB. One byte is 0.001 KB and shows as 0, while 5 bytes round up to 0.01. Gigabytes
    // are the largest unit, so 5000000000000 bytes show as 5000. In Finder style 4000 bytes count
    // as 4000 / 4000 + 1 = 2 blocks, which is 8 KB.
    const SizeCase cases[] = {
        {0, false, 2, text("StringValue_Zero")},
        {unknownSize, false, 2, text("StringValue_Unavailable")},
        {0, true, 0, text("StringValue_Zero")},
        {1, false, 2, sized("0", "StringValue_KiloByte")},
        {5, false, 2, sized("0.01", "StringValue_KiloByte")},
        {1000000, false, 2, sized("1000", "StringValue_KiloByte")},
        {1000001, false, 2, sized("1", "StringValue_MegaByte")},
        {1500000000, false, 2, sized("1.5", "StringValue_GigaByte")},
        {5000000000000, false, 2, sized("5000", "StringValue_GigaByte")},
        // Finder style counts whole 4000-byte blocks, always one more than fit.
        {1, true, 2, sized("4", "StringValue_KiloByte")},
        {3999, true, 2, sized("4", "StringValue_KiloByte")},
        {4000, true, 2, sized("8", "StringValue_KiloByte")},
        {8000, true, 2, sized("12", "StringValue_KiloByte")},
        {unknownSize - 1, true, 2, sized("18446744289.28", "StringValue_GigaByte")}, // no wrap-around
        // Without decimals the hundredths are cut off, after the single-precision rounding.
        {1999999, false, 0, sized("2", "StringValue_MegaByte")},
        {1990000, false, 0, sized("1", "StringValue_MegaByte")},
        {1990000, false, 2, sized("1.99", "StringValue_MegaByte")},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DQSizeText::stringWithSize(c.bytes, c.finderStyle, c.fractDigits), c.expected);
    }
    // Leaving out the style and the digits means plain style with two decimals.
    EXPECT_EQ(DQSizeText::stringWithSize(1500000), DQSizeText::stringWithSize(1500000, false, 2));
}

TEST_F(SizeTextTest, theNumberFollowsTheUsersLocale)
{
    // Replaces the locale chosen in SetUp, so the decimal mark becomes a comma. Thousands stay
    // ungrouped in this locale too.
    DQSizeText::setLocaleNameForTesting(QStringLiteral("de_DE"));
    EXPECT_EQ(DQSizeText::stringWithSize(1500000000), sized("1,5", "StringValue_GigaByte"));
    EXPECT_EQ(DQSizeText::stringWithSize(5000000000000), sized("5000", "StringValue_GigaByte")); // no grouping
}

TEST_F(SizeTextTest, theTransformerSumsListsAndLeavesUnknownSizesOut)
{
    const SizeToStringValueTransformer transform;
    // The unknown entry adds nothing, so the list shows as 100 + 200 = 300 bytes rather than
    // making the whole sum unavailable.
    EXPECT_EQ(transform(QVariantList{quint64(100), unknownSize, quint64(200)}), DQSizeText::stringWithSize(300));
    EXPECT_EQ(transform(QVariant::fromValue(quint64(1500000000))), sized("1.5", "StringValue_GigaByte"));
    EXPECT_EQ(transform(5), sized("0.01", "StringValue_KiloByte"));
    EXPECT_EQ(transform(QVariantList{}), text("StringValue_Zero"));
    // An empty string and an invalid variant give an empty text, while an empty list and a string
    // that is not empty count as zero bytes.
    EXPECT_EQ(transform(QString()), QString());
    EXPECT_EQ(transform(QVariant()), QString());
    EXPECT_EQ(transform(QStringLiteral("1234")), text("StringValue_Zero")); // text is no size
    EXPECT_FALSE(SizeToStringValueTransformer::allowsReverseTransformation());
}

struct DisplayCase
{
    quint64 bytes;
    bool base2;
    QString expected;
};

TEST_F(SizeTextTest, theSecondSizeTextGivesEachUnitItsOwnDecimals)
{
    // KB has no decimals, MB one, GB two and TB three: 1234567890123 bytes are 1.2346 TB and show
    // as 1.235. Halves go to the even digit, so 2.5 becomes 2 and 3.5 becomes 4. In base 2 the
    // units are powers of 1024, so 1572864 is 1.5 * 1048576.
    const DisplayCase cases[] = {
        {0, false, text("Zero\u00A0KB")},
        {999, false, displayed("1", "KB")},  // below one unit still shows in K
        {2500, false, displayed("2", "KB")}, // half to even
        {3500, false, displayed("4", "KB")},
        {1500000, false, displayed("1.5", "MB")},
        {1250000000, false, displayed("1.25", "GB")},
        {1234567890123, false, displayed("1.235", "TB")},
        {5000000000000000000, false, displayed("5000", "PB")},
        {1024, true, displayed("1", "KB")},
        {1023, true, displayed("1", "KB")},
        {1572864, true, displayed("1.5", "MB")},
    };
    for (const DisplayCase &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(OVFileSizer::displayItemSizeFromSize(c.bytes, c.base2), c.expected);
    }
    EXPECT_EQ(OVFileSizer::displayItemSizeFromSize(1500000), displayed("1.5", "MB"));
    EXPECT_EQ(OVFileSizer::displayItemSizeFromSizeInBase2(1024), displayed("1", "KB"));
    EXPECT_EQ(OVFileSizer::displayItemSizeNumberFromSize(1500000), QStringLiteral("1.5"));
    EXPECT_EQ(OVFileSizer::displayItemSizeDimensionFromSize(1500000), text("MB"));
    // For zero the number part already carries the complete text with its unit, and the unit part
    // is empty, so joining the two does not show a unit twice.
    EXPECT_EQ(OVFileSizer::displayItemSizeNumberFromSize(0), text("Zero\u00A0KB"));
    EXPECT_EQ(OVFileSizer::displayItemSizeDimensionFromSize(0), QString());
}

TEST_F(SizeTextTest, everySizeKeyIsInTheDefaultStringsTable)
{
    // A missing text would show its key, which for most of these looks just like a text.
    bool read = false;
    QString error;
    // The table is parsed directly instead of asking for each text, because a lookup cannot tell a
    // missing "KB" from a present one.
    const QHash<QString, QString> table = DQLocalizedStrings::parseStringsFile(
        DQBundle::dataForResource(QStringLiteral("Localizable"), QStringLiteral("strings"), &read), &error);
    ASSERT_TRUE(read);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    for (const char *key :
         {"StringValue_Zero", "StringValue_Unavailable", "StringValue_KiloByte", "StringValue_MegaByte",
          "StringValue_GigaByte", "Zero\u00A0KB", "KB", "MB", "GB", "TB", "PB"})
        EXPECT_FALSE(table.value(QString::fromUtf8(key)).isEmpty()) << key;
}

} // namespace
