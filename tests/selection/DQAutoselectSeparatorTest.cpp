/*
 * Checks how DQAutoselectSeparator sorts the files of a group into always-select and never-select
 * lists. Entries go into the fixture's defaults store first, and a separator built on that store
 * then reads them, so the order of these two steps matters. Tests that supply their own entries
 * call skipFirstRun() before that; the first-run test leaves it out on purpose. Files in cloud
 * folders can land on the never-select list with no entry at all. The last test needs no store,
 * since it calls the static folder-matching function directly.
 */
#include "selection/DQAutoselectSeparator.h"

#include "engine/DQFile.h"
#include "platform/DQStandardFolders.h"
#include "selection/DQAutoselectTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class AutoselectSeparatorTest : public dqtest::AutoselectFixture
{
protected:
    static std::shared_ptr<DQFile> file(const QString &path) { return DQFile::create(path, QString(), 1); }

    // Compares shared pointers, not paths, so the separator must hand back the very objects it was
    // given.
    static bool holds(const DQAutoselectSeparator::Files &files, const std::shared_ptr<DQFile> &member)
    {
        return std::find(files.cbegin(), files.cend(), member) != files.cend();
    }
};

enum class Side { Always, Never, Neither };

// The deeper folder wins whichever list it is on: /Users/u/Downloads (18 characters) beats
// /Users/u (8). A tie goes to never-select, which is also why "/a/b/" against "/a/b" ends as
// Never: the trailing slash does not count as extra length. Cloud folders are a fallback that an
// always-select entry overrides.
TEST_F(AutoselectSeparatorTest, membersGoToTheListOfTheMostSpecificFolderThatHoldsThem)
{
    const struct
    {
        const char *what;
        QVariantList entries;
        QString member;
        Side side;
    } cases[] = {
        {"always-select inside never-select",
         {entry("/Users/u/Downloads", always), entry("/Users/u", never)},
         "/Users/u/Downloads/a.zip",
         Side::Always},
        {"never-select inside always-select",
         {entry("/Users/u", always), entry("/Users/u/Keep", never)},
         "/Users/u/Keep/a.zip",
         Side::Never},
        {"the same folder in both lists",
         {entry("/Users/u/Downloads", always), entry("/Users/u/Downloads", never)},
         "/Users/u/Downloads/a.zip",
         Side::Never},
        {"a trailing slash makes no folder more specific",
         {entry("/a/b/", always), entry("/a/b", never)},
         "/a/b/c",
         Side::Never},
        {"whole components only", {entry("/Users/u/Downloads", always)}, "/Users/u/Downloads old/a.zip", Side::Neither},
        {"no partial names", {entry("/Users/u/Down", always)}, "/Users/u/Downloads/a.zip", Side::Neither},
        {"the listed folder itself", {entry("/Users/u/Downloads", always)}, "/Users/u/Downloads", Side::Always},
        {"an empty entry holds nothing", {entry("", always), entry("", never)}, "/Users/u/a.zip", Side::Neither},
        {"the root holds everything", {entry("/", never)}, "/x/a.zip", Side::Never},
        {"a disabled entry has no effect", {entry("/a", always, false)}, "/a/f", Side::Neither},
        {"a linked path counts like the path",
         {entry("/mail", always, true, "/box/mail")},
         "/box/mail/f",
         Side::Always},
        {"a never-select linked path", {entry("/n", never, true, "/n2")}, "/n2/f", Side::Never},
        {"Dropbox on neither list", {}, "/home/u/Dropbox/f", Side::Never},
        {"Dropbox under an always-select entry", {entry("/home/u/Dropbox", always)}, "/home/u/Dropbox/f", Side::Always},
        {"a Google Drive folder", {}, "/home/u/Google Drive/f", Side::Never},
        {"a folder ending in Google", {}, "/home/u/My Google/f", Side::Never},
        {"Yandex.Disk, any case", {}, "/home/u/yandex.disk/f", Side::Never},
        {"a file named like a cloud", {}, "/home/u/Dropbox", Side::Neither},
        {"an ordinary folder", {}, "/home/u/Documents/f", Side::Neither},
    };
    // Once is enough for the loop, because all cases share one store. Without it the first-run
    // entries could join those of a case.
    skipFirstRun();
    for (const auto &c : cases) {
        // Replaces the whole list, so no entry of the previous case is left when the separator is
        // built.
        DQAutoselectLists(*m_defaults).setAutoselectList(c.entries);
        const std::shared_ptr<DQFile> member = file(c.member);
        const DQAutoselectSeparator separator({member}, *m_defaults);
        // Always is tested first, so a file on both lists would show up here as Always; the size
        // check below catches that.
        const Side side = holds(separator.alwaysSelect(), member)  ? Side::Always
                          : holds(separator.neverSelect(), member) ? Side::Never
                                                                   : Side::Neither;
        EXPECT_EQ(side, c.side) << c.what;
        EXPECT_LE(separator.alwaysSelect().size() + separator.neverSelect().size(), 1u) << c.what;
    }
}

// The cloud file comes first in the group but last in neverSelect(), after both files matched by
// an entry. The plain file appears in neither list.
TEST_F(AutoselectSeparatorTest, listedMembersKeepGroupOrderAndCloudMembersFollow)
{
    skipFirstRun();
    DQAutoselectLists(*m_defaults)
        .setAutoselectList({entry("/n", DQAutoselectCategoryNever), entry("/w", DQAutoselectCategoryAlways)});
    const auto cloud = file(QStringLiteral("/h/Dropbox/f"));
    const auto never1 = file(QStringLiteral("/n/1"));
    const auto always1 = file(QStringLiteral("/w/1"));
    const auto plain = file(QStringLiteral("/h/f"));
    const auto never2 = file(QStringLiteral("/n/2"));
    const DQAutoselectSeparator separator({cloud, never1, always1, plain, never2}, *m_defaults);
    EXPECT_EQ(separator.neverSelect(), (DQAutoselectSeparator::Files{never1, never2, cloud}));
    EXPECT_EQ(separator.alwaysSelect(), (DQAutoselectSeparator::Files{always1}));
    // Only folders from entries appear here: /h/Dropbox is not added, although its file is on the
    // never-select list.
    EXPECT_EQ(separator.blackList(), QStringList{"/n"});
    EXPECT_EQ(separator.whiteList(), QStringList{"/w"});
}

TEST_F(AutoselectSeparatorTest, theFirstSeparatorAppliesTheFirstRunEntries)
{
    // Taking the path through a list item gives the folder in the form an entry has, so the
    // member's path begins with the same text.
    const QString downloads = DQAutoselectListItem(DQStandardFolders::downloads(), 0).path();
    const auto member = file(downloads + QStringLiteral("/setup.zip"));
    // Both files are called setup.zip, so the folder alone decides which one is selected.
    const DQAutoselectSeparator separator({member, file(QStringLiteral("/elsewhere/setup.zip"))}, *m_defaults);
    EXPECT_EQ(separator.alwaysSelect(), (DQAutoselectSeparator::Files{member}));
    EXPECT_TRUE(separator.neverSelect().empty());
}

TEST_F(AutoselectSeparatorTest, theLongestHoldingFolderGivesTheLength)
{
    const QStringList folders{"/a", "", "/a/b/", "/a/bc", "/a/b/c/d"};
    // "/a" gives 2 and "/a/b/" gives 4 without its slash. "/a/bc" is no whole-component match and
    // "/a/b/c/d" lies deeper than the path, so 4 is the longest.
    EXPECT_EQ(DQAutoselectSeparator::getMaxRangeWithStingsArray(folders, "/a/b/c"), 4);
    EXPECT_EQ(DQAutoselectSeparator::getMaxRangeWithStingsArray(folders, "/a/x"), 2);
    // "/a" is merely the start of the name "ab", and the empty folder holds nothing. No match is
    // an empty optional, not a length of 0.
    EXPECT_FALSE(DQAutoselectSeparator::getMaxRangeWithStingsArray(folders, "/ab").has_value());
}

} // namespace
