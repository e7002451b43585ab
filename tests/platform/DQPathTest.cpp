/*
 * Tests path functions that work on text, and the conversion between native file name bytes and
 * that text. The first part runs tables of paths through functions with one or two arguments and
 * checks that the versions reading in place agree with those returning new strings. The second
 * part covers bytes that are not valid UTF-8: each becomes one escape unit in the text and must
 * come back as the same byte, also through file URLs. Tables pin the expected forms, and a sweep
 * over short and random byte strings looks for losses the tables would miss.
 */
#include "platform/DQPath.h"

#include "platform/DQUserAccount.h"

#include <QStringDecoder>

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row for a function from path to path. The helper name serves only to label the case in the
// output.
struct OneArgumentCase
{
    const char *helper;
    QString (*function)(const QString &);
    const char *path;
    const char *expected;
};

// googletest finds this overload through the argument's type and prints a case as a call, such as
// last("/a/b/"), instead of dumping the bytes of the struct.
void PrintTo(const OneArgumentCase &c, std::ostream *os)
{
    *os << c.helper << "(\"" << c.path << "\")";
}

// Joins one function with its pairs of path and expected result, so that each suite below is a
// plain table run by the same test body.
std::vector<OneArgumentCase> casesOf(const char *helper, QString (*function)(const QString &),
                                     std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    std::vector<OneArgumentCase> cases;
    for (const auto &[path, expected] : pairs)
        cases.push_back({helper, function, path, expected});
    return cases;
}

// Tilde expansion reads the real home, so every case runs with a known one.
class PathHelper : public ::testing::TestWithParam<OneArgumentCase>
{
protected:
    void SetUp() override { DQUserAccount::setRealHomeDirectoryForTesting(QStringLiteral("/home/tester")); }
    void TearDown() override { DQUserAccount::setRealHomeDirectoryForTesting(QString()); }
};

TEST_P(PathHelper, followsTheDesktopsPathRules)
{
    const OneArgumentCase &c = GetParam();
    EXPECT_EQ(c.function(QString::fromUtf8(c.path)).toStdString(), c.expected);
}

// Trailing slashes do not count, so "/a/b///" still ends in "b". A path of slashes alone has the
// root as its last component.
INSTANTIATE_TEST_SUITE_P(LastPathComponent, PathHelper,
                         ::testing::ValuesIn(casesOf("last", DQPath::lastPathComponent,
                                                     {{"/a/b", "b"},
                                                      {"/a/b/", "b"},
                                                      {"/a/b///", "b"},
                                                      {"/", "/"},
                                                      {"///", "/"},
                                                      {"name.txt", "name.txt"},
                                                      {"", ""}})));

// The slashes before the removed component go with it, so "/a//b" gives "/a". An absolute path
// stops at the root, while a single relative name leaves nothing.
INSTANTIATE_TEST_SUITE_P(DeletingLastPathComponent, PathHelper,
                         ::testing::ValuesIn(casesOf("deletingLast", DQPath::deletingLastPathComponent,
                                                     {{"/a/b", "/a"},
                                                      {"/a/b/", "/a"},
                                                      {"/a//b", "/a"},
                                                      {"/a", "/"},
                                                      {"//a", "/"},
                                                      {"/", "/"},
                                                      {"a/b", "a"},
                                                      {"a", ""},
                                                      {"", ""}})));

// Dots at the start of a name begin no extension: ".bashrc" and "..x" have none, while "..x.y" has
// "y". A dot at the end gives an empty extension, and a dot in a folder's name, as in "/a.b/c", is
// not considered.
INSTANTIATE_TEST_SUITE_P(PathExtension, PathHelper,
                         ::testing::ValuesIn(casesOf("extension", DQPath::pathExtension,
                                                     {{"/a/photo.jpg", "jpg"},
                                                      {"a.tar.gz", "gz"},
                                                      {".bashrc", ""},
                                                      {"/home/u/.bashrc", ""},
                                                      {".config.bak", "bak"},
                                                      {"..x", ""},
                                                      {"..x.y", "y"},
                                                      {"a..b", "b"},
                                                      {"a.", ""},
                                                      {"..", ""},
                                                      {"/a.b/c", ""},
                                                      {"/", ""},
                                                      {"", ""}})));

// Removes just the last extension, so "a.tar.gz" keeps ".tar". "a." has no extension and keeps its
// dot. A trailing slash is dropped even where there is no extension to remove: "/a/" gives "/a".
INSTANTIATE_TEST_SUITE_P(DeletingPathExtension, PathHelper,
                         ::testing::ValuesIn(casesOf("deletingExtension", DQPath::deletingPathExtension,
                                                     {{"/a/photo.jpg", "/a/photo"},
                                                      {"a.tar.gz", "a.tar"},
                                                      {"/a/b.app/", "/a/b"},
                                                      {".bashrc", ".bashrc"},
                                                      {"/a.b/c", "/a.b/c"},
                                                      {"/a/", "/a"},
                                                      {"a.", "a."},
                                                      {"/", "/"}})));

// Going above the root stays at the root, but a relative path has to keep the steps it cannot
// resolve: in "a/../../b" the first ".." cancels "a" and the second remains, giving "../b". A path
// that cancels out gives ".", while an empty one stays empty.
INSTANTIATE_TEST_SUITE_P(Standardized, PathHelper,
                         ::testing::ValuesIn(casesOf("standardized", DQPath::standardized,
                                                     {{"/a//b/", "/a/b"},
                                                      {"//a", "/a"},
                                                      {"/a/./b/../c", "/a/c"},
                                                      {"/..", "/"},
                                                      {"/a/../..", "/"},
                                                      {"a/../../b", "../b"},
                                                      {"./a/", "a"},
                                                      {"a/..", "."},
                                                      {"", ""},
                                                      {"/", "/"}})));

// Only a tilde at the very start is expanded. A name that is no known user leaves the path as it
// was.
INSTANTIATE_TEST_SUITE_P(ExpandingTilde, PathHelper,
                         ::testing::ValuesIn(casesOf("expandingTilde", DQPath::expandingTilde,
                                                     {{"~", "/home/tester"},
                                                      {"~/", "/home/tester"},
                                                      {"~/Music/a.mp3", "/home/tester/Music/a.mp3"},
                                                      {"/a/~/b", "/a/~/b"},
                                                      {"a~", "a~"},
                                                      {"~no-such-user-for-dupliqa/x", "~no-such-user-for-dupliqa/x"},
                                                      {"", ""}})));

struct TwoArgumentCase
{
    const char *path;
    const char *argument;
    const char *expected;
};

// Takes the table by reference so that its length is deduced and the loop runs over all rows.
template<size_t Count>
void expectResults(QString (*function)(const QString &, const QString &), const TwoArgumentCase (&cases)[Count])
{
    for (const TwoArgumentCase &c : cases)
        EXPECT_EQ(function(QString::fromUtf8(c.path), QString::fromUtf8(c.argument)).toStdString(), c.expected)
            << c.path << " + " << c.argument;
}

// The in-place reading of a name gives pathExtension's and deletingPathExtension's answers, and
// leaves a text with a slash to them.
TEST(DQPath, aNamesExtensionReadInPlaceIsThatOfThePathFunctions)
{
    // The names are read as Latin-1, one character per byte, so "\xe9" is a single letter here and
    // not broken UTF-8. The list gathers the dot positions that decide whether there is an
    // extension.
    const char *const names[] = {"photo.jpg",
                                 "PHOTO.JPG",
                                 "a.tar.gz",
                                 "noext",
                                 ".bashrc",
                                 ".config.bak",
                                 "..x",
                                 "..x.y",
                                 "a..b",
                                 "a.",
                                 "a..",
                                 ".",
                                 "..",
                                 "...",
                                 "x",
                                 "",
                                 "caf\xe9.mp3",
                                 "\xe9t\xe9",
                                 "a name longer than fifteen characters.jpeg",
                                 ". .x",
                                 "a.b c"};
    for (const char *name : names) {
        const QLatin1StringView view(name);
        const QString text(view);
        const std::optional<DQPath::NameExtension> parts = DQPath::nameExtension(view);
        // An empty name or one without an extension still gives a value with an empty extension;
        // no value at all is the answer for a text with a slash.
        ASSERT_TRUE(parts) << name;
        EXPECT_EQ(QString(parts->extension), DQPath::pathExtension(text)) << name;
        // The stem length counts the characters before the dot of the extension: 5 for both
        // "photo.jpg" and "a.tar.gz". Without an extension it is the whole name, so "a." gives 2.
        EXPECT_EQ(QString(view.first(parts->stemLength)), DQPath::deletingPathExtension(text)) << name;
    }
    for (const char *withSlash : {"a/b.c", "a.b/", "/"})
        EXPECT_FALSE(DQPath::nameExtension(QLatin1StringView(withSlash))) << withSlash;
}

TEST(DQPath, appendingPathComponentJoinsWithOneSlash)
{
    // The result has single slashes and none at the end, so "/a//" with "b//c" gives "/a/b/c". A
    // slash at the start of the second part does not restart the path, but after an empty first
    // part it makes the result absolute.
    const TwoArgumentCase cases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"},   {"/a/", "/b", "/a/b"},
        {"/", "b", "/b"},    {"", "b", "b"},         {"a", "b/c/", "a/b/c"},
        {"/a", "", "/a"},    {"/", "", "/"},         {"/a//", "b//c", "/a/b/c"},
        {"", "//b", "/b"},   {"/a///", "b", "/a/b"},
    };
    expectResults(DQPath::appendingPathComponent, cases);
}

TEST(DQPath, appendingPathExtensionExtendsTheLastName)
{
    // A trailing slash goes before the extension is added, so "/a/b/" gives "/a/b.txt". The path
    // comes back unchanged when there is no name to extend, as for the root and the empty path, or
    // when the extension is empty or contains a slash.
    const TwoArgumentCase cases[] = {
        {"/a/b", "txt", "/a/b.txt"},
        {"/a/b.old", "txt", "/a/b.old.txt"},
        {"/a/b/", "txt", "/a/b.txt"},
        {"b", "txt", "b.txt"},
        {"/", "txt", "/"},
        {"", "txt", ""},
        {"/a/b", "", "/a/b"},
        {"/a/b", "x/y", "/a/b"},
    };
    expectResults(DQPath::appendingPathExtension, cases);
}

TEST(DQPath, pathComponentsSplitOnSlashes)
{
    // The root is a component of its own, which keeps "/a/b" and "a/b" apart. Repeated and
    // trailing slashes add no empty components.
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("/a/b")),
              (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("/a//b/")),
              (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("a/b")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("/")), QStringList{QStringLiteral("/")});
    EXPECT_TRUE(DQPath::pathComponents(QString()).isEmpty());
}

TEST(DQPath, componentsReadInPlaceAgreeWithTheList)
{
    // Each path is also compared with each other one and with itself, 256 pairs in all. "/a/b",
    // "/a/bc" and "/ab/c" share leading characters but not components, which would expose a
    // comparison that ignores where a component ends.
    const QStringList paths = {
        QString(),
        QStringLiteral("/"),
        QStringLiteral("//"),
        QStringLiteral("/a"),
        QStringLiteral("/a/b"),
        QStringLiteral("/a/bc"),
        QStringLiteral("/ab/c"),
        QStringLiteral("/a//b/"),
        QStringLiteral("/a/b/c/d"),
        QStringLiteral("a/b"),
        QStringLiteral("a"),
        QStringLiteral("b/a"),
        QStringLiteral("/A/b"),
        QStringLiteral("/share one/a b/x"),
        DQPath::fromNative(QByteArray("/data/caf\xE9/A/x\x80")),
        DQPath::fromNative(QByteArray("/data/caf\xC3\xA9/A")),
    };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QStringList listed = DQPath::pathComponents(path);
        EXPECT_EQ(DQPath::pathComponentsCount(path), listed.size());
        for (qsizetype index = 0; index < listed.size(); ++index)
            EXPECT_EQ(DQPath::pathComponentAt(path, index).toString(), listed.at(index));
        // The index just past the last component must give a null view, which a caller can tell
        // from a real component.
        EXPECT_TRUE(DQPath::pathComponentAt(path, listed.size()).isNull());

        for (const QString &other : paths) {
            SCOPED_TRACE(other.toStdString());
            const QStringList theirs = DQPath::pathComponents(other);
            // The expected answer is worked out from the split lists. It stays -1 when one path is
            // the beginning of the other, as with "/a" and "/a/b", while "/a/b" and "/a/bc" first
            // differ at index 2, the root being index 0.
            qsizetype expected = -1;
            for (qsizetype index = 0; index < std::min(listed.size(), theirs.size()); ++index) {
                if (listed.at(index) != theirs.at(index)) {
                    expected = index;
                    break;
                }
            }
            EXPECT_EQ(DQPath::firstDifferingComponent(path, other), expected);
        }
    }
}

TEST(DQPath, isSubpathHoldsOnlyOnComponentBoundaries)
{
    struct Case
    {
        const char *path;
        const char *parent;
        bool inside;
    };
    // A path lies within itself, and trailing slashes on either side make no difference. "/a/bc"
    // begins with the characters of "/a/b" but is no child of it. The root holds every absolute
    // path and no relative one, and an empty parent holds nothing.
    const Case cases[] = {
        {"/a/b", "/a/b", true},
        {"/a/b/c", "/a/b", true},
        {"/a/b/c/d", "/a/b", true},
        {"/a/bc", "/a/b", false},
        {"/a", "/a/b", false},
        {"/x/a/b", "/a/b", false},
        {"/a/bc/a/b", "/a/b", false},
        {"/a/b/", "/a/b", true},
        {"/a/b", "/a/b/", true},
        {"/a/b/c/", "/a/b//", true},
        {"/anything/at/all", "/", true},
        {"/", "/", true},
        {"relative/path", "/", false},
        {"a/b", "a", true},
        {"/A/b", "/a", false},
        {"", "/", false},
        {"/a", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DQPath::isSubpath(QString::fromUtf8(c.path), QString::fromUtf8(c.parent)), c.inside)
            << c.path << " in " << c.parent;
}

TEST(DQPath, expandingTildeWithAUserNameUsesThatUsersHome)
{
    // The home of root differs between systems, so the expected path is built from the user
    // database instead of being written out.
    const QString root = DQUserAccount::homeDirectoryOfUser(QStringLiteral("root"));
    if (root.isEmpty())
        GTEST_SKIP() << "no root entry in the user database";
    EXPECT_EQ(DQPath::expandingTilde(QStringLiteral("~root/x")), root + QStringLiteral("/x"));
    EXPECT_EQ(DQPath::expandingTilde(QStringLiteral("~root")), root);
}

// --- native bytes ---

// Escaped bytes in the expected texts are written as \xDCnn code units; a literal is split where
// a following letter would otherwise join the hex escape.
struct NativeCase
{
    const char *kind;
    QByteArray bytes;
    // Kept as UTF-16 units because a lone escape unit is half of a surrogate pair and has no valid
    // UTF-8 form.
    std::u16string text;
};

std::string hexOf(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

// Shows each code unit as four hex digits, such as "dce9" for an escaped E9. Converting the text
// to UTF-8 for the message would replace lone surrogates and make different escapes look the same.
std::string unitsOf(const QString &text)
{
    std::string units;
    for (const QChar c : text)
        units += QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toStdString() + ' ';
    return units;
}

// A byte that belongs to no valid sequence becomes 0xDC00 plus its value, so E9 turns into U+DCE9.
// U+1F480 is stored as D83D DC80, whose second half looks like an escape; only the high surrogate
// before it tells them apart. Encoded surrogates have to be escaped byte by byte: if ED B2 80 were
// read as U+DC80, it would be written back as the single byte 80 and name another file.
const NativeCase nativeCases[] = {
    {"empty", QByteArray(), u""},
    {"ASCII", "/home/u/notes.txt", u"/home/u/notes.txt"},
    {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
    {"three-byte", "\xE2\x82\xAC 5", u"\u20AC 5"},
    {"four-byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"four-byte ending in an escape-range unit", "\xF0\x9F\x92\x80", u"\U0001F480"},
    {"lowest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", u"\u0080\u0800\U00010000"},
    {"highest of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\u07FF\uFFFF\U0010FFFF"},
    {"next to the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
    {"leading byte-order mark", "\xEF\xBB\xBFx", u"\uFEFFx"},
    {"Latin-1", "caf\xE9.txt", u"caf\xDCE9.txt"},
    {"stray continuation", "a\x80", u"a\xDC80"},
    {"continuation run", "\x80\xBF", u"\xDC80\xDCBF"},
    {"overlong two-byte", "\xC0\xAF\xC1\xBF", u"\xDCC0\xDCAF\xDCC1\xDCBF"},
    {"overlong three-byte", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", u"\xDCF0\xDC8F\xDCBF\xDCBF"},
    {"encoded high surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
    {"encoded escape", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
    {"lead bytes that lead nowhere", "\xF5\xFE\xFF", u"\xDCF5\xDCFE\xDCFF"},
    {"cut at the end", "ab\xE2\x82", u"ab\xDCE2\xDC82"},
    {"cut before ASCII",
     "\xF0\x9F\x98"
     "a",
     u"\xDCF0\xDC9F\xDC98"
     u"a"},
    {"cut before a lead byte", "\xE2\x82\xE2\x82\xAC", u"\xDCE2\xDC82\u20AC"},
    {"mixed", "\xC3\xA9\xE9/\xF0\x9F\x98\x80\x80", u"\u00E9\xDCE9/\U0001F600\xDC80"},
};

TEST(DQPathNative, decodesEveryInvalidByteAsItsOwnEscapeAndGivesTheBytesBack)
{
    for (const NativeCase &c : nativeCases) {
        // Not fromUtf16, which takes a leading U+FEFF for a byte-order mark and drops it.
        const QString expected(reinterpret_cast<const QChar *>(c.text.data()), qsizetype(c.text.size()));
        const QString decoded = DQPath::fromNative(c.bytes);
        EXPECT_EQ(unitsOf(decoded), unitsOf(expected)) << c.kind;
        // The overload taking a pointer and a length must give the same text as the one taking a
        // byte array.
        EXPECT_EQ(DQPath::fromNative(c.bytes.constData(), c.bytes.size()), decoded) << c.kind;
        EXPECT_EQ(hexOf(DQPath::toNative(decoded)), hexOf(c.bytes)) << c.kind;
        // Decoding the bytes written back must give the same text again, so a path can pass
        // between both forms repeatedly.
        EXPECT_EQ(DQPath::fromNative(DQPath::toNative(decoded)), decoded) << c.kind;
        // Qt's own decoder replaces invalid bytes, so such names do not survive its round trip and
        // skip this comparison. For names that do, both decoders have to agree.
        if (QString::fromUtf8(c.bytes).toUtf8() == c.bytes) {
            EXPECT_EQ(decoded, QString::fromUtf8(c.bytes)) << c.kind;
        }
    }
}

TEST(DQPathNative, displayFormShowsEachEscapedByteAsAReplacementCharacter)
{
    struct Case
    {
        QByteArray bytes;
        const char *shown; // UTF-8
    };
    // Each escaped byte gets a replacement character of its own, so the cut sequence E2 82 shows
    // two of them before the euro sign. Valid characters pass through unchanged.
    const Case cases[] = {
        {"/home/u/notes.txt", "/home/u/notes.txt"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"caf\xE9.txt", "caf\xEF\xBF\xBD.txt"},
        {"\xE2\x82\xE2\x82\xAC", "\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC"},
        // The low half of a real character is no escape, and a real U+FFFD stays as it is.
        {"\xF0\x9F\x92\x80\x80", "\xF0\x9F\x92\x80\xEF\xBF\xBD"},
        {"a\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DQPath::displayForm(DQPath::fromNative(c.bytes)).toStdString(), c.shown) << hexOf(c.bytes);
}

TEST(DQPathNative, everyShortByteStringAndManyRandomOnesComeBackWhole)
{
    // A leading byte-order mark is part of a name: the decoder must keep it too.
    const QStringDecoder::Flags strict = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    // Checks two things: the bytes come back whole, and valid UTF-8 reads as the standard decoder
    // reads it. It answers false on a failure so that the loops can stop at the first one instead
    // of flooding the output.
    const auto check = [&strict](const QByteArray &bytes) {
        const QString decoded = DQPath::fromNative(bytes);
        if (DQPath::toNative(decoded) != bytes) {
            ADD_FAILURE() << "lost: " << hexOf(bytes);
            return false;
        }
        // A new decoder for each string, so an error found in one does not carry over to the next.
        QStringDecoder utf8(QStringDecoder::Utf8, strict);
        const QString standard = utf8.decode(bytes);
        // For invalid input the standard decoder reports an error and its text is no reference, so
        // such strings are held to the round trip alone.
        if (!utf8.hasError() && decoded != standard) {
            ADD_FAILURE() << "valid UTF-8 read differently: " << hexOf(bytes);
            return false;
        }
        return true;
    };
    // Every string of one and two bytes (NUL left out: no name holds it).
    for (int first = 1; first < 256; ++first) {
        // A second value of 0 stands for no second byte, so this loop covers the strings of one
        // byte as well: 255 * 256 = 65280 strings altogether.
        for (int second = 0; second < 256; ++second) {
            QByteArray bytes(1, char(first));
            if (second != 0)
                bytes.append(char(second));
            if (!check(bytes))
                return;
        }
    }
    // Longer ones from a fixed seed, weighted towards the bytes that make or break sequences.
    std::mt19937 random(20240611);
    // Mostly bytes at the edges of the UTF-8 ranges: the ends of the continuation range, leads
    // that only form overlong sequences, leads that restrict their second byte, and bytes that are
    // never valid. Even random bytes would seldom combine into sequences that are almost valid.
    const uchar interesting[] = {'a',  '/',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBF, 0xC0,
                                 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 200000; ++round) {
        QByteArray bytes;
        const int length = 1 + int(random() % 9);
        for (int i = 0; i < length; ++i) {
            const unsigned pick = random();
            // The lowest bit chooses between the list and any byte, and the remaining bits choose
            // within it, so the two choices do not depend on each other. With 5 the bit is set and
            // 5 >> 1 = 2 takes the third listed byte, 0x80. The other branch yields 1 to 255 and
            // so no NUL.
            bytes.append(char(pick % 2 ? interesting[(pick >> 1) % std::size(interesting)] : 1 + (pick >> 1) % 255));
        }
        if (!check(bytes))
            return;
    }
}

TEST(DQPathNative, textsThatNoNameDecodesToStillEncode)
{
    // A lone high surrogate or an escape that is no byte (U+DC00..U+DC7F) only comes from a text made
    // by hand; it is written in its three-byte form, which reads back as three escaped bytes.
    EXPECT_EQ(hexOf(DQPath::toNative(QString(QChar(0xD800)))), "ed a0 80");
    // Bytes below 0x80 are valid on their own and are never escaped, so no decoded name holds this
    // unit. Written as the single byte 41 it would turn into the letter A.
    EXPECT_EQ(hexOf(DQPath::toNative(QString(QChar(0xDC41)))), "ed b1 81");
    // A high surrogate at the very end has no partner to look at, so the encoder must not read
    // past the text.
    EXPECT_EQ(hexOf(DQPath::toNative(QStringLiteral("a") + QChar(0xDBFF))), "61 ed af bf");
}

TEST(DQPathNative, fileURLsCarryTheBytesBothWays)
{
    struct Case
    {
        QByteArray bytes;
        const char *url;
    };
    // Characters with a meaning in a URL that would end or alter the path, such as "#", "?" and
    // "%", are escaped along with spaces and bytes outside ASCII. An escaped E9 is written as the
    // byte itself, %E9, and not as the UTF-8 form of its unit in the text.
    const Case cases[] = {
        {"/", "file:///"},
        {"/a/b c/#1?;x=y:@!$&'()*+,~[]", "file:///a/b%20c/%231%3F;x=y:@!$&'()*+,~[]"},
        {"/tmp/caf\xC3\xA9", "file:///tmp/caf%C3%A9"},
        {"/tmp/caf\xE9.txt", "file:///tmp/caf%E9.txt"},
        {"/tmp/a\x80%", "file:///tmp/a%80%25"},
    };
    for (const Case &c : cases) {
        const QString path = DQPath::fromNative(c.bytes);
        const QUrl url = DQPath::fileURL(path);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.url) << hexOf(c.bytes);
        // Compared by code units, so a failure shows which escape was lost on the way through the
        // URL.
        EXPECT_EQ(unitsOf(DQPath::fromFileURL(url)), unitsOf(path)) << c.url;
        // A URL parsed from text, as another program might pass it, must lead to the same path as
        // one built here.
        EXPECT_EQ(unitsOf(DQPath::fromFileURL(QUrl(QString::fromLatin1(c.url)))), unitsOf(path)) << c.url;
        if (QString::fromUtf8(c.bytes).toUtf8() == c.bytes) {
            // For paths that are valid UTF-8 the result has to equal Qt's own file URL, so that
            // both kinds can be compared and mixed.
            EXPECT_EQ(url, QUrl::fromLocalFile(path)) << c.url;
        }
    }
    // No path gives no URL, instead of one that points to the root.
    EXPECT_TRUE(DQPath::fileURL(QString()).isEmpty());

    // A host of "localhost" counts as this machine, and an encoded slash is decoded like any other
    // byte. Another host, another scheme or an empty URL names no local file and gives an empty
    // path, which callers have to expect.
    EXPECT_EQ(DQPath::fromFileURL(QUrl(QStringLiteral("file://localhost/x/y"))), QStringLiteral("/x/y"));
    EXPECT_EQ(DQPath::fromFileURL(QUrl(QStringLiteral("file:///x%2Fy"))), QStringLiteral("/x/y"));
    EXPECT_TRUE(DQPath::fromFileURL(QUrl(QStringLiteral("file://otherhost/x"))).isEmpty());
    EXPECT_TRUE(DQPath::fromFileURL(QUrl(QStringLiteral("https://example.com/x"))).isEmpty());
    EXPECT_TRUE(DQPath::fromFileURL(QUrl()).isEmpty());
}

} // namespace
