#include "platform/DQPath.h"

#include "platform/DQUserAccount.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

struct OneArgumentCase
{
    const char *helper;
    QString (*function)(const QString &);
    const char *path;
    const char *expected;
};

void PrintTo(const OneArgumentCase &c, std::ostream *os)
{
    *os << c.helper << "(\"" << c.path << "\")";
}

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

INSTANTIATE_TEST_SUITE_P(LastPathComponent, PathHelper,
                         ::testing::ValuesIn(casesOf("last", DQPath::lastPathComponent,
                                                     {{"/a/b", "b"},
                                                      {"/a/b/", "b"},
                                                      {"/a/b///", "b"},
                                                      {"/", "/"},
                                                      {"///", "/"},
                                                      {"name.txt", "name.txt"},
                                                      {"", ""}})));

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

template<size_t Count>
void expectResults(QString (*function)(const QString &, const QString &), const TwoArgumentCase (&cases)[Count])
{
    for (const TwoArgumentCase &c : cases)
        EXPECT_EQ(function(QString::fromUtf8(c.path), QString::fromUtf8(c.argument)).toStdString(), c.expected)
            << c.path << " + " << c.argument;
}

TEST(DQPath, appendingPathComponentJoinsWithOneSlash)
{
    const TwoArgumentCase cases[] = {
        {"/a", "b", "/a/b"},    {"/a/", "b", "/a/b"}, {"/a/", "/b", "/a/b"}, {"/", "b", "/b"},           {"", "b", "b"},
        {"a", "b/c/", "a/b/c"}, {"/a", "", "/a"},     {"/", "", "/"},        {"/a//", "b//c", "/a/b/c"},
    };
    expectResults(DQPath::appendingPathComponent, cases);
}

TEST(DQPath, appendingPathExtensionExtendsTheLastName)
{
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
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("/a/b")),
              (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("/a//b/")),
              (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("a/b")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(DQPath::pathComponents(QStringLiteral("/")), QStringList{QStringLiteral("/")});
    EXPECT_TRUE(DQPath::pathComponents(QString()).isEmpty());
}

TEST(DQPath, isSubpathHoldsOnlyOnComponentBoundaries)
{
    struct Case
    {
        const char *path;
        const char *parent;
        bool inside;
    };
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
    const QString root = DQUserAccount::homeDirectoryOfUser(QStringLiteral("root"));
    if (root.isEmpty())
        GTEST_SKIP() << "no root entry in the user database";
    EXPECT_EQ(DQPath::expandingTilde(QStringLiteral("~root/x")), root + QStringLiteral("/x"));
    EXPECT_EQ(DQPath::expandingTilde(QStringLiteral("~root")), root);
}

} // namespace
