/*
 * Checks when two folders count as duplicates. Tests write trees to disk, turn them into nodes
 * with scannedFolder() or link nodes by hand, and ask isDuplicateOf(); childrenHaveEqualSize() is
 * also called directly, to tell a difference in sizes from one in content. Outcomes for subfolder
 * pairs are kept in the shared DQNodeCache under ordered pairs of paths, so the fixture empties it
 * around each test, and some tests empty it between cases. OpenCounter shows whether an answer
 * needed files to be read.
 */
#include "engine/DQFolderComparison.h"

#include "DQContentTestSupport.h"
#include "engine/DQFolder.h"
#include "engine/DQNodeCache.h"
#include "engine/DQNodeDelegate.h"
#include "engine/DQNodeType.h"
#include "engine/DQRegularFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace dqcontenttest;

// The scanned tree of a folder on disk, linked the way the walk links it: children in name order
// (or the reverse), each subfolder complete before it is linked.
std::shared_ptr<DQFolder> childFolder(const DQFolder &folder, size_t position)
{
    // Gives null when the child at that position is a file, so callers pass positions known from
    // the name order. In the sample tree that order is empty, one, sub, two, which puts sub at 2;
    // inside sub, deeper is at 0 and three at 1.
    return std::dynamic_pointer_cast<DQFolder>(folder.children().at(position));
}

// Writes the same files below both names.
void writeTwice(dqtest::TempTree &tree, const QString &first, const QString &second, const QString &relative,
                const QByteArray &content)
{
    tree.write(first + QLatin1Char('/') + relative, content);
    tree.write(second + QLatin1Char('/') + relative, content);
}

// A tree with files of several sizes, a nested folder and an empty one.
void writeSampleTrees(dqtest::TempTree &tree)
{
    writeTwice(tree, "a", "b", "one", patterned(1000, 1));
    writeTwice(tree, "a", "b", "two", patterned(600000, 2));
    writeTwice(tree, "a", "b", "sub/three", patterned(70, 3));
    writeTwice(tree, "a", "b", "sub/deeper/four", patterned(5000, 4));
    tree.mkdir("a/empty");
    tree.mkdir("b/empty");
}

class FolderComparisonTest : public ::testing::Test
{
protected:
    // The cache outlives a single test, so it is emptied on both sides: no outcome comes in from
    // earlier tests and none is left for later ones.
    void SetUp() override { DQNodeCache::sharedCache().resetCache(); }
    void TearDown() override { DQNodeCache::sharedCache().resetCache(); }

    dqtest::TempTree m_tree;
};

TEST_F(FolderComparisonTest, identicalTreesAreDuplicates)
{
    writeSampleTrees(m_tree);
    const auto a = scannedFolder(m_tree.filePath("a"));
    const auto b = scannedFolder(m_tree.filePath("b"));
    EXPECT_TRUE(DQFolderComparison::childrenHaveEqualSize(*a, *b));
    EXPECT_TRUE(a->isDuplicateOf(*b));
    EXPECT_TRUE(b->isDuplicateOf(*a));
}

TEST_F(FolderComparisonTest, aDifferenceInAnyChildMakesFoldersDifferent)
{
    struct Case
    {
        const char *what;
        const char *relative;
        qsizetype offset;
    } const cases[] = {
        {"one small file of many", "files/child37", 500},
        {"a large file between its samples", "large", 10300},
        {"a file deep in a subfolder", "sub/deeper/leaf", 0},
    };
    for (const Case &c : cases) {
        dqtest::TempTree tree;
        // The number is padded to two digits, so 5 becomes child05 and the name order is the
        // numeric order.
        for (int i = 0; i < 50; ++i)
            writeTwice(tree, "a", "b", QStringLiteral("files/child%1").arg(i, 2, 10, QLatin1Char('0')),
                       patterned(1000, i));
        writeTwice(tree, "a", "b", "large", patterned(600000, 99));
        writeTwice(tree, "a", "b", "sub/deeper/leaf", patterned(300, 100));
        QFile source(tree.filePath(QStringLiteral("a/") + QLatin1String(c.relative)));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // Overwrites b's copy with a's content changed at one offset. The length stays the same,
        // so the size check still passes and the difference can be found only by comparing
        // content.
        tree.write(QStringLiteral("b/") + QLatin1String(c.relative), withByteChanged(source.readAll(), c.offset));

        const auto a = scannedFolder(tree.filePath("a"));
        const auto b = scannedFolder(tree.filePath("b"));
        ASSERT_TRUE(DQFolderComparison::childrenHaveEqualSize(*a, *b)) << c.what;
        EXPECT_FALSE(a->isDuplicateOf(*b)) << c.what;
        DQNodeCache::sharedCache().resetCache();
    }
}

TEST_F(FolderComparisonTest, theSameFilesInAnotherOrderAreNotDuplicates)
{
    // All three files have 100 bytes, so sizes agree at every position in either order and the
    // answer depends on which contents are paired.
    for (int i = 0; i < 3; ++i)
        writeTwice(m_tree, "a", "b", QStringLiteral("file%1").arg(i), patterned(100, i));
    const auto a = scannedFolder(m_tree.filePath("a"));
    const auto reordered = scannedFolder(m_tree.filePath("b"), true);
    EXPECT_FALSE(a->isDuplicateOf(*reordered));
    // Compares the same two paths again without emptying the cache, so the earlier no for this
    // pair of top folders must not be reused.
    EXPECT_TRUE(a->isDuplicateOf(*scannedFolder(m_tree.filePath("b"))));
}

TEST_F(FolderComparisonTest, sizesThatDifferAtOnePositionAreFoundWithoutReadingContent)
{
    // Both folders total 300 bytes, 100 + 200 against 150 + 150, so the totals cannot tell them
    // apart; position 0 does, with 100 against 150.
    m_tree.write("a/x", patterned(100, 1));
    m_tree.write("a/y", patterned(200, 2));
    m_tree.write("b/x", patterned(150, 1));
    m_tree.write("b/y", patterned(150, 2));
    const auto a = scannedFolder(m_tree.filePath("a"));
    const auto b = scannedFolder(m_tree.filePath("b"));
    ASSERT_EQ(a->size(), b->size());

    // Created after both scans, so that it counts only what the comparison itself opens.
    const OpenCounter opens(m_tree.path());
    EXPECT_FALSE(DQFolderComparison::childrenHaveEqualSize(*a, *b));
    EXPECT_FALSE(a->isDuplicateOf(*b));
    EXPECT_EQ(opens.count(), 0);
}

TEST_F(FolderComparisonTest, aFolderIsNeverADuplicateOfItselfOrOfAFolderInsideIt)
{
    writeSampleTrees(m_tree);
    const auto a = scannedFolder(m_tree.filePath("a"));
    EXPECT_FALSE(a->isDuplicateOf(*a));

    // A folder holding only a subfolder of the same size.
    m_tree.write("outer/inner/file", patterned(10, 1));
    const auto outer = scannedFolder(m_tree.filePath("outer"));
    // Confirms that the sizes agree; otherwise the two answers below could be no for that reason
    // alone and say nothing about nesting.
    ASSERT_EQ(outer->size(), childFolder(*outer, 0)->size());
    EXPECT_FALSE(outer->isDuplicateOf(*childFolder(*outer, 0)));
    EXPECT_FALSE(childFolder(*outer, 0)->isDuplicateOf(*outer));
}

TEST_F(FolderComparisonTest, nestingIsJudgedOnComponentBoundaries)
{
    // Two folders seen with one file each, holding equal bytes; only their places differ.
    struct Case
    {
        const char *first;
        const char *second;
        bool duplicates;
    } const cases[] = {
        {"x/b", "x/b/c", false},
        {"x/b/c", "x/b", false},
        {"x/b", "x/bc/d", true},
        {"x/bc/d", "x/b", true},
    };
    for (const Case &c : cases) {
        dqtest::TempTree tree;
        // Links one file to the folder node by hand. In this way x/b is seen with file.bin alone,
        // even where x/b/c exists below it on disk, and both sides hold the same content.
        auto view = [&tree](const char *folderPath) {
            const QString folder = tree.filePath(QString::fromLatin1(folderPath));
            const QString path = tree.write(QString::fromLatin1(folderPath) + QStringLiteral("/file.bin"), "equal");
            auto node = DQFolder::create(folder, QString(), 0);
            node->addChildFile(scannedFile(path));
            return node;
        };
        const auto first = view(c.first);
        const auto second = view(c.second);
        EXPECT_EQ(first->isDuplicateOf(*second), c.duplicates) << c.first << " " << c.second;
    }
}

TEST_F(FolderComparisonTest, aFolderNotWalkedCompletelyIsNeverADuplicate)
{
    writeSampleTrees(m_tree);
    struct Case
    {
        const char *what;
        std::function<void(DQFolder &a, DQFolder &b)> mark;
    } const cases[] = {
        {"this side", [](DQFolder &a, DQFolder &) { a.setSubtreeIncomplete(true); }},
        {"the other side", [](DQFolder &, DQFolder &b) { b.setSubtreeIncomplete(true); }},
        // The tree builder marks ancestors too; the comparison must not rely on it.
        {"a nested folder only",
         [](DQFolder &a, DQFolder &) { childFolder(*childFolder(a, 2), 0)->setSubtreeIncomplete(true); }},
    };
    for (const Case &c : cases) {
        // Each case uses the same paths, so cached pairs from the case before would apply here
        // too. The nodes are scanned anew as well, so a mark does not carry over.
        DQNodeCache::sharedCache().resetCache();
        const auto a = scannedFolder(m_tree.filePath("a"));
        const auto b = scannedFolder(m_tree.filePath("b"));
        // The third case reaches its folder by position; this makes sure that the positions still
        // lead to deeper.
        ASSERT_EQ(childFolder(*childFolder(*a, 2), 0)->path(), m_tree.filePath("a/sub/deeper"));
        c.mark(*a, *b);
        EXPECT_FALSE(a->isDuplicateOf(*b)) << c.what;
    }
}

TEST_F(FolderComparisonTest, emptyFoldersAreDuplicatesOfEachOther)
{
    // With no children there is nothing that could differ, so the answer is yes, yet the rule that
    // a folder is no copy of itself still holds.
    const auto a = scannedFolder(m_tree.mkdir("a"));
    const auto b = scannedFolder(m_tree.mkdir("b"));
    EXPECT_TRUE(a->isDuplicateOf(*b));
    EXPECT_FALSE(a->isDuplicateOf(*a));
}

TEST_F(FolderComparisonTest, aFolderIsNeverADuplicateOfAFile)
{
    m_tree.write("folder/file", "12345");
    const auto folder = scannedFolder(m_tree.filePath("folder"));
    // The file has the same 5 bytes as the folder's only file, so size and content agree and just
    // the kind of node differs.
    const auto file = DQFile::create(m_tree.write("file", "12345"), QString(), 5);
    EXPECT_FALSE(folder->isDuplicateOf(*file));
    EXPECT_FALSE(file->isDuplicateOf(*folder));
}

TEST_F(FolderComparisonTest, applicationsAreComparedByEverythingTheyHold)
{
    const QByteArray plist = "<plist><dict><key>CFBundleShortVersionString</key><string>2.1</string></dict></plist>";
    writeApplication(m_tree, "One.app", plist, patterned(1000, 1));
    writeApplication(m_tree, "Copy.app", plist, patterned(1000, 1));
    writeApplication(m_tree, "Rebuilt.app", plist, withByteChanged(patterned(1000, 1), 500));
    // Offset 70 falls right after the closing string tag, so the version text 2.1 is untouched and
    // the applications must still differ.
    writeApplication(m_tree, "Other.app", withByteChanged(plist, 70), patterned(1000, 1));
    auto app = [this](const QString &relative) {
        auto folder = scannedFolder(m_tree.filePath(relative));
        // The type is set by hand so that the nodes are compared as applications.
        folder->setType(DQNodeTypeApplication);
        return folder;
    };
    const auto one = app("One.app");
    EXPECT_TRUE(one->isDuplicateOf(*app("Copy.app")));
    // The same information file says nothing about the program beside it.
    EXPECT_FALSE(one->isDuplicateOf(*app("Rebuilt.app")));
    EXPECT_FALSE(one->isDuplicateOf(*app("Other.app")));
}

TEST_F(FolderComparisonTest, aStoppedScanAnswersNoAndCachesNothing)
{
    writeSampleTrees(m_tree);
    const auto a = scannedFolder(m_tree.filePath("a"));
    const auto b = scannedFolder(m_tree.filePath("b"));

    StopSwitch stopped(1);
    a->setDelegate(&stopped);
    EXPECT_FALSE(a->isDuplicateOf(*b));

    // Stopped halfway, inside the subfolders.
    StopSwitch halfway(12);
    a->setDelegate(&halfway);
    EXPECT_FALSE(a->isDuplicateOf(*b));
    // A no caused by the stop is not a real difference. Stored in the cache, it would answer for
    // that subfolder pair later and spoil the yes expected below; pairs found equal before the
    // stop may stay.
    EXPECT_FALSE(DQNodeCache::sharedCache().duplicatedFoldersCache().values().contains(false));

    halfway.never();
    EXPECT_TRUE(a->isDuplicateOf(*b));
}

TEST_F(FolderComparisonTest, cachedPairsSharingOneFolderKeepTheirOwnOutcomes)
{
    writeTwice(m_tree, "p1/A", "p2/B", "file", patterned(400, 1));
    m_tree.write("p3/C/file", patterned(400, 2));
    const auto p1 = scannedFolder(m_tree.filePath("p1"));
    const auto p2 = scannedFolder(m_tree.filePath("p2"));
    const auto p3 = scannedFolder(m_tree.filePath("p3"));

    // Asks in both orders, so that neither outcome for B can overwrite or stand in for the other,
    // whichever is stored first.
    for (const bool sameFirst : {true, false}) {
        DQNodeCache::sharedCache().resetCache();
        if (sameFirst) {
            EXPECT_TRUE(p1->isDuplicateOf(*p2));
            EXPECT_FALSE(p3->isDuplicateOf(*p2));
        } else {
            EXPECT_FALSE(p3->isDuplicateOf(*p2));
            EXPECT_TRUE(p1->isDuplicateOf(*p2));
        }
        const auto cache = DQNodeCache::sharedCache().duplicatedFoldersCache();
        // Each default is the opposite of the expected value, so a missing entry fails the check
        // just as a wrong one does.
        EXPECT_EQ(cache.value({m_tree.filePath("p1/A"), m_tree.filePath("p2/B")}, false), true);
        EXPECT_EQ(cache.value({m_tree.filePath("p3/C"), m_tree.filePath("p2/B")}, true), false);
        // The key keeps the order of the question: asking p1 about p2 stores A before B, and the
        // reverse pair is not added.
        EXPECT_FALSE(cache.contains({m_tree.filePath("p2/B"), m_tree.filePath("p1/A")}));
    }
}

TEST_F(FolderComparisonTest, aSubfolderPairIsComparedOncePerScan)
{
    writeTwice(m_tree, "p1/A", "p2/B", "file", patterned(400, 1));
    const auto p1 = scannedFolder(m_tree.filePath("p1"));
    const auto p2 = scannedFolder(m_tree.filePath("p2"));
    ASSERT_TRUE(p1->isDuplicateOf(*p2));

    {
        const OpenCounter opens(m_tree.path());
        EXPECT_TRUE(p1->isDuplicateOf(*p2));
        // The subfolder pair's outcome comes from the cache, so no file is opened the second time.
        EXPECT_EQ(opens.count(), 0);
    }
    DQNodeCache::sharedCache().resetCache();
    const OpenCounter opens(m_tree.path());
    EXPECT_TRUE(p1->isDuplicateOf(*p2));
    // Files are read again once the cache is empty, which shows that the cache, and not something
    // kept in the nodes, gave the earlier answer.
    EXPECT_GT(opens.count(), 0);
}

TEST_F(FolderComparisonTest, childSignaturesAreReleasedAfterTheirComparison)
{
    writeSampleTrees(m_tree);
    const auto a = scannedFolder(m_tree.filePath("a"));
    const auto b = scannedFolder(m_tree.filePath("b"));
    ASSERT_TRUE(a->isDuplicateOf(*b));

    // A kept signature would be answered without touching the file again.
    const OpenCounter opens(m_tree.path());
    // Position 1 is the file one in a, and sub/three in b. One open for each makes the 2 expected
    // below.
    a->children().at(1)->signature();
    childFolder(*b, 2)->children().at(1)->signature();
    EXPECT_EQ(opens.count(), 2);
}

TEST_F(FolderComparisonTest, treesDeeperThanTheLimitAreNotDuplicates)
{
    // Folder chains ending in an empty folder: equal at every level, no file to read.
    auto chain = [](const QString &root, int depth) {
        std::vector<std::shared_ptr<DQFolder>> folders;
        QString path = root;
        for (int level = 0; level <= depth; ++level, path += QStringLiteral("/d"))
            folders.push_back(DQFolder::create(path, QString(), 0));
        // Links from the bottom up, so each folder already has its child when it is added to its
        // parent. The parents then hold the chain, and returning the top one is enough to keep it
        // alive.
        for (int level = depth; level > 0; --level)
            folders[level - 1]->addChildFile(folders[level]);
        return folders.front();
    };
    EXPECT_TRUE(chain("/nowhere/a", 100)->isDuplicateOf(*chain("/nowhere/b", 100)));
    // Other paths: within a scan a path names one folder, and the cache relies on it.
    EXPECT_FALSE(chain("/nowhere/c", DQFolderComparison::maxDepth + 10)
                     ->isDuplicateOf(*chain("/nowhere/d", DQFolderComparison::maxDepth + 10)));
}

} // namespace
