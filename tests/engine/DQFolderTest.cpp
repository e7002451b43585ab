/*
 * Checks how a folder and its children settle their shared state when they are linked, on nodes
 * built in memory from made-up paths and sizes. Linking through addChildFile sets the child's
 * parent, adds its sizes to the folder and hands down flags and the root folder. The tests
 * therefore set types and inheritable flags on a folder before they link anything to it. Setting
 * ignore or removeForbidden on a folder that already has children is the other path, and it has to
 * reach the whole subtree.
 */
#include "engine/DQFolder.h"

#include "engine/DQNodeType.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The type is in place before the folder is returned, so whatever is linked to it later already
// meets the final type. Both the root folder handed to children and the title depend on it.
std::shared_ptr<DQFolder> folderOfType(const QString &path, int type)
{
    const auto folder = DQFolder::create(path, QString(), 0);
    folder->setType(type);
    return folder;
}

TEST(DQFolderTest, aNewFolderIsAPlainFolderWithoutChildren)
{
    const auto folder = DQFolder::create(QStringLiteral("/data"), QString(), 0);
    EXPECT_EQ(folder->type(), DQNodeTypePlainFolder);
    EXPECT_FALSE(folder->rootFolder());
    // With no child to contradict it, the flag starts out true; linking the first child that is
    // not ignored turns it false.
    EXPECT_TRUE(folder->allChildrenIgnored());
    EXPECT_EQ(folder->childrenCount(), 0u);
    EXPECT_FALSE(folder->subtreeIncomplete());
    folder->setSubtreeIncomplete(true);
    EXPECT_TRUE(folder->subtreeIncomplete());
    EXPECT_TRUE(folder->allChildrenIgnored()); // packed flags leave each other alone
}

TEST(DQFolderTest, linkingAChildAppendsItAndAddsItsSizesWithANotice)
{
    const auto folder = DQFolder::create(QStringLiteral("/data"), QString(), 5, 4096);
    const auto a = DQFile::create(QStringLiteral("/data/a"), QString(), 10, 4096);
    const auto b = DQFolder::create(QStringLiteral("/data/b"), QString(), 20, 8192);
    QObject context;
    QStringList notices;
    // The callback reads the size during the notice itself, so each entry shows what an observer
    // would see at that moment: "?" marks the notice before the change, "!" the one after.
    folder->addObserver(QStringLiteral("size"), &context, [&](DQChangePhase phase, const QString &) {
        notices << QString::number(quint64(folder->size())) + (phase == DQChangePhase::WillChange ? "?" : "!");
    });

    folder->addChildFile(a);
    // A null child is skipped: it adds no entry to children and sends no notice.
    folder->addChildFile(nullptr);
    folder->addChildFile(b);

    EXPECT_EQ(folder->childrenCount(), 2u);
    ASSERT_EQ(folder->children().size(), 2u);
    EXPECT_EQ(folder->children()[0], a);
    EXPECT_EQ(folder->children()[1], b);
    EXPECT_EQ(a->parentFolder(), folder);
    EXPECT_EQ(b->parentFolder(), folder);
    EXPECT_EQ(folder->size(), 35u);
    // 4096 of the folder itself plus 4096 and 8192 from the children.
    EXPECT_EQ(folder->sizeOnDisk(), 16384u);
    // Each link sends its own pair, with the old size still readable in the first notice: 5 + 10 =
    // 15, then 15 + 20 = 35.
    EXPECT_EQ(notices, (QStringList{"5?", "15!", "15?", "35!"}));
}

// The first three flags are set before the link; the two expectations are read after it.
struct InheritCase
{
    const char *name;
    bool folderIgnore;
    bool childrenInvisible;
    bool childIgnore;
    bool expectAllChildrenIgnored;
    bool expectChildIgnore;
};

// The order shows in the child of an ignored folder: its own flag is false when it is linked, so
// allChildrenIgnored becomes false, and only then does the child inherit ignore and end up ignored
// itself.
TEST(DQFolderTest, allChildrenIgnoredLooksAtTheChildsOwnFlagBeforeItInheritsOne)
{
    const InheritCase cases[] = {
        {"visible child", false, false, false, false, false},
        {"ignored child", false, false, true, true, true},
        {"child of invisible contents", false, true, false, false, true},
        {"child of an ignored folder", true, false, false, false, true},
        {"ignored child of invisible contents", false, true, true, true, true},
    };
    for (const InheritCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = DQFolder::create(QStringLiteral("/data"), QString(), 0);
        folder->setIgnore(c.folderIgnore);
        folder->setChildrenInvisible(c.childrenInvisible);
        const auto child = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
        child->setIgnore(c.childIgnore);
        folder->addChildFile(child);
        EXPECT_EQ(folder->allChildrenIgnored(), c.expectAllChildrenIgnored);
        EXPECT_EQ(child->ignore(), c.expectChildIgnore);
    }
}

TEST(DQFolderTest, undeletableContentsMakeEveryLinkedDescendantRemoveForbidden)
{
    const auto folder = DQFolder::create(QStringLiteral("/lib"), QString(), 0);
    folder->setChildrenUndeletable(true);
    // A subfolder that already holds something when it is linked passes the flag on.
    const auto sub = DQFolder::create(QStringLiteral("/lib/sub"), QString(), 0);
    const auto inner = DQFile::create(QStringLiteral("/lib/sub/x"), QString(), 1);
    sub->addChildFile(inner);
    folder->addChildFile(sub);
    EXPECT_TRUE(sub->removeForbidden());
    EXPECT_TRUE(inner->removeForbidden());
    // The flag concerns the contents only, so the folder that carries it stays removable, and
    // ignore is not touched along the way.
    EXPECT_FALSE(folder->removeForbidden());
    EXPECT_FALSE(inner->ignore());
}

// A chain top > middle > inner > file, the types of the three folders given.
struct RootCase
{
    const char *name;
    int top;
    int middle;
    int inner;
    const char *expectedRoot; // path of the file's rootFolder, empty for none
};

// A plain folder or a package hands on the root it was given, while other types hand on
// themselves. With an application at /t and a document package at /t/m, the file below gets /t/m,
// not /t.
TEST(DQFolderTest, plainFoldersAndPackagesHandTheNearestTypedFolderDown)
{
    const RootCase cases[] = {
        {"plain all the way", DQNodeTypePlainFolder, DQNodeTypePlainFolder, DQNodeTypePlainFolder, ""},
        {"application above plain folders", DQNodeTypeApplication, DQNodeTypePlainFolder, DQNodeTypePlainFolder, "/t"},
        {"packages pass it on", DQNodeTypeITunesLibrary, DQNodeTypePackage, DQNodeTypePackage, "/t"},
        {"the nearest typed folder wins", DQNodeTypeApplication, DQNodeTypeDocumentPackage, DQNodeTypePlainFolder,
         "/t/m"},
        {"a typed folder right above", DQNodeTypePlainFolder, DQNodeTypePlainFolder, DQNodeTypeIPhotoLibrary, "/t/m/i"},
    };
    for (const RootCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto top = folderOfType(QStringLiteral("/t"), c.top);
        const auto middle = folderOfType(QStringLiteral("/t/m"), c.middle);
        const auto inner = folderOfType(QStringLiteral("/t/m/i"), c.inner);
        const auto file = DQFile::create(QStringLiteral("/t/m/i/f"), QString(), 1);
        // Links run from the top down, so each folder already has its own root when it takes its
        // child.
        top->addChildFile(middle);
        middle->addChildFile(inner);
        inner->addChildFile(file);
        const std::shared_ptr<DQNode> root = file->rootFolder();
        EXPECT_EQ(root ? root->path() : QString(), QString::fromLatin1(c.expectedRoot));
    }
}

// A folder with no root to hand down must not overwrite the child's with null.
TEST(DQFolderTest, aPlainFolderWithoutATypedFolderLeavesTheChildsOwnUntouched)
{
    const auto folder = DQFolder::create(QStringLiteral("/data"), QString(), 0);
    const auto typed = folderOfType(QStringLiteral("/x.app"), DQNodeTypeApplication);
    const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
    file->setRootFolder(typed);
    folder->addChildFile(file);
    EXPECT_EQ(file->rootFolder(), typed);
}

TEST(DQFolderTest, ignoreAndRemoveForbiddenReachEveryDescendant)
{
    const auto top = DQFolder::create(QStringLiteral("/t"), QString(), 0);
    const auto sub = DQFolder::create(QStringLiteral("/t/s"), QString(), 0);
    const auto subsub = DQFolder::create(QStringLiteral("/t/s/s"), QString(), 0);
    const auto f1 = DQFile::create(QStringLiteral("/t/a"), QString(), 1);
    const auto f2 = DQFile::create(QStringLiteral("/t/s/b"), QString(), 1);
    const auto f3 = DQFile::create(QStringLiteral("/t/s/s/c"), QString(), 1);
    top->addChildFile(f1);
    top->addChildFile(sub);
    sub->addChildFile(f2);
    sub->addChildFile(subsub);
    subsub->addChildFile(f3);
    const std::vector<std::shared_ptr<DQFile>> everything{top, sub, subsub, f1, f2, f3};

    // The second pass starts with both flags set on all the nodes, so it shows that clearing
    // descends just as setting does.
    for (bool on : {true, false}) {
        top->setIgnore(on);
        for (const auto &node : everything)
            EXPECT_EQ(node->ignore(), on) << node->path().toStdString();
        top->setRemoveForbidden(on);
        for (const auto &node : everything)
            EXPECT_EQ(node->removeForbidden(), on) << node->path().toStdString();
    }
}

// Only a plain folder keeps what follows the dot; the other types here lose it as an extension. A
// leading dot does not start an extension, so .hidden stays whole even as a package.
TEST(DQFolderTest, aPlainFolderKeepsItsWholeNameAsTitle)
{
    const std::tuple<const char *, int, const char *> cases[] = {
        {"/data/my.photos", DQNodeTypePlainFolder, "my.photos"},
        {"/Applications/Tool.app", DQNodeTypeApplication, "Tool"},
        {"/data/Report.rtfd", DQNodeTypeDocumentPackage, "Report"},
        {"/data/.hidden", DQNodeTypePackage, ".hidden"},
    };
    for (const auto &[path, type, title] : cases)
        EXPECT_EQ(folderOfType(QString::fromUtf8(path), type)->title(), QString::fromUtf8(title)) << path;
}

} // namespace
