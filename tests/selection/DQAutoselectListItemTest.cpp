/*
 * Checks the two ways to make an autoselect entry. One made from a path follows symbolic links,
 * while one made from a stored map takes the path literally, so reading and writing the list
 * leaves it unchanged.
 */
#include "selection/DQAutoselectListItem.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(AutoselectListItemTest, aNewEntryResolvesLinksAsFarAsThePathExists)
{
    dqtest::TempTree tree;
    const QString real = tree.mkdir(QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(real, tree.filePath(QStringLiteral("link"))));
    // The temporary folder may itself lie behind a link, so the expected path is made canonical
    // too.
    const QString canonical = QFileInfo(real).canonicalFilePath();

    const DQAutoselectListItem existing =
        DQAutoselectListItem::autoselectItemWithPath(tree.filePath(QStringLiteral("link")), DQAutoselectCategoryNever);
    EXPECT_EQ(existing.path(), canonical);
    EXPECT_EQ(existing.category(), int(DQAutoselectCategoryNever));
    EXPECT_TRUE(existing.enabled());
    EXPECT_TRUE(existing.linkedPath().isNull());

    // A folder that was never made (a Mail Downloads folder on Linux) keeps its missing tail.
    const DQAutoselectListItem missing(tree.filePath(QStringLiteral("link/Mail Downloads/x")),
                                       DQAutoselectCategoryAlways);
    // Qt gives an empty canonical path for a missing file, so only the existing part, "link", is
    // resolved and the rest is appended.
    EXPECT_EQ(missing.path(), canonical + QStringLiteral("/Mail Downloads/x"));
}

TEST(AutoselectListItemTest, theStoredFormRoundTripsAndIsTakenAsItStands)
{
    dqtest::TempTree tree;
    const QString real = tree.mkdir(QStringLiteral("real"));
    const QString link = tree.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));

    // The path is a working link on purpose: resolving it would visibly change it.
    const QVariantMap stored{{"Path", link}, {"Category", 1}, {"Enabled", true}, {"LinkedPath", "/other"}};
    const DQAutoselectListItem item = DQAutoselectListItem::autoselectItemWithDictionary(stored);
    EXPECT_EQ(item.path(), link); // stored paths are not resolved again
    EXPECT_EQ(item.category(), 1);
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(item.linkedPath(), QStringLiteral("/other"));
    EXPECT_EQ(item.userDefaultValue(),
              (QVariantMap{{"Path", link}, {"Category", qint64(1)}, {"Enabled", true}, {"LinkedPath", "/other"}}));

    // Missing keys give a null path, category 0 and a disabled entry; an absent linked path is
    // left out again when written.
    const DQAutoselectListItem empty(QVariantMap{});
    EXPECT_TRUE(empty.path().isNull());
    EXPECT_EQ(empty.category(), 0);
    EXPECT_FALSE(empty.enabled());
    EXPECT_FALSE(empty.userDefaultValue().contains(QStringLiteral("LinkedPath")));
}

} // namespace
