#include "engine/DQRemovalRights.h"

#include "DQContentTestSupport.h"
#include "engine/DQFile.h"
#include "engine/DQFolderPath.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Each folder's answer is kept for the files of that folder only, asked in either order.
TEST(RemovalRightsTest, eachFolderAnswersForItsOwnFiles)
{
    dqtest::TempTree tree;
    const QString kept = tree.write("here/a", "a");
    const QString sibling = tree.write("here/b", "b");
    const QString nested = tree.write("here/inner/c", "c");
    // A folder that is gone grants nothing, whoever asks.
    const QString gone = tree.filePath("gone/d");
    struct Case
    {
        QString path;
        bool deletable;
    } const cases[] = {{kept, true}, {gone, false}, {sibling, true}, {nested, true}, {gone, false}};

    for (const bool reversed : {false, true}) {
        DQRemovalRights rights;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case &c = cases[reversed ? std::size(cases) - 1 - k : k];
            EXPECT_EQ(rights.isDeletable(c.path), c.deletable) << qPrintable(c.path);
            EXPECT_EQ(DQRemovalRights::pathIsDeletable(c.path), c.deletable) << qPrintable(c.path);
        }
    }
}

// A walked entry finds its folder's answer by the folder it was filed beside; whatever the entry's
// name or path, the answer is the one its path gets.
TEST(RemovalRightsTest, aWalkedEntryGetsTheAnswerOfItsPath)
{
    dqtest::TempTree tree;
    tree.write("here/a", "a");
    tree.write("here/b", "b");
    tree.write("gone/c", "c");
    dqtest::mkdirNative(tree, "Ordner \xE9t\xE9");
    dqtest::writeNative(tree, "Ordner \xE9t\xE9/caf\xE9", "d");
    const QString here = tree.filePath("here");
    const dqcontenttest::WalkedFolder walked = dqcontenttest::walkedFolder(here, {"a", "b"});
    const dqcontenttest::WalkedFolder gone = dqcontenttest::walkedFolder(tree.filePath("gone"), {"c"});
    ASSERT_TRUE(QDir(tree.filePath("gone")).removeRecursively());
    const QString undecodable = DQPath::fromNative(dqtest::nativePath(tree, "Ordner \xE9t\xE9"));
    const dqcontenttest::WalkedFolder native =
        dqcontenttest::walkedFolder(undecodable, {DQPath::fromNative("caf\xE9")});
    // Filed beside a folder that exists, but naming an entry of a folder that does not.
    const DQFolderPath hereFolder = *walked.files[0]->folderPath(); // shared with a and b
    const std::shared_ptr<DQFile> slashed = DQFile::createInFolder(hereFolder, QStringLiteral("gone/e"), 1, 1);
    // Walked here, renamed into the folder that is gone since.
    const std::shared_ptr<DQFile> renamed = DQFile::createInFolder(hereFolder, QStringLiteral("f"), 1, 1);
    renamed->setPath(tree.filePath("gone/f"));
    // At the top of the file system, filed beside the root.
    const std::shared_ptr<DQFile> top =
        DQFile::createInFolder(DQFolderPath(QStringLiteral("/")), QStringLiteral("dq-none"), 1, 1);
    // Kept by its whole path only.
    const std::shared_ptr<DQFile> whole = DQFile::create(tree.filePath("here/a"), QString(), 1);

    struct Case
    {
        const DQFile *entry;
        bool deletable;
    } const cases[] = {{walked.files[0].get(), true}, {slashed.get(), false},       {walked.files[1].get(), true},
                       {renamed.get(), false},        {gone.files[0].get(), false}, {native.files[0].get(), true},
                       {top.get(), ::geteuid() == 0}, {whole.get(), true}};
    for (const bool reversed : {false, true}) {
        DQRemovalRights rights;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case &c = cases[reversed ? std::size(cases) - 1 - k : k];
            const QString path = c.entry->path();
            EXPECT_EQ(rights.isDeletable(*c.entry), c.deletable) << qPrintable(path);
            EXPECT_EQ(rights.isDeletable(*c.entry), DQRemovalRights::pathIsDeletable(path)) << qPrintable(path);
            EXPECT_EQ(rights.isDeletable(path), c.deletable) << qPrintable(path);
        }
    }
}

} // namespace
