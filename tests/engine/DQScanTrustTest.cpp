// Whole scans of small trees built to trip a duplicate finder: every group found must be copies
// that removing all but one of loses nothing, and no copy a user must see may stay hidden.

#include "DQContentTestSupport.h"
#include "DQScanTestSupport.h"
#include "engine/DQFilesHierarchy.h"
#include "platform/DQPath.h"
#include "platform/DQLog.h"
#include "support/NativeNames.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using dqscantest::groupsOf;
using dqscantest::scanned;
using dqscantest::ScanRecorder;
using dqscantest::waitUntilDone;

using Groups = QList<QStringList>;

// Sorts the paths inside each group first and the groups after that, so that two results compare
// equal whatever order the scan found them in. It works on its own copy, so the caller's list
// keeps its order.
Groups sorted(Groups groups)
{
    for (QStringList &group : groups)
        group.sort();
    std::sort(groups.begin(), groups.end());
    return groups;
}

// The link's folder is made first because link() creates no folders, while the existing file must
// already be there. The function returns void because ASSERT_EQ needs that; a failure leaves only
// this helper, not the test that called it.
void hardLink(const dqtest::TempTree &tree, const QString &existing, const QString &link)
{
    QDir().mkpath(QFileInfo(tree.filePath(link)).absolutePath());
    ASSERT_EQ(::link(DQPath::toNative(tree.filePath(existing)).constData(),
                     DQPath::toNative(tree.filePath(link)).constData()),
              0);
}

// A name with one byte that is not UTF-8, as the scan shows it (the byte escaped, losslessly).
QString escaped(const char *prefix, unsigned char byte, const char *suffix = "")
{
    // Byte 0xE9, for example, becomes the single code unit 0xDCE9. A low surrogate standing alone
    // comes from no valid UTF-8 name, so an escaped name cannot be mistaken for a real one.
    return QString::fromUtf8(prefix) + QChar(char16_t(0xDC00 + byte)) + QString::fromUtf8(suffix);
}

class ScanTrustTest : public ::testing::Test
{
protected:
    void SetUp() override { DQLog::setSinkForTesting([](const QString &) {}); }
    void TearDown() override
    {
        // A test's observer captures that test's locals by reference, so it must be gone before
        // another test opens a file.
        DQRegularFile::setOpenObserverForTesting({});
        DQLog::setSinkForTesting(nullptr);
    }
};

// Each tree is scanned whole and must give exactly the groups named (paths below the tree).
TEST_F(ScanTrustTest, awkwardTreesGiveExactlyTheirCopies)
{
    const QByteArray copyright = "Copyright: the authors\n";
    const QByteArray changelog = "0.1: first release, with notes\n";
    // x/g and x/sub/f are copies; lnk leads to x.
    const auto linkedRoot = [](dqtest::TempTree &tree) {
        // Both copies lie inside x, so a second walk through lnk would add names such as lnk/g for
        // a file already listed as x/g.
        tree.write("x/g", "reached twice");
        tree.write("x/sub/f", "reached twice");
        dqcontenttest::makeSymlink(tree.filePath("x"), tree.filePath("lnk"));
    };
    // build fills a fresh tree, and roots and expected are paths below it, with "." for the tree
    // itself. The order inside expected is free, as both sides are sorted before they are
    // compared.
    struct Case
    {
        const char *name;
        std::function<void(dqtest::TempTree &)> build;
        QStringList roots;
        Groups expected;
    } const cases[] = {
        {"a file outside two duplicate folders is grouped with its copies inside them",
         [&](dqtest::TempTree &tree) {
             for (const char *folder : {"pkg-a", "pkg-b"}) {
                 tree.write(QString::fromLatin1(folder) + "/copyright", copyright);
                 tree.write(QString::fromLatin1(folder) + "/changelog", changelog);
             }
             tree.write("pkg/copyright", copyright);
             tree.write("pkg/readme", "read me first");
         },
         {"."},
         {{"pkg-a", "pkg-b"}, {"pkg-a/copyright", "pkg-b/copyright", "pkg/copyright"}}},
        {"copies of each other inside one duplicate folder are reported with their counterparts",
         [](dqtest::TempTree &tree) {
             // x and y are equal within one folder, so keeping only A would still leave two copies
             // of that content. That is why all four files are expected beside the folder group. z
             // has one copy in each folder and is covered by the group of A and B.
             for (const char *folder : {"A", "B"}) {
                 tree.write(QString::fromLatin1(folder) + "/x", "twice in each folder");
                 tree.write(QString::fromLatin1(folder) + "/y", "twice in each folder");
                 tree.write(QString::fromLatin1(folder) + "/z", "once");
             }
         },
         {"."},
         {{"A", "B"}, {"A/x", "A/y", "B/x", "B/y"}}},
        {"the contents of two different folder groups that share a file form one group",
         [](dqtest::TempTree &tree) {
             // own differs between the pairs, which gives two folder groups, while shared is the
             // same in all four. Its copies must come out as one group of four, not as one pair
             // for each folder group.
             for (const char *folder : {"A", "B"}) {
                 tree.write(QString::fromLatin1(folder) + "/shared", "in all four folders");
                 tree.write(QString::fromLatin1(folder) + "/own", "only in A and B");
             }
             for (const char *folder : {"C", "D"}) {
                 tree.write(QString::fromLatin1(folder) + "/shared", "in all four folders");
                 tree.write(QString::fromLatin1(folder) + "/own", "only in C and D, longer");
             }
         },
         {"."},
         {{"A", "B"}, {"A/shared", "B/shared", "C/shared", "D/shared"}, {"C", "D"}}},
        {"a folder group dropped for its protected members hides none of their files",
         [](dqtest::TempTree &tree) {
             // A and B inside R.git have equal contents, yet no folder group is expected for them.
             // Their files must then be listed one by one, since no folder group stands for them
             // any more. C/o keeps C from matching either folder.
             tree.write("R.git/A/x", "same bytes in three places");
             tree.write("R.git/B/x", "same bytes in three places");
             tree.write("C/x", "same bytes in three places");
             tree.write("C/o", "other");
         },
         {"."},
         {{"C/x", "R.git/A/x", "R.git/B/x"}}},
        {"folders of hard links are one folder on disk; the copy elsewhere is found",
         [](dqtest::TempTree &tree) {
             // s1/p and s2/p are two names of one file, so removing one of the folders would free
             // nothing, and s1 and s2 are not expected as a group. C/c is a second file with the
             // same bytes, which makes a real group, and both linked names appear in it.
             tree.write("s1/p", "linked content");
             hardLink(tree, "s1/p", "s2/p");
             tree.write("C/c", "linked content");
             tree.write("C/o", "other");
         },
         {"."},
         {{"C/c", "s1/p", "s2/p"}}},
        {"a root below a link to another root is walked once", linkedRoot, {"x", "lnk/sub"}, {{"x/g", "x/sub/f"}}},
        {"the same, with the inner root named first", linkedRoot, {"lnk/sub", "x"}, {{"x/g", "x/sub/f"}}},
        {"a root that is a link to another root is walked once", linkedRoot, {"x", "lnk"}, {{"x/g", "x/sub/f"}}},
        {"a root that is a link to a folder is walked under its own name",
         [](dqtest::TempTree &tree) {
             // Only the link is given as a root, so the paths found must begin with link/ and not
             // with real/, the folder it leads to.
             tree.write("real/a", "behind a link");
             tree.write("real/b", "behind a link");
             dqcontenttest::makeSymlink(tree.filePath("real"), tree.filePath("link"));
         },
         {"link"},
         {{"link/a", "link/b"}}},
        {"applications with the same information file and other programs are not copies",
         [](dqtest::TempTree &tree) {
             // A signature covers only the information file of an application, so these two have
             // equal signatures. The programs are both 4000 bytes long, so size cannot tell them
             // apart either; only their content shows that the applications differ.
             const QByteArray plist = "<plist><dict><key>CFBundleVersion</key><string>7</string></dict></plist>";
             dqcontenttest::writeApplication(tree, "One.app", plist, dqcontenttest::patterned(4000, 1));
             dqcontenttest::writeApplication(tree, "Two.app", plist, dqcontenttest::patterned(4000, 2));
         },
         {"."},
         {}},
        {"a folder named like the metadata file makes its folder unlike any other",
         [](dqtest::TempTree &tree) {
             // .DS_Store is a folder here, with a file that exists nowhere else. If it were
             // skipped by name, A and B would look equal and removing A would lose thesis. Only
             // the two x files may be grouped.
             tree.write("A/x", "the same file");
             tree.write("A/.DS_Store/thesis", "unseen work");
             tree.write("B/x", "the same file");
         },
         {"."},
         {{"A/x", "B/x"}}},
        {"the metadata file itself is nobody's content",
         [](dqtest::TempTree &tree) {
             // Only A has the metadata file, and it must not count when the folders are compared.
             // A and B are therefore equal, and the x files need no group beside theirs.
             tree.write("A/x", "the same file");
             tree.write("A/.DS_Store", "view settings");
             tree.write("B/x", "the same file");
         },
         {"."},
         {{"A", "B"}}},
        {"undecodable names are read by their own bytes",
         [](dqtest::TempTree &tree) {
             // a\x80 and a\xEF\xBF\xBD ("a" and U+FFFD) would be one name if the byte were lost.
             tree.mkdir("A");
             tree.mkdir("B");
             // If the name with byte 0x80 were turned into the U+FFFD spelling, opening it would
             // read the neighbour's "22" in both folders, and A and B would seem equal. Read by
             // their own bytes, the files hold "11" and "33", so only the U+FFFD pair is a group.
             dqtest::writeNative(tree, "A/a\x80", "11");
             dqtest::writeNative(tree, "A/a\xEF\xBF\xBD", "22");
             dqtest::writeNative(tree, "B/a\x80", "33");
             dqtest::writeNative(tree, "B/a\xEF\xBF\xBD", "22");
             // 0xE9 followed by a dot is not valid UTF-8. The pair with copy.txt is found only if
             // the file is opened by its native bytes, and its name must come back in the escaped
             // form.
             dqtest::writeNative(tree, "caf\xE9.txt", "a Latin-1 name");
             dqtest::writeNative(tree, "copy.txt", "a Latin-1 name");
         },
         {"."},
         {{QString::fromUtf8("A/a\xEF\xBF\xBD"), QString::fromUtf8("B/a\xEF\xBF\xBD")},
          {escaped("caf", 0xE9, ".txt"), "copy.txt"}}},
    };

    for (const Case &c : cases) {
        dqtest::TempTree tree;
        c.build(tree);
        QStringList roots;
        for (const QString &root : c.roots)
            roots.append(root == "." ? tree.path() : tree.filePath(root));
        const auto store = scanned(roots);
        // The store is dereferenced on the next line, so a failed scan has to end the test here.
        ASSERT_TRUE(store) << c.name;
        EXPECT_EQ(sorted(groupsOf(*store, tree.path())), sorted(c.expected)) << c.name;
    }
}

// A member changed after the walk read it is no longer the copy that was compared.
TEST_F(ScanTrustTest, aFileChangedDuringTheScanLeavesItsGroup)
{
    // Both changes leave the bytes and the size as they were. Comparing content would therefore
    // still call the files equal; only the file's identity or its times give the change away.
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> change;
    } const cases[] = {
        {"replaced by another file of the same bytes",
         [](const QString &path) {
             // The new file is written beside the old one and renamed over it, so the path then
             // names another file on disk. The .new name first appears after the walk and is gone
             // again before the scan reads on.
             QFile replacement(path + ".new");
             ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
             replacement.write("equal bytes, read after the walk");
             replacement.close();
             ASSERT_EQ(::rename(DQPath::toNative(path + ".new").constData(), DQPath::toNative(path).constData()), 0);
         }},
        {"written again in place",
         [](const QString &path) {
             // Truncating and writing keeps the same file on disk, so here only its times tell
             // that it was changed.
             QFile rewritten(path);
             ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
             rewritten.write("equal bytes, read after the walk");
         }},
    };
    for (const Case &c : cases) {
        dqtest::TempTree tree;
        const QString a = tree.write("a", "equal bytes, read after the walk");
        const QString b = tree.write("b", "equal bytes, read after the walk");
        // Written an hour ago, as far as its times go: file times move in ticks of a few
        // milliseconds, and the change below may come within the tick the file was written in.
        const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        // Only b is aged, since b is the file that changes. This has to follow the write above,
        // which would set the time to now again.
        ASSERT_EQ(::utimensat(AT_FDCWD, DQPath::toNative(b).constData(), anHourAgo, 0), 0);
        tree.write("c", "a file of its own");
        // The walk is over when the first content is opened: b changes before it is read.
        std::atomic<bool> changed{false};
        // The observer may be called for several files and from the scan's own threads. The atomic
        // exchange lets only the first open make the change; the later ones pass straight through.
        DQRegularFile::setOpenObserverForTesting([&](const QString &) {
            if (!changed.exchange(true))
                c.change(b);
        });
        const auto store = scanned({tree.path()});
        // The observer refers to changed, b and c, which end with this round of the loop, so it is
        // taken away as soon as the scan returns.
        DQRegularFile::setOpenObserverForTesting({});
        ASSERT_TRUE(store) << c.name;
        // Shows that the change was really made during the scan. Without b only a is left of the
        // pair, and one file makes no group, so the result must be empty.
        EXPECT_TRUE(changed.load()) << c.name;
        EXPECT_EQ(groupsOf(*store, tree.path()), Groups()) << c.name;
    }
}

// A folder mounted a second time inside the scanned tree is one folder: listed twice, keeping
// "any one" of the copies could keep only a name of a removed one.
TEST_F(ScanTrustTest, aFolderMountedTwiceIsWalkedOnce)
{
    dqtest::TempTree tree;
    tree.write("x/a/f", "reached twice");
    tree.write("x/c/f", "reached twice");
    // A bind mount needs an existing folder to cover, so both mount points are made first. Their
    // paths are kept as native bytes because mounting and unmounting both need them in that form.
    const QByteArray sibling = DQPath::toNative(tree.mkdir("x/b"));
    const QByteArray itself = DQPath::toNative(tree.mkdir("x/c/m"));
    const auto bind = [](const QString &from, const QByteArray &to) {
        return ::mount(DQPath::toNative(from).constData(), to.constData(), nullptr, MS_BIND, nullptr) == 0;
    };
    // The first mount decides whether the test can run at all. Nothing is mounted yet when it
    // fails, so skipping here leaves nothing to undo.
    if (!bind(tree.filePath("x/a"), sibling))
        GTEST_SKIP() << "bind mounts need the privilege to mount: " << std::strerror(errno);
    // x now appears inside itself as x/c/m, so a walk that followed it would list x/a/f once more
    // as x/c/m/a/f. The result is only stored here, because a fatal check at this point would
    // leave the first mount in place.
    const bool boundItself = bind(tree.filePath("x"), itself);
    // The order matters: scan, then unmount, and only then check. A failed ASSERT returns at once,
    // and the tree would then be cleaned up with its folders still mounted inside one another.
    const auto store = scanned({tree.filePath("x")});
    ::umount2(sibling.constData(), MNT_DETACH);
    if (boundItself)
        ::umount2(itself.constData(), MNT_DETACH);
    ASSERT_TRUE(boundItself);
    ASSERT_TRUE(store);
    EXPECT_EQ(groupsOf(*store, tree.path()), Groups({{"x/a/f", "x/c/f"}}));
}

TEST_F(ScanTrustTest, anEmptyRootIsAnError)
{
    dqtest::TempTree tree;
    tree.write("a", "two of them");
    tree.write("b", "two of them");
    {
        // The recorder is attached before the scan starts, so that no notification can be missed.
        const auto locator = DQDuplicatesLocator::create();
        const ScanRecorder recorder(locator);
        // Starting succeeds even though the only root is empty. The failure is reported later
        // through a notification: exactly one error, and no message that the scan finished.
        ASSERT_TRUE(locator->scanPaths({QString()}));
        ASSERT_TRUE(waitUntilDone(locator));
        EXPECT_EQ(recorder.count(DQFilesHierarchy::errorOccuredWhileScanningNotification()), 1);
        EXPECT_FALSE(recorder.saw(DQDuplicatesLocator::scanFinishedNotification()));
    }
    // Beside a real root, the empty one is only logged.
    const auto store = scanned({QString(), tree.path()});
    ASSERT_TRUE(store);
    EXPECT_EQ(groupsOf(*store, tree.path()), Groups({{"a", "b"}}));
}

} // namespace
