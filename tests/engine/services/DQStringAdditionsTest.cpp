/*
 * Pins down the results of the string helpers: path containment, digit extraction, digests,
 * base64, URL escapes, trimming, substitution, HTML stripping and UUIDs. The tests pass literal
 * input to static functions and share no fixture, so they can run in any order. Decoders answer
 * with an optional, which lets the tests tell refused input from a valid empty result. The volume
 * test is the one that needs real files, and it reuses isSubpathOf to judge its answer.
 */
#include "engine/services/DQStringAdditions.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One row of the containment table. The texts are UTF-8 C strings so that they can go straight
// into the failure message.
struct SubpathCase
{
    const char *path;
    const char *parent;
    bool inside;
};

// A bare prefix comparison would accept "/a/bc" under "/a/b". What follows the parent must be a
// slash or the end of the path, and "/" needs care because it already ends in its own separator.
const SubpathCase subpathCases[] = {
    {"/a/b", "/a/b", true},
    {"/a/b/c", "/a/b", true},
    {"/a/b/c/d", "/a/b", true},
    {"/a/bc", "/a/b", false},     // a longer name is not a child
    {"/a/bc/a/b", "/a/b", false}, // the parent's text further on does not count
    {"/x/a/b", "/a/b", false},    // nor does it in the middle
    {"/a", "/a/b", false},        // a parent is not inside its child
    {"/A/b", "/a/b", false},      // case-sensitive
    {"/a/b/c", "/", true},        // the root holds every absolute path
    {"/", "/", true},
    {"/Applications/Mail.app", "/Applications", true},
    {"/Applications2", "/Applications", false},
};

} // namespace

TEST(DQStringAdditions, subpathsAreTestedOnComponentBoundaries)
{
    for (const SubpathCase &c : subpathCases) {
        EXPECT_EQ(DQStringAdditions::isSubpathOf(QString::fromUtf8(c.path), QString::fromUtf8(c.parent)), c.inside)
            << c.path << " of " << c.parent;
    }
}

TEST(DQStringAdditions, agglutinateIntegerJoinsEveryDigit)
{
    // Digits are joined across whatever separates them, so 2 and then 3 gives 2 * 10 + 3 = 23.
    // Text without digits gives 0, the same answer as a text that holds just "0".
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QStringLiteral("copy 2 (3)")), 23);
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QStringLiteral(" 1 2")), 12);
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QStringLiteral("no digits here")), 0);
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QString()), 0);
    // Arabic-Indic four and seven are decimal digits too.
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QStringLiteral("copy \u0664\u0667")), 47);
    // Mathematical bold digit one (outside the basic plane) followed by 5.
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QString::fromUcs4(U"\U0001D7CF5")), 15);
}

TEST(DQStringAdditions, agglutinateIntegerSaturatesOnLongDigitRuns)
{
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QString(40, QLatin1Char('9'))), maximum);
    // This is the largest qint64 exactly, and the next line is one more, which must clamp instead
    // of wrapping to a negative number. The last case joins to a value one below the maximum, so
    // clamping must not start too early.
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QStringLiteral("9223372036854775807")), maximum);
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QStringLiteral("9223372036854775808")), maximum);
    EXPECT_EQ(DQStringAdditions::agglutinateInteger(QStringLiteral("922337203685477580 6")), maximum - 1);
}

TEST(DQStringAdditions, md5HashMatchesKnownDigests)
{
    // A null string hashes as zero bytes and gives a full digest, not an empty result.
    EXPECT_EQ(DQStringAdditions::md5Hash(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(DQStringAdditions::md5Hash(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(DQStringAdditions::md5Hash(QStringLiteral("message digest")),
              QStringLiteral("f96b697d7cb7938d525a2f31aaf161d0"));
    // The digest is over UTF-8: "é" is the two bytes c3 a9.
    EXPECT_EQ(DQStringAdditions::md5Hash(QStringLiteral("\u00e9")),
              QString::fromLatin1(QCryptographicHash::hash("\xc3\xa9", QCryptographicHash::Md5).toHex()));
}

TEST(DQStringAdditions, base64RoundTripsAndRefusesNonBase64)
{
    // The literal macro takes its size from the array, so the leading zero byte is kept; building
    // from a plain char pointer would stop there. The bytes 00 01 fe encode to "AAH+" and ff 20 62
    // to "/yBi", which covers both "+" and "/" of the standard alphabet.
    const QByteArray data = QByteArrayLiteral("\x00\x01\xfe\xff binary and text");
    const QString encoded = DQStringAdditions::base64enc(data);
    EXPECT_EQ(encoded, QStringLiteral("AAH+/yBiaW5hcnkgYW5kIHRleHQ="));
    EXPECT_EQ(DQStringAdditions::base64dec(encoded), data);
    // A line break inside the encoded text is skipped, as wrapped base64 needs.
    EXPECT_EQ(DQStringAdditions::base64dec(QStringLiteral("AAH+/yBiaW5h\ncnkgYW5kIHRleHQ=")), data);
    // Empty text decodes to an empty array that is present, unlike the refused text below, which
    // yields no value.
    EXPECT_EQ(DQStringAdditions::base64dec(QString()), QByteArray());
    EXPECT_FALSE(DQStringAdditions::base64dec(QStringLiteral("not*base64!")).has_value());
}

TEST(DQStringAdditions, base64helperRunsTheTransformOrAnswersNothing)
{
    const DQStringAdditions::Transform reverse = [](const QByteArray &in) -> std::optional<QByteArray> {
        QByteArray out = in;
        std::reverse(out.begin(), out.end());
        return out;
    };
    const DQStringAdditions::Transform refuse = [](const QByteArray &) -> std::optional<QByteArray> {
        return std::nullopt;
    };
    // The helper hands back the transform's result as it is. A transform that refuses and a
    // Transform without a callable both end as no value, so callers need just one check.
    EXPECT_EQ(DQStringAdditions::base64helper("abc", reverse), QByteArray("cba"));
    EXPECT_FALSE(DQStringAdditions::base64helper("abc", refuse).has_value());
    EXPECT_FALSE(DQStringAdditions::base64helper("abc", DQStringAdditions::Transform()).has_value());
}

TEST(DQStringAdditions, urlEscapesCoverReservedCharactersAndRoundTrip)
{
    EXPECT_EQ(DQStringAdditions::stringByEncodingURLEscapes(QStringLiteral("Dupliqa")), QStringLiteral("Dupliqa"));
    // Separators such as "/" and "?" are escaped too, so the function suits a single component; a
    // whole URL put through it would lose its structure.
    EXPECT_EQ(DQStringAdditions::stringByEncodingURLEscapes(QStringLiteral("!*'();:@&=+$,/?%#[]")),
              QStringLiteral("%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"));
    // A blank becomes %20 and not "+", the four marks - . _ ~ stay, and a character outside ASCII
    // gets one escape for each UTF-8 byte.
    EXPECT_EQ(DQStringAdditions::stringByEncodingURLEscapes(QStringLiteral("a b-c._~\u00e9")),
              QStringLiteral("a%20b-c._~%C3%A9"));

    // The text holds a literal "+" and "%". The round trip works because the encoder writes them
    // as %2B and %25; a bare "+" would come back as a blank.
    const QString original = QStringLiteral("name=Dupliqa & co/100%+\u00e9\u20ac");
    EXPECT_EQ(DQStringAdditions::stringByDecodingURLEscapes(DQStringAdditions::stringByEncodingURLEscapes(original)),
              original);
}

TEST(DQStringAdditions, urlDecodingTurnsPlusIntoBlankAndRefusesBadEscapes)
{
    EXPECT_EQ(DQStringAdditions::stringByDecodingURLEscapes(QStringLiteral("a+b%2Bc")), QStringLiteral("a b+c"));
    // Hex digits are accepted in either case, and the two escapes are put together as UTF-8 before
    // they become one character.
    EXPECT_EQ(DQStringAdditions::stringByDecodingURLEscapes(QStringLiteral("%C3%A9t%c3%a9")),
              QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(DQStringAdditions::stringByDecodingURLEscapes(QString()), QString());
    // These fail in different ways: digits that are not hex, escapes cut short, a UTF-8 lead byte
    // without its second byte, and a byte that UTF-8 does not use.
    for (const char *bad : {"%zz", "100%", "%4", "%C3", "%FF"})
        EXPECT_FALSE(DQStringAdditions::stringByDecodingURLEscapes(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(DQStringAdditions, volumePathFindsTheMountPointOrNothing)
{
    dqtest::TempTree tree;
    const QString file = tree.write(QStringLiteral("x/file.txt"), "x");
    const QString volume = DQStringAdditions::volumePath(file);
    // The later check means nothing without a volume, so the test stops here if none was found.
    ASSERT_FALSE(volume.isEmpty());
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link, while a mount point is a real path.
    EXPECT_TRUE(DQStringAdditions::isSubpathOf(QDir(tree.path()).canonicalPath(), volume)) << volume.toStdString();
    EXPECT_EQ(DQStringAdditions::volumePath(QStringLiteral("/")), QStringLiteral("/"));
    // A path that does not exist gives a null string, not the volume of its nearest existing
    // parent.
    EXPECT_TRUE(DQStringAdditions::volumePath(tree.filePath(QStringLiteral("missing/nothing"))).isNull());
}

TEST(DQStringAdditions, emptinessCountsWhiteSpaceAsEmpty)
{
    EXPECT_TRUE(DQStringAdditions::stringIsEmpty(QString()));
    EXPECT_TRUE(DQStringAdditions::stringIsEmpty(QStringLiteral("")));
    EXPECT_TRUE(DQStringAdditions::stringIsEmpty(QStringLiteral(" \t\n ")));
    EXPECT_FALSE(DQStringAdditions::stringIsEmpty(QStringLiteral(" x ")));
    EXPECT_EQ(DQStringAdditions::trimWhiteSpace(QStringLiteral("\t spring2016 \n")), QStringLiteral("spring2016"));
    // Trimming works on the ends alone; the inner blank stays.
    EXPECT_EQ(DQStringAdditions::trimWhiteSpace(QStringLiteral("a b")), QStringLiteral("a b"));
}

TEST(DQStringAdditions, substituteReplacesOnlyTheReceiversCharacters)
{
    // The predicate takes a whole code point, not a UTF-16 unit, which is what lets the emoji case
    // below work.
    const auto slashOrColon = [](char32_t c) { return c == U'/' || c == U':'; };
    EXPECT_EQ(DQStringAdditions::stringWithSubstitute(QStringLiteral("a/b:c"), QStringLiteral("-"), slashOrColon),
              QStringLiteral("a-b-c"));
    // The substitute's own characters of the set stay as they are.
    EXPECT_EQ(DQStringAdditions::stringWithSubstitute(QStringLiteral("a/b"), QStringLiteral("//"), slashOrColon),
              QStringLiteral("a//b"));
    // The emoji takes two UTF-16 units. It must be offered to the predicate once and give a single
    // "_"; going unit by unit would miss it.
    EXPECT_EQ(DQStringAdditions::stringWithSubstitute(QString::fromUcs4(U"x\U0001F600y"), QStringLiteral("_"),
                                                      [](char32_t c) { return c == U'\U0001F600'; }),
              QStringLiteral("x_y"));

    EXPECT_EQ(DQStringAdditions::stringWithSubstitute(QStringLiteral("nothing to replace"), QStringLiteral("-"),
                                                      slashOrColon),
              QStringLiteral("nothing to replace"));
}

TEST(DQStringAdditions, ellipsizeKeepsTheFirstWords)
{
    // The cut adds no ellipsis mark, whatever the name suggests.
    EXPECT_EQ(DQStringAdditions::ellipsizeAfterNWords(QStringLiteral("one two three"), 2), QStringLiteral("one two"));
    EXPECT_EQ(DQStringAdditions::ellipsizeAfterNWords(QStringLiteral("one"), 2), QStringLiteral("one"));
    // Words are split at single blanks, so "a  b c" gives "a", "", "b" and "c". The first two
    // joined again make "a " with its trailing blank.
    EXPECT_EQ(DQStringAdditions::ellipsizeAfterNWords(QStringLiteral("a  b c"), 2), QStringLiteral("a "));
    EXPECT_EQ(DQStringAdditions::ellipsizeAfterNWords(QStringLiteral("one two"), 0), QString());
}

TEST(DQStringAdditions, stripHtmlLeavesABlankWhereEachTagCloses)
{
    EXPECT_EQ(DQStringAdditions::stripHTML(QStringLiteral("<b>x</b>y")), QStringLiteral(" x y"));
    EXPECT_EQ(DQStringAdditions::stripHTML(QStringLiteral("plain")), QStringLiteral("plain"));
    // Nested brackets are counted: the inner ">" leaves the depth at one, and the blank appears
    // when the outer one closes.
    EXPECT_EQ(DQStringAdditions::stripHTML(QStringLiteral("a<b <i>>c")), QStringLiteral("a c"));
    // A stray ">" drops text until a "<" balances it.
    EXPECT_EQ(DQStringAdditions::stripHTML(QStringLiteral("a>b<c")), QStringLiteral("ac"));
}

TEST(DQStringAdditions, uuidTextsAreFreshAndStandard)
{
    const QString first = DQStringAdditions::stringWithUUID();
    const QString second = DQStringAdditions::stringWithUUID();
    EXPECT_NE(first, second);
    // The fixed 4 is the version of a random UUID and [89AB] its variant. Letters must be upper
    // case.
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
}
