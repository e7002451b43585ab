/*
 * Checks how typed text becomes file extension tokens, and how window frames are read from and
 * written to text. The transformer tests send inputs both ways: to the shown token with its
 * leading point, and to the stored form without it. The token field test types into the real
 * editor and compares the field's tokens with the last signal it sent. The geometry test covers
 * refused text as well as round trips.
 */
#include "shell/preferences/DQExtensionValueTransformer.h"
#include "shell/preferences/DQExtensionsTokenField.h"
#include "shell/preferences/DQGeometryStrings.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TokenCase
{
    const char *typed;
    const char *token;
    const char *stored;
};

TEST(DQExtensionValueTransformerTest, cleansWhatIsTypedIntoALowerCaseExtensionWithALeadingPoint)
{
    // The inner point of "tar.gz" is dropped before the leading one is added, which gives ".targz"
    // and not ".tar.gz". A hyphen goes too, while the underscore, plus and dollar signs stay. Text
    // with nothing left after cleaning gives an empty token, not a lone point.
    const TokenCase cases[] = {
        {" .JPG ", ".jpg", "jpg"},
        {"tar.gz", ".targz", "targz"},
        {"my_ext", ".my_ext", "my_ext"},
        {"a-b", ".ab", "ab"},
        {"$!{}~^", ".$!{}~^", "$!{}~^"},
        {"c++", ".c++", "c++"},
        {"\tPDF\n", ".pdf", "pdf"},
        {"   ", "", ""},
        {".,;:", "", ""},
        {"", "", ""},
    };
    const DQExtensionValueTransformer transformer;
    for (const TokenCase &testCase : cases) {
        SCOPED_TRACE(testCase.typed);
        const QString typed = QString::fromUtf8(testCase.typed);
        EXPECT_EQ(transformer.transformedValue(typed).toString(), QString::fromUtf8(testCase.token));
        // The reverse direction gets the raw typed text, not the token, so it has to clean the
        // text itself.
        EXPECT_EQ(transformer.reverseTransformedValue(typed).toString(), QString::fromUtf8(testCase.stored));
    }
}

TEST(DQExtensionValueTransformerTest, mapsListsElementByElementAndPassesOtherValuesThrough)
{
    const DQExtensionValueTransformer transformer;
    // A QVariantList goes in here and a QStringList below, so both list types must be mapped.
    EXPECT_EQ(transformer.transformedValue(QVariantList{QStringLiteral("jpg"), QStringLiteral("PNG")}).toStringList(),
              (QStringList{QStringLiteral(".jpg"), QStringLiteral(".png")}));
    EXPECT_EQ(
        transformer.reverseTransformedValue(QStringList{QStringLiteral(".jpg"), QStringLiteral(".Png")}).toStringList(),
        (QStringList{QStringLiteral("jpg"), QStringLiteral("png")}));
    // A number is neither text nor a list and must come back unchanged in both directions.
    EXPECT_EQ(transformer.transformedValue(42), QVariant(42));
    EXPECT_EQ(transformer.reverseTransformedValue(42), QVariant(42));
}

TEST(DQExtensionsTokenFieldTest, commaAndReturnEndTokensAndEmptyOnesAreNotAdded)
{
    DQExtensionsTokenField field;
    field.resize(300, 24);
    QSignalSpy edited(&field, &DQExtensionsTokenField::tokensEdited);

    QTest::keyClicks(field.editor(), QStringLiteral(" .JPG ,"));
    EXPECT_EQ(field.tokens(), QStringList{QStringLiteral(".jpg")});
    // Nothing in this text survives cleaning, so neither the comma nor the Return after it may add
    // a token.
    QTest::keyClicks(field.editor(), QStringLiteral(" , ;"));
    QTest::keyClick(field.editor(), Qt::Key_Return);
    EXPECT_EQ(field.tokens(), QStringList{QStringLiteral(".jpg")});
    QTest::keyClicks(field.editor(), QStringLiteral("tar.gz"));
    QTest::keyClick(field.editor(), Qt::Key_Return);
    EXPECT_EQ(field.tokens(), (QStringList{QStringLiteral(".jpg"), QStringLiteral(".targz")}));
    // Reading the last element of an empty list is undefined, so the test stops here if no signal
    // came.
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_EQ(edited.last().at(0).toStringList(), field.tokens());

    // Backspace in the empty typing room takes the last token back.
    QTest::keyClick(field.editor(), Qt::Key_Backspace);
    EXPECT_EQ(field.tokens(), QStringList{QStringLiteral(".jpg")});
    EXPECT_EQ(edited.last().at(0).toStringList(), field.tokens());
}

struct RectCase
{
    const char *text;
    bool parses;
    QRect rect;
};

TEST(DQGeometryStringsTest, readsOnlyWellFormedFramesAndWritesWhatItReads)
{
    // Spacing is free and sizes are rounded: 555.4 by 353.6 becomes 555 by 354. A negative origin
    // is accepted, but a negative size, a missing number, a huge value or a NaN refuses the whole
    // frame.
    const RectCase cases[] = {
        {"{{10, 20}, {640, 480}}", true, QRect(10, 20, 640, 480)},
        {" {{-5,0},{555.4,353.6}} ", true, QRect(-5, 0, 555, 354)},
        {"{{0, 0}, {-1, 480}}", false, {}},
        {"{{0, 0}, {640}}", false, {}},
        {"{{1e9, 0}, {640, 480}}", false, {}},
        {"{{nan, 0}, {640, 480}}", false, {}},
        {"640x480", false, {}},
        {"", false, {}},
    };
    for (const RectCase &testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const std::optional<QRect> read = DQGeometryStrings::rectFromString(QString::fromUtf8(testCase.text));
        ASSERT_EQ(read.has_value(), testCase.parses);
        if (read) {
            EXPECT_EQ(*read, testCase.rect);
        }
    }
    const QRect frame(12, -3, 700, 500);
    // Comparing the optional with a plain frame also fails when nothing was read.
    EXPECT_EQ(DQGeometryStrings::rectFromString(DQGeometryStrings::stringFromRect(frame)), frame);
    EXPECT_EQ(DQGeometryStrings::pointFromString(DQGeometryStrings::stringFromPoint(QPointF(3.5, -7))),
              QPointF(3.5, -7));
    EXPECT_FALSE(DQGeometryStrings::pointFromString(QStringLiteral("{3.5}")).has_value());
}

} // namespace
