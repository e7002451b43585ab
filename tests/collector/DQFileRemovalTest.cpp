/*
 * Checks how a file leaves its place: deleted, moved to the Trash, or deleted after all when the
 * Trash fails, and what then happens to its parent folder. The tests work on real files in
 * temporary trees and read the result back from the disk and from a private Trash. Whether a path
 * is local and whether it is shown in the results are questions DQFileRemoval asks through
 * callbacks, so a test can pose as a network volume without having one. Two tables of cases cover
 * the combinations, and single tests take links, odd names, system errors and locked files.
 */
#include "collector/DQFileRemoval.h"

#include "collector/DQRemovalTestSupport.h"
#include "platform/DQPath.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using dqremovaltest::PrivateTrash;

struct TrashCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char *name;
    bool toTrash;
    // The answer of the callback for whatever path it is asked about.
    bool local;
    bool trashWorks;
    bool removed; // the item is gone from its place
    bool inTrash; // and sits in the Trash
};

class FileRemovalTrashTest : public ::testing::TestWithParam<TrashCase>
{
};

TEST_P(FileRemovalTrashTest, RemovesTrashesOrKeepsByVolumeAndTrash)
{
    const TrashCase &row = GetParam();
    // The argument asks for a Trash that fails, hence the negation. It is set up before the
    // removal so that the move meets it.
    const PrivateTrash trash(!row.trashWorks);
    dqtest::TempTree tree;
    // Spaces and quotes in the name must come through the move unchanged, both in the Trash and in
    // the recorded original path.
    const QString path = tree.write(QStringLiteral("folder/a \"quoted\" file.txt"), "content");
    const DQFileRemoval removal([&row](const QString &) { return row.local; });

    std::optional<DQRemovalError> error;
    // The return value says whether the item is gone, not whether it reached the Trash: a deletion
    // made in place of a failed move also returns true.
    EXPECT_EQ(removal.removeItem(path, row.toTrash, &error), row.removed);
    // Holds for the kept file too: false without an error means the item was left alone on
    // purpose, so callers cannot take a missing error for success.
    EXPECT_FALSE(error.has_value()) << qPrintable(error ? error->description() : QString());
    EXPECT_EQ(QFile::exists(path), !row.removed);
    if (row.inTrash) {
        ASSERT_EQ(trash.trashedNames(), QStringList{QFileInfo(path).fileName()});
        EXPECT_EQ(trash.trashedFrom(QFileInfo(path).fileName()), path);
        EXPECT_EQ(dqremovaltest::contentOf(trash.filesFolder() + '/' + QFileInfo(path).fileName()), "content");
    } else {
        EXPECT_TRUE(trash.trashedNames().isEmpty());
    }
}

// The volume matters just when the move fails. With the Trash working, local and remote end alike;
// with it failing, local gives false and the file stays, while remote gives true with an empty
// Trash.
INSTANTIATE_TEST_SUITE_P(Cases, FileRemovalTrashTest,
                         ::testing::Values(TrashCase{"deleteLocal", false, true, true, true, false},
                                           TrashCase{"deleteRemote", false, false, true, true, false},
                                           TrashCase{"trashLocal", true, true, true, true, true},
                                           TrashCase{"trashRemote", true, false, true, true, true},
                                           // A local Trash that fails keeps the file, with no error.
                                           TrashCase{"trashFailsLocal", true, true, false, false, false},
                                           // A network volume without a Trash: deleted instead.
                                           TrashCase{"trashFailsRemote", true, false, false, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FileRemovalTest, FailedDeletionReportsTheSystemsError)
{
    dqtest::TempTree tree;
    std::optional<DQRemovalError> error;
    EXPECT_FALSE(DQFileRemoval::deleteItem(tree.filePath(QStringLiteral("missing")), &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, DQRemovalError::posixErrorDomain);
    // The code is the plain errno value, here for a path that was never created.
    EXPECT_EQ(error->code, ENOENT);
}

TEST(FileRemovalTest, DeletingNeverFollowsALink)
{
    dqtest::TempTree tree;
    const QString outsideFile = tree.write(QStringLiteral("outside/kept.txt"), "kept");
    const QString outsideFolder = tree.filePath(QStringLiteral("outside"));
    const QString link = tree.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(outsideFile, link));
    const QString folder = tree.mkdir(QStringLiteral("member"));
    tree.write(QStringLiteral("member/sub/inner.txt"), "inner");
    // This link sits two levels down in the folder to be deleted and points at a whole folder, so
    // a recursive walk that entered it would delete kept.txt.
    ASSERT_TRUE(QFile::link(outsideFolder, folder + QStringLiteral("/sub/to-outside")));

    std::optional<DQRemovalError> error;
    EXPECT_TRUE(DQFileRemoval::deleteItem(link, &error));
    // Asks about the link itself; exists() would follow it and answer for the target instead.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(DQFileRemoval::deleteItem(folder, &error));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(dqremovaltest::contentOf(outsideFile), "kept");
}

TEST(FileRemovalTest, DeletesNamesThatAreNotUtf8)
{
    dqtest::TempTree tree;
    // The byte e9 opens a three-byte sequence in UTF-8, but a dot follows, so the name is not
    // valid UTF-8. Files are made and checked with system calls here because they take the bytes
    // as they are.
    const QByteArray native = QFile::encodeName(tree.path()) + "/caf\xe9.txt";
    const int fd = ::open(native.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Carries the bytes in a QString in a form that deletion can turn back into the same name.
    const QString path = DQPath::fromNative(native);
    const PrivateTrash trash;
    // Qt cannot name it, so the Trash is refused rather than handed another name ...
    EXPECT_FALSE(DQFileRemoval([](const QString &) { return true; }).removeItem(path, true, nullptr));
    EXPECT_EQ(::access(native.constData(), F_OK), 0);
    // ... and deletion reaches it by its bytes.
    EXPECT_TRUE(DQFileRemoval::deleteItem(path, nullptr));
    EXPECT_NE(::access(native.constData(), F_OK), 0);
}

struct ParentCase
{
    const char *name;
    // Written after the copy itself, in the same folder.
    QStringList leftBeside; // what stays in the parent folder beside the removed file
    bool setting;
    // Feeds the second callback, which says yes for the .DS_Store path and for no other.
    bool shownStore; // the ".DS_Store" left is itself shown in the results
    bool parentGoes;
};

class EmptyParentTest : public ::testing::TestWithParam<ParentCase>
{
};

TEST_P(EmptyParentTest, RemovesOnlyAnEmptiedParent)
{
    const ParentCase &row = GetParam();
    dqtest::TempTree tree;
    const QString file = tree.write(QStringLiteral("grand/parent/copy.txt"), "copy");
    for (const QString &name : row.leftBeside)
        tree.write(QStringLiteral("grand/parent/") + name, "x");
    const QString store = tree.filePath(QStringLiteral("grand/parent/.DS_Store"));
    // Both callbacks refer to locals of this test, which are declared earlier and so outlive the
    // removal object.
    const DQFileRemoval removal([](const QString &) { return true; },
                                [&](const QString &path) { return row.shownStore && path == store; });

    std::optional<DQRemovalError> error;
    EXPECT_TRUE(removal.removePhysically(file, false, row.setting, &error));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(QFileInfo::exists(tree.filePath(QStringLiteral("grand/parent"))), !row.parentGoes);
    // One level only: the grandparent stays, empty or not.
    EXPECT_TRUE(QFileInfo::exists(tree.filePath(QStringLiteral("grand"))));
}

// A lone .DS_Store does not keep the folder alive, unless that file is itself shown in the
// results: onlyStore and storeIsAShownCopy differ in that flag and end differently. Beside another
// file it changes nothing, and with the setting off even an empty parent stays.
INSTANTIATE_TEST_SUITE_P(Cases, EmptyParentTest,
                         ::testing::Values(ParentCase{"empty", {}, true, false, true},
                                           ParentCase{"onlyStore", {".DS_Store"}, true, false, true},
                                           ParentCase{"storeAndMore", {".DS_Store", "other"}, true, false, false},
                                           ParentCase{"other", {"other"}, true, false, false},
                                           ParentCase{"settingOff", {}, false, false, false},
                                           ParentCase{"storeIsAShownCopy", {".DS_Store"}, true, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FileRemovalTest, EmptiedParentGoesToTheTrashToo)
{
    const PrivateTrash trash;
    dqtest::TempTree tree;
    const QString file = tree.write(QStringLiteral("parent/copy.txt"), "copy");
    tree.write(QStringLiteral("parent/.DS_Store"), "x");
    EXPECT_TRUE(DQFileRemoval([](const QString &) { return true; }).removePhysically(file, true, true, nullptr));
    EXPECT_FALSE(QFileInfo::exists(tree.filePath(QStringLiteral("parent"))));
    // Two separate entries: the file goes first, and the folder follows once it counts as empty,
    // so the copy is not inside the trashed folder.
    EXPECT_EQ(trash.trashedPaths(), (QStringList{tree.filePath("parent"), file}));
    // The .DS_Store moves along with its folder and is not deleted beforehand.
    EXPECT_TRUE(QFile::exists(trash.filesFolder() + QStringLiteral("/parent/.DS_Store")));
}

TEST(FileRemovalTest, UnlocksAnImmutableFileAndRemovesIt)
{
    dqtest::TempTree tree;
    const QString file = tree.write(QStringLiteral("locked.txt"), "locked");
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // Reads the flags, adds the immutable bit and writes them all back, so other flags of the file
    // survive. The comma lets the bit be set between the two calls, and a failed read skips the
    // write.
    const bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    ::close(fd);
    if (!locked)
        GTEST_SKIP() << "the immutable flag cannot be set here (needs the capability and a file system that has it)";
    ASSERT_TRUE(DQFileRemoval::isImmutable(file));
    std::optional<DQRemovalError> error;
    // The system refuses to unlink an immutable file, so success means the flag was cleared on the
    // way. No callbacks are needed, as neither the Trash nor the parent folder is involved.
    EXPECT_TRUE(DQFileRemoval().removePhysically(file, false, false, &error));
    EXPECT_FALSE(QFile::exists(file));
    // Should it have failed, the temporary folder must still be removable.
    DQFileRemoval::clearImmutableFlag(file);
}

} // namespace
