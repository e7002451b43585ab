/*
 * Walks small trees made on disk and checks what the walk leaves behind: nodes filed in buckets by
 * size, folder totals, ignore and incomplete marks, notifications and log lines. Tests mostly
 * build a TempTree, pass roots to walked(), which sets the thread count before rescan(), and look
 * nodes up with folderIn() and childNamed(). Two tests compare a threaded walk with a serial one.
 * The notification centre, log sink and ignore list are shared, so Recorder, LogCapture and
 * ExcludedFolder change them on construction, undo that on destruction, and must exist before the
 * walk starts.
 */
#include "engine/DQFilesHierarchy.h"

#include "DQContentTestSupport.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQIgnoreList.h"
#include "engine/DQNodeTypeGenerator.h"
#include "platform/DQLog.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQPath.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

using namespace dqcontenttest;

// Notifications of the walk, by name, as they arrive.
class Recorder
{
public:
    Recorder()
    {
        for (const QString &name : {DQFilesHierarchy::droppedFilesAreSystemNotification(),
                                    DQFilesHierarchy::droppedFilesAreIgnoredNotification(),
                                    DQFilesHierarchy::errorOccuredWhileScanningNotification()}) {
            // The callback holds a bare pointer to this object, so each id is kept for the
            // destructor: an observer left registered would write into a Recorder that is gone.
            m_ids.push_back(DQNotificationCenter::defaultCenter().addObserver(
                name, nullptr, nullptr, [this](const DQNotification &notification) {
                    // Takes the same lock as names(), so a notification arriving on a walking
                    // thread cannot change the list while a test copies it.
                    std::lock_guard lock(m_mutex);
                    m_names.append(notification.name);
                }));
        }
    }
    ~Recorder()
    {
        for (const auto id : m_ids)
            DQNotificationCenter::defaultCenter().removeObserver(id);
    }
    // Returns a copy in order of arrival with repeats kept, so comparing it with a one-element
    // list also proves that nothing was posted twice.
    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
    // Filled in the constructor and read in the destructor, so it needs no lock.
    std::vector<DQNotificationCenter::ObserverId> m_ids;
};

// Captures the log while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        DQLog::setSinkForTesting([this](const QString &line) {
            std::lock_guard lock(m_mutex);
            m_lines.append(line);
        });
    }
    // Clears the sink instead of putting an earlier one back, so captures cannot be nested: once
    // an inner one ends, the outer one receives no more lines.
    ~LogCapture() { DQLog::setSinkForTesting(nullptr); }
    // Counts lines equal to the whole text; a line that merely contains it does not count.
    int count(const QString &line) const
    {
        std::lock_guard lock(m_mutex);
        return int(m_lines.count(line));
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// Puts a folder on the user's exclusion list for the life of the object.
class ExcludedFolder
{
public:
    // The list is saved in the initializer, before the body adds the path, so the saved copy is
    // the list as it was without it.
    explicit ExcludedFolder(const QString &path) : m_saved(DQIgnoreList::sharedIgnoreList().excludePathsList())
    {
        DQIgnoreList::sharedIgnoreList().addToExcludePathsList(
            {{QStringLiteral("Value"), path}, {QStringLiteral("Enabled"), true}});
    }
    // Puts the whole list back instead of removing one entry, so several of these must end in the
    // reverse order of their making, as locals do. With two, the second restores a list that still
    // has the first one's path, and the first then restores the original.
    ~ExcludedFolder() { DQIgnoreList::sharedIgnoreList().setExcludePathsList(m_saved); }

private:
    QVariantList m_saved;
};

// With threads at 0 the walk runs in one thread. The hierarchy is returned even when the walk was
// refused or found nothing, so a caller that depends on the outcome has to check it.
std::unique_ptr<DQFilesHierarchy> walked(const QStringList &roots, unsigned threads = 0)
{
    QList<DQScanPath> paths;
    for (const QString &root : roots)
        paths.append(DQScanPath::scanPath(root));
    auto hierarchy = std::make_unique<DQFilesHierarchy>(paths);
    hierarchy->setWalkingThreads(threads);
    hierarchy->rescan();
    return hierarchy;
}

// Cuts the folder and the slash after it from each path, keeping the bucket's order: below
// "/tmp/t", "/tmp/t/sub" is cut at position 7 and becomes "sub". For the folder itself that
// position lies past the end, and mid() gives an empty string.
QStringList pathsIn(const DQFilesHierarchy::Bucket &bucket, const QString &below)
{
    QStringList paths;
    for (const std::shared_ptr<DQFile> &node : bucket)
        paths.append(node->path().mid(below.size() + 1));
    return paths;
}

// Searches the size buckets and not the tree, so it finds a folder only if the walk filed it. An
// empty folder, an unknown path and the path of a plain file all give null, which is why callers
// assert on the result first.
std::shared_ptr<DQFolder> folderIn(DQFilesHierarchy &hierarchy, const QString &path)
{
    for (const auto &[size, bucket] : hierarchy.filesGroupedBySize()) {
        for (const std::shared_ptr<DQFile> &node : bucket) {
            if (node->path() == path)
                return std::dynamic_pointer_cast<DQFolder>(node);
        }
    }
    return nullptr;
}

// Looks at direct children only. The slash put before the name makes the whole last component
// match, so "a" does not find "ba".
std::shared_ptr<DQFile> childNamed(const DQFolder &folder, const QString &name)
{
    for (const std::shared_ptr<DQFile> &child : folder.children()) {
        if (child->path().endsWith(QLatin1Char('/') + name))
            return child;
    }
    return nullptr;
}

TEST(FilesHierarchyTest, filesAndFoldersWithContentAreFiledBySizeInWalkOrder)
{
    dqtest::TempTree tree;
    // b.bin is written before a.bin so that the name order expected below cannot simply be the
    // order of creation. The files weigh 3, 3, 5, 0 and 3 bytes, which makes 14 for the root, and
    // 3 for sub, which therefore shares a bucket with three files.
    tree.write("root/b.bin", "123");
    tree.write("root/a.bin", "abc");
    tree.write("root/c.bin", "12345");
    tree.write("root/empty.bin", "");
    tree.write("root/sub/d.bin", "xyz");
    tree.mkdir("root/none");
    const QString root = tree.filePath("root");

    const auto hierarchy = walked({root});
    ASSERT_TRUE(hierarchy->canContinue());
    auto &buckets = hierarchy->filesGroupedBySize();
    // Files in name order, then the folders with content.
    EXPECT_EQ(pathsIn(buckets[3], root), QStringList({"a.bin", "b.bin", "sub/d.bin", "sub"}));
    EXPECT_EQ(pathsIn(buckets[5], root), QStringList({"c.bin"}));
    EXPECT_EQ(pathsIn(buckets[0], root), QStringList({"empty.bin"}));
    EXPECT_EQ(pathsIn(buckets[14], root), QStringList({QString()})); // the root itself

    const std::shared_ptr<DQFolder> top = folderIn(*hierarchy, root);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->size(), 14u);
    // The empty folder counts as a child although no bucket holds it, while d.bin belongs to sub
    // and is not counted here.
    EXPECT_EQ(top->childrenCount(), 6u);
    QStringList order;
    for (const std::shared_ptr<DQFile> &child : top->children())
        order.append(child->path().mid(root.size() + 1));
    EXPECT_EQ(order, QStringList({"a.bin", "b.bin", "c.bin", "empty.bin", "none", "sub"}));
    // An empty folder is in no bucket.
    EXPECT_FALSE(folderIn(*hierarchy, tree.filePath("root/none")));
    EXPECT_FALSE(top->subtreeIncomplete());
}

TEST(FilesHierarchyTest, aWalkSplitOverThreadsBuildsWhatOneThreadBuilds)
{
    dqtest::TempTree tree;
    // Deep and wide enough that subtrees get tasks of their own, with hard links and repeated sizes.
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            for (int c = 0; c < 3; ++c) {
                const QString folder = QStringLiteral("t/%1/%2/%3/deep").arg(a).arg(b).arg(c);
                // The sizes run from 100 to 104: a, b and c at 2 with f at 3 give 9 % 5 = 4, so
                // 104 bytes. Many files from different subtrees thus share a bucket, and results
                // joined in the wrong order would show.
                for (int f = 0; f < 4; ++f)
                    tree.write(folder + QStringLiteral("/f%1").arg(f), patterned(100 + (a + b + c + f) % 5, f));
                tree.write(QStringLiteral("t/%1/%2/top%3").arg(a).arg(b).arg(c), patterned(101, c));
            }
        }
    }
    ::link(QFile::encodeName(tree.filePath("t/0/0/top0")).constData(),
           QFile::encodeName(tree.filePath("t/2/2/2/deep/link")).constData());
    const QString root = tree.filePath("t");

    const auto serial = walked({root}, 0);
    const auto parallel = walked({root}, 4);
    auto &one = serial->filesGroupedBySize();
    auto &many = parallel->filesGroupedBySize();
    ASSERT_EQ(one.size(), many.size());
    for (auto &[size, bucket] : one) {
        const DQFilesHierarchy::Bucket &other = many[size];
        // Must stop the test on a mismatch: equal name lists also mean equal lengths, which keeps
        // other[i] in range in the loop below.
        ASSERT_EQ(pathsIn(bucket, root), pathsIn(other, root)) << size;
        for (size_t i = 0; i < bucket.size(); ++i) {
            EXPECT_EQ(bucket[i]->size(), other[i]->size()) << qPrintable(bucket[i]->path());
            // The hard-linked file has one name in the first subtree and one in the last.
            // Whichever thread gets there first, its blocks must be counted at the same name as in
            // the serial walk.
            EXPECT_EQ(bucket[i]->sizeOnDisk(), other[i]->sizeOnDisk()) << qPrintable(bucket[i]->path());
            EXPECT_EQ(bucket[i]->childrenCount(), other[i]->childrenCount()) << qPrintable(bucket[i]->path());
        }
    }
}

// The folders handed to tasks of their own take their descriptors along: every one is closed when
// the walk is over.
TEST(FilesHierarchyTest, aWalkSplitOverThreadsLeavesNoDescriptorOpen)
{
    dqtest::TempTree tree;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b)
            tree.write(QStringLiteral("t/%1/%2/deep/f").arg(a).arg(b), "x");
    }
    const auto before = dqtest::openDescriptorCount();
    // The hierarchy is still alive when descriptors are counted again, so one that it kept for
    // itself would show as well.
    const auto hierarchy = walked({tree.filePath("t")}, 4);
    // Guards against a walk that did nothing, for which the descriptor count would match anyway.
    EXPECT_FALSE(hierarchy->filesGroupedBySize().empty());
    EXPECT_EQ(dqtest::openDescriptorCount(), before);
}

// A folder handed to a task of its own is judged inside by the rules its parent's task worked out
// for it: excluded paths of files and folders, in any case, and hidden names come out as they do
// in one thread's walk.
TEST(FilesHierarchyTest, aWalkSplitOverThreadsKeepsTheExclusionRulesInsideHandedOnFolders)
{
    dqtest::TempTree tree;
    tree.write("t/Outer/keep.bin", "1");
    tree.write("t/Outer/Skip.bin", "22");
    tree.write("t/Outer/.hidden", "333");
    tree.write("t/Outer/Inner/keep.bin", "1");
    tree.write("t/Outer/Inner/Gone/inside.bin", "4444");
    // Names a file, and in lower case where the disk has Outer/Skip.bin, so the entry takes effect
    // only if case is disregarded.
    const ExcludedFolder excludedFile(tree.filePath("t/outer/skip.bin"));
    const ExcludedFolder excludedFolder(tree.filePath("t/Outer/Inner/Gone"));
    const QString root = tree.filePath("t");

    // Every node below the root with whether it is ignored, in walk order.
    const auto walkedNodes = [&root](DQFilesHierarchy &hierarchy) {
        QStringList nodes;
        // A std::function because the lambda has to call itself. It lists a node before its
        // children, so the root comes first, as an empty string, and ignored nodes stay in the
        // list with a suffix.
        std::function<void(const DQFile &)> add = [&](const DQFile &node) {
            nodes.append(node.path().mid(root.size()) + (node.ignore() ? QStringLiteral(" ignored") : QString()));
            for (const std::shared_ptr<DQFile> &child : node.children())
                add(*child);
        };
        const std::shared_ptr<DQFolder> top = folderIn(hierarchy, root);
        if (top)
            add(*top);
        return nodes;
    };
    const auto serial = walked({root}, 0);
    const auto parallel = walked({root}, 4);
    const QStringList nodes = walkedNodes(*parallel);
    // Equality alone would also hold if both walks made the same mistake or found nothing, so
    // known entries are looked for afterwards.
    EXPECT_EQ(nodes, walkedNodes(*serial));
    EXPECT_TRUE(nodes.contains(QStringLiteral("/Outer/Skip.bin ignored")))
        << nodes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(nodes.contains(QStringLiteral("/Outer/.hidden ignored")));
    EXPECT_TRUE(nodes.contains(QStringLiteral("/Outer/Inner/Gone ignored")));
    EXPECT_TRUE(nodes.contains(QStringLiteral("/Outer/Inner/keep.bin")));
}

TEST(FilesHierarchyTest, aFileWithTwoNamesWeighsItsBlocksOnce)
{
    dqtest::TempTree tree;
    const QString first = tree.write("root/a/first", patterned(10000));
    tree.mkdir("root/b");
    // A hard link gives one file on disk a second name, in another folder; both names lead to the
    // same blocks.
    ASSERT_EQ(
        ::link(QFile::encodeName(first).constData(), QFile::encodeName(tree.filePath("root/b/second")).constData()), 0);

    const auto hierarchy = walked({tree.filePath("root")});
    const std::shared_ptr<DQFolder> top = folderIn(*hierarchy, tree.filePath("root"));
    ASSERT_TRUE(top);
    const DQFilesHierarchy::Bucket &files = hierarchy->filesGroupedBySize()[10000];
    ASSERT_EQ(files.size(), 4u); // both names, then the folders a and b
    // The blocks are charged to the name the walk meets first, a/first, and the second name weighs
    // 0. The root therefore takes one file's space on disk, while its plain size counts both
    // names: 2 × 10000.
    EXPECT_GT(files[0]->sizeOnDisk(), 0u);
    EXPECT_EQ(files[1]->sizeOnDisk(), 0u);
    EXPECT_EQ(files[0]->fileIdentity(), files[1]->fileIdentity());
    EXPECT_EQ(top->sizeOnDisk(), files[0]->sizeOnDisk());
    EXPECT_EQ(top->size(), 20000u);
}

// What the walk does not see of a folder keeps it, and every folder above it, from being a copy.
TEST(FilesHierarchyTest, foldersWhoseWalkWasCutShortAreMarkedIncompleteUpToTheRoot)
{
    struct Case
    {
        const char *name;
        // Puts into the given folder the one thing that keeps the walk from seeing all of it.
        std::function<void(dqtest::TempTree &, const QString &folder)> add;
    } const cases[] = {
        {"fifo", [](dqtest::TempTree &tree, const QString &folder) { makeFifo(tree.filePath(folder + "/pipe")); }},
        {"symbolic link",
         [](dqtest::TempTree &tree, const QString &folder) {
             makeSymlink(tree.filePath("elsewhere"), tree.filePath(folder + "/link"));
         }},
        {"hidden file", [](dqtest::TempTree &tree, const QString &folder) { tree.write(folder + "/.secret", "s"); }},
        {"excluded extension",
         [](dqtest::TempTree &tree, const QString &folder) { tree.write(folder + "/cache.part/inside", "data"); }},
        {"depth limit",
         [](dqtest::TempTree &tree, const QString &folder) {
             QString deep = folder;
             // The cut folder is itself two levels below the root, so the last folder made here
             // lies deepestLevel + 2 levels down, past the limit.
             for (int level = 0; level < DQFilesHierarchy::deepestLevel; ++level)
                 deep += QStringLiteral("/l");
             tree.write(deep + "/beyond", "x");
         }},
    };
    for (const Case &c : cases) {
        dqtest::TempTree tree;
        // The plain files give each folder some content; without it a folder would be in no bucket
        // and folderIn() could not find it.
        tree.write("root/plain/file", "same");
        tree.write("root/outer/cut/file", "same");
        c.add(tree, "root/outer/cut");
        const QString root = tree.filePath("root");

        const auto hierarchy = walked({root}, 2);
        const std::shared_ptr<DQFolder> top = folderIn(*hierarchy, root);
        const std::shared_ptr<DQFolder> plain = folderIn(*hierarchy, tree.filePath("root/plain"));
        const std::shared_ptr<DQFolder> outer = folderIn(*hierarchy, tree.filePath("root/outer"));
        const std::shared_ptr<DQFolder> cut = folderIn(*hierarchy, tree.filePath("root/outer/cut"));
        ASSERT_TRUE(top && plain && outer && cut) << c.name;
        EXPECT_TRUE(cut->subtreeIncomplete()) << c.name;
        EXPECT_TRUE(outer->subtreeIncomplete()) << c.name;
        EXPECT_TRUE(top->subtreeIncomplete()) << c.name;
        // The control: the mark climbs from cut to outer and the root, but must not spread to a
        // complete folder beside them.
        EXPECT_FALSE(plain->subtreeIncomplete()) << c.name;
    }
}

TEST(FilesHierarchyTest, specialAndExcludedEntriesAreIgnoredNodesButDSStoreIsLeftOut)
{
    dqtest::TempTree tree;
    tree.write("root/kept", "kept");
    tree.write("root/.hidden", "hide");
    tree.write("root/.DS_Store", "view");
    makeFifo(tree.filePath("root/pipe"));
    const QString root = tree.filePath("root");

    const auto hierarchy = walked({root});
    const std::shared_ptr<DQFolder> top = folderIn(*hierarchy, root);
    ASSERT_TRUE(top);
    // An ignored entry still has a node and counts as a child, whereas .DS_Store gets no node at
    // all.
    EXPECT_EQ(top->childrenCount(), 3u); // .hidden, kept, pipe
    EXPECT_FALSE(childNamed(*top, ".DS_Store"));
    const std::shared_ptr<DQFile> hidden = childNamed(*top, ".hidden");
    const std::shared_ptr<DQFile> pipe = childNamed(*top, "pipe");
    ASSERT_TRUE(hidden && pipe);
    EXPECT_TRUE(hidden->ignore());
    EXPECT_TRUE(pipe->ignore());
    // Four bytes of kept and four of .hidden. A total of 12 would mean that .DS_Store had been
    // counted too.
    EXPECT_EQ(top->size(), 8u); // the hidden file still counts in its folder's size
    // Only the one plain file is a candidate of its size.
    EXPECT_EQ(pathsIn(hierarchy->filesGroupedBySize()[4], root), QStringList({"kept"}));
}

// However a name is read off the folder (plain ASCII up to the longest a name can be, other
// UTF-8, bytes that are not UTF-8), each file is named and judged by the text DQPath::fromNative
// makes of its bytes.
TEST(FilesHierarchyTest, walkedFilesAreNamedByTheTextOfTheirBytes)
{
    dqtest::TempTree tree;
    tree.mkdir("root");
    const QByteArray names[] = {"a",        "Upper.JPG", QByteArray(255, 'n'), "caf\xC3\xA9.txt", "a\x80",
                                "\xFF\xFE", ".hidden"};
    // The names are written as raw bytes, since two of them are not valid UTF-8 and have to reach
    // the disk unchanged.
    for (const QByteArray &name : names)
        dqtest::writeNative(tree, "root/" + name, "x");
    const QString root = tree.filePath("root");

    const auto hierarchy = walked({root});
    const std::shared_ptr<DQFolder> top = folderIn(*hierarchy, root);
    ASSERT_TRUE(top);
    // Equal counts show that no name was dropped; the loop below then finds each one by its text.
    ASSERT_EQ(top->childrenCount(), std::size(names));
    for (const QByteArray &name : names) {
        const QString text = DQPath::fromNative(name);
        const std::shared_ptr<DQFile> child = childNamed(*top, text);
        ASSERT_TRUE(child) << name.toHex().toStdString();
        EXPECT_EQ(child->fileName(), text);
        EXPECT_EQ(child->path(), root + QLatin1Char('/') + text);
        // Of the names above only .hidden starts with a dot, so it is the one node expected to be
        // ignored.
        EXPECT_EQ(child->ignore(), name.startsWith('.')) << name.toHex().toStdString();
    }
}

// The walk types each folder from the status it took of it: the type must be the one a lookup of the
// folder's path gives, also for a root reached through a link, which is described as the link.
TEST(FilesHierarchyTest, walkedFoldersAreTypedAsTheirPathsAre)
{
    dqtest::TempTree tree;
    const char *const inside[] = {"Mail.app/Contents/Info.plist", "iPhoto Library/AlbumData.xml",
                                  "Photo Booth Library/Pictures/a.jpg", "Letter.rtfd/TXT.rtf", "Holiday/a.txt"};
    for (const char *file : inside)
        tree.write(QStringLiteral("real/") + QString::fromLatin1(file), "x");
    const QString root = tree.filePath("Link.app");
    // The root is a link to the folder real. The node is then looked up by the link's path, so the
    // walk must keep that path and not the target's.
    ASSERT_TRUE(QFile::link(tree.filePath("real"), root));
    DQNodeTypeGenerator &generator = DQNodeTypeGenerator::sharedGenerator();
    // A threaded walk can hand a folder on to another task, so the types are checked both ways.
    for (const unsigned threads : {0u, 4u}) {
        SCOPED_TRACE(threads);
        const auto hierarchy = walked({root}, threads);
        const std::shared_ptr<DQFolder> top = folderIn(*hierarchy, root);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->type(), generator.nodeTypeOfFolder(root));
        for (const char *file : inside) {
            // Takes the first component, the folder to be checked: "Mail.app/Contents/Info.plist"
            // gives "Mail.app".
            const QString name = QString::fromLatin1(file).section(QLatin1Char('/'), 0, 0);
            const std::shared_ptr<DQFile> child = childNamed(*top, name);
            ASSERT_TRUE(child) << file;
            EXPECT_EQ(child->type(), generator.nodeTypeOfFolder(child->path())) << file;
        }
    }
}

TEST(FilesHierarchyTest, theDeepestLevelIsLoggedOncePerRootAndLeavesFoldersChildless)
{
    dqtest::TempTree tree;
    QString deep = QStringLiteral("root");
    for (int level = 0; level < DQFilesHierarchy::deepestLevel + 2; ++level)
        deep += QStringLiteral("/l");
    tree.write(deep + "/file", "x");
    // replace() changes the string in place, hence the copy. The second chain leaves the first at
    // the second level, as root/l/m, so two branches run into the limit and a message logged per
    // branch would be counted twice.
    tree.write(QString(deep).replace("root/l/l", "root/l/m") + "/file", "y");
    LogCapture log;

    const auto hierarchy = walked({tree.filePath("root")}, 3);
    EXPECT_EQ(log.count(QStringLiteral("Deepest Level Reached")), 1);
    QString cutPath = tree.filePath("root");
    // Builds the path of the folder exactly deepestLevel levels below the root. That folder may
    // exist as a node, but nothing beneath it may.
    for (int level = 0; level < DQFilesHierarchy::deepestLevel; ++level)
        cutPath += QStringLiteral("/l");
    for (const auto &[size, bucket] : hierarchy->filesGroupedBySize()) {
        for (const std::shared_ptr<DQFile> &node : bucket)
            EXPECT_FALSE(node->path().startsWith(cutPath + "/")) << qPrintable(node->path());
    }
}

TEST(FilesHierarchyTest, nestedRootsAreWalkedOnceOnComponentBoundaries)
{
    dqtest::TempTree tree;
    tree.write("a/b/x", "1");
    tree.write("a/bc/y", "2");
    const QString a = tree.filePath("a");
    const QString b = tree.filePath("a/b");
    const QString bc = tree.filePath("a/bc");

    // The path a/b is a textual prefix of a/bc without being its parent, so the pair b and bc must
    // keep both roots. A comparison that left out the slash would drop bc.
    struct Case
    {
        QStringList roots;
        QStringList walked;
    } const cases[] = {
        {{a, b}, {a}},
        {{b, a}, {a}},
        {{b, bc}, {b, bc}},
        {{b, b}, {b}},
    };
    for (const Case &c : cases) {
        const auto hierarchy = walked(c.roots);
        QStringList roots;
        for (const DQScanPath &root : hierarchy->rootPaths())
            roots.append(root.path());
        EXPECT_EQ(roots, c.walked) << qPrintable(c.roots.join(' '));
        size_t files = 0;
        for (const auto &[size, bucket] : hierarchy->filesGroupedBySize())
            files += size_t(std::count_if(bucket.begin(), bucket.end(), [](const std::shared_ptr<DQFile> &node) {
                // Folders with content are filed in the same buckets, so the cast leaves them out
                // and plain files are counted alone.
                return !dynamic_cast<DQFolder *>(node.get());
            }));
        // Root a holds x and y, so 2; without it each remaining root holds one file. Had a and a/b
        // both been walked, x would be counted twice and the result would be 3.
        EXPECT_EQ(files, size_t(c.walked.contains(a) ? 2 : c.walked.size())) << qPrintable(c.roots.join(' '));
    }
}

TEST(FilesHierarchyTest, aRefusedRootStopsTheScanBeforeAnythingIsWalked)
{
    dqtest::TempTree tree;
    tree.write("fine/file", "content");
    tree.write("excluded/file", "content");
    tree.write(".hidden/file", "content");
    const ExcludedFolder excluded(tree.filePath("excluded"));

    struct Case
    {
        QString root;
        QString notification;
    } const cases[] = {
        {QStringLiteral("/proc"), DQFilesHierarchy::droppedFilesAreSystemNotification()},
        {tree.filePath(".hidden"), DQFilesHierarchy::droppedFilesAreSystemNotification()},
        {tree.filePath("excluded"), DQFilesHierarchy::droppedFilesAreIgnoredNotification()},
    };
    for (const Case &c : cases) {
        // Made afresh for each case and before the walk, so it holds the notifications of this
        // case alone.
        const Recorder recorder;
        // The good root comes first: still nothing is walked.
        const auto hierarchy = walked({tree.filePath("fine"), c.root});
        EXPECT_EQ(recorder.names(), QStringList({c.notification})) << qPrintable(c.root);
        EXPECT_FALSE(hierarchy->canContinue());
        EXPECT_TRUE(hierarchy->filesGroupedBySize().empty());
    }
}

TEST(FilesHierarchyTest, rootsThatAllVanishedAreReportedOnce)
{
    dqtest::TempTree tree;
    const Recorder recorder;
    const LogCapture log;
    const auto hierarchy = walked({tree.filePath("gone"), tree.filePath("also gone")}, 2);
    EXPECT_EQ(recorder.names(), QStringList({DQFilesHierarchy::errorOccuredWhileScanningNotification()}));
    // Roots that are missing are a reported error but, unlike a refused root, do not clear
    // canContinue().
    EXPECT_TRUE(hierarchy->fatalErrorReported());
    EXPECT_TRUE(hierarchy->canContinue()); // the scan goes on with what was built
}

TEST(FilesHierarchyTest, aStoppedHierarchyWalksNothing)
{
    dqtest::TempTree tree;
    tree.write("root/file", "content");
    // Built by hand because walked() calls rescan() itself and leaves no moment to stop the
    // hierarchy beforehand.
    auto hierarchy = std::make_unique<DQFilesHierarchy>(QList<DQScanPath>{DQScanPath::scanPath(tree.filePath("root"))});
    hierarchy->setCanContinue(false);
    // Must respect the flag set before it; a rescan that reset the flag on entry would walk the
    // tree and fill the buckets.
    hierarchy->rescan();
    EXPECT_TRUE(hierarchy->filesGroupedBySize().empty());
}

} // namespace
