/*
 * Checks which cached HTML page is picked for the user's localizations, when the cached copy must
 * be refreshed, and what clearing removes. The page cases are table-driven: each lays its files
 * out in a new temporary tree, builds the cache object on it and compares one path. The other
 * tests call the static refresh rule directly, or clear a folder that holds nested, hidden and
 * linked entries.
 */
#include "major-upgrade/BRUpgradeViewCache.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct PageCase
{
    const char *name;
    QStringList pages;         // files laid out in the cache
    QStringList localizations; // the user's, most wanted first
    const char *expected;      // relative to the cache; "" for none
};

class BRUpgradeViewCachePageTest : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(BRUpgradeViewCachePageTest, FindsThePageOfTheBestLocalization)
{
    const PageCase &page = GetParam();
    dqtest::TempTree tree;
    for (const QString &file : page.pages)
        tree.write(QStringLiteral("cache/") + file, "<html></html>");
    const BRUpgradeViewCache cache(tree.filePath(QStringLiteral("cache")));
    // An empty expectation must stay an empty string. Joined onto the folder like the others, it
    // would become the path of the cache folder itself and the cases without a page could not
    // match.
    const QString expected =
        *page.expected ? tree.filePath(QStringLiteral("cache/") + QString::fromUtf8(page.expected)) : QString();
    EXPECT_EQ(cache.pagePath(page.localizations), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BRUpgradeViewCachePageTest,
    ::testing::Values(
        PageCase{"ownLocalization", {"de/standard.html", "en/standard.html"}, {"de", "fr"}, "de/standard.html"},
        // Only the first wish counts; then English.
        PageCase{"secondWishIgnored", {"fr/standard.html", "en/standard.html"}, {"de", "fr"}, "en/standard.html"},
        PageCase{"noWishes", {"en/standard.html"}, {}, "en/standard.html"},
        PageCase{"topLevelLastResort", {"standard.html"}, {"de"}, "standard.html"},
        // A folder of the language without the page: that folder is still the one looked in.
        PageCase{"folderWithoutPage", {"de/other.html", "en/standard.html"}, {"de"}, ""},
        PageCase{"stepsOutsideAreNoLocalization", {"en/standard.html"}, {".."}, "en/standard.html"},
        PageCase{"emptyCache", {}, {"en"}, ""}),
    [](const ::testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

// The flag decides first: with false there is no refresh, even when the previous address is empty.
// With true, an empty previous address counts as a different one, and just an equal address avoids
// the refresh.
TEST(BRUpgradeViewCacheTest, RefreshOnlyForTheWebPageWithAnotherAddress)
{
    EXPECT_TRUE(BRUpgradeViewCache::needsRefresh(true, QStringLiteral("https://a/1.zip"), QString()));
    EXPECT_TRUE(
        BRUpgradeViewCache::needsRefresh(true, QStringLiteral("https://a/2.zip"), QStringLiteral("https://a/1.zip")));
    EXPECT_FALSE(
        BRUpgradeViewCache::needsRefresh(true, QStringLiteral("https://a/1.zip"), QStringLiteral("https://a/1.zip")));
    EXPECT_FALSE(BRUpgradeViewCache::needsRefresh(false, QStringLiteral("https://a/2.zip"), QString()));
}

TEST(BRUpgradeViewCacheTest, FolderIsPrivateAndClearingKeepsItButNotWhatLinksPointTo)
{
    dqtest::TempTree tree;
    const QString outside = tree.write(QStringLiteral("outside/keep.txt"), "keep");
    const BRUpgradeViewCache cache(tree.filePath(QStringLiteral("data/UpgradeView")));
    const QString folder = cache.folder();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    tree.write(QStringLiteral("data/UpgradeView/en/standard.html"), "x");
    tree.write(QStringLiteral("data/UpgradeView/.hidden"), "x");
    // The link points to a directory, so a recursive delete that followed it would take
    // outside/keep.txt along. The link has to go, its target has to stay.
    ASSERT_TRUE(QFile::link(tree.filePath(QStringLiteral("outside")), folder + QStringLiteral("/link")));
    EXPECT_TRUE(cache.clear());
    // Without Hidden and System, a leftover .hidden file or a dangling link would not be listed
    // and the folder would wrongly count as empty.
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

} // namespace
