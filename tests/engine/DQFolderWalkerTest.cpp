/*
 * Checks DQFolderWalker by walking a tree on disk twice, once with the C library's fts and once
 * with the walker, and demanding equal lists. Either walk is turned into Step values: ftsSteps
 * gives the expected ones, walkerSteps the actual ones, with ftsInfo translating the walker's
 * visits into fts codes. Inodes are compared too, so both walks have to run over one and the same
 * tree, with nothing changed between them. Further tests count open descriptors, hand a folder's
 * listing from one walker to another, and look at skipping and tags.
 */
#include "engine/DQFolderWalker.h"

#include "DQContentTestSupport.h"
#include "platform/DQPath.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"


#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using dqcontenttest::makeFifo;
using dqcontenttest::makeSymlink;

// One visit, as fts names it.
struct Step
{
    // An FTS_* code on both sides. The walker's own visit kinds pass through ftsInfo first, so
    // that steps from the two sources can be compared.
    int info = 0;
    int level = 0;
    std::string path;
    int error = 0;
    ino_t inode = 0;
    mode_t mode = 0;

    // Compares path, level, error, inode and mode as well as the kind of visit, so a walker that
    // finds the right names but reads the wrong status still fails.
    bool operator==(const Step &) const = default;
};

// Lets a failed comparison print its steps in readable form. The mode is not printed, so two steps
// that look alike in the output can still differ in it.
std::ostream &operator<<(std::ostream &out, const Step &step)
{
    return out << step.info << " @" << step.level << " " << step.path << " errno " << step.error << " ino "
               << step.inode;
}

using SkipTest = std::function<bool(const std::string &path)>;

// Without a comparison function fts gives entries in the order the folder stores them. strcmp
// orders by bytes, whatever the locale, so "B.txt" comes before "a.b", and the walker has to sort
// in the same way.
int byName(const FTSENT **a, const FTSENT **b)
{
    return std::strcmp((*a)->fts_name, (*b)->fts_name);
}

// What the system's fts reports for the walk the scan makes.
std::vector<Step> ftsSteps(const QByteArray &root, bool followRoot, const SkipTest &skip = {})
{
    // fts_open wants writable strings in a list ended by a null pointer, so the root is copied
    // instead of being passed as a constant.
    QByteArray path = root;
    char *arguments[] = {path.data(), nullptr};
    // FTS_PHYSICAL reports links themselves and not their targets, FTS_NOCHDIR leaves the working
    // directory of the test process alone, and FTS_XDEV keeps the walk on the root's device.
    // FTS_COMFOLLOW follows a link given as the root, but no link found below it.
    FTS *fts = ::fts_open(arguments, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV | (followRoot ? FTS_COMFOLLOW : 0), byName);
    std::vector<Step> steps;
    // fts refuses a root it cannot take at all (an empty one): the walker reports it as a root
    // without status, which the scan treats alike.
    if (!fts) {
        // The inode and mode are zero here, so for the lists to match the walker must also show a
        // zeroed status for a root it could not look up.
        steps.push_back({FTS_NS, 0, std::string(root.constData(), size_t(root.size())), errno, 0, 0});
        return steps;
    }
    while (FTSENT *entry = ::fts_read(fts)) {
        // The entry and its path buffer belong to fts and may change with the next fts_read, so
        // the text is copied out now, by its stated length.
        const std::string entryPath(entry->fts_path, entry->fts_pathlen);
        steps.push_back({entry->fts_info, int(entry->fts_level), entryPath, entry->fts_errno, entry->fts_statp->st_ino,
                         entry->fts_statp->st_mode});
        // The test is put to a folder on its first visit, before its content. After FTS_SKIP fts
        // leaves out the content but still reports the folder's closing visit, so the walker's
        // list must hold that one too.
        if (entry->fts_info == FTS_D && skip && skip(entryPath))
            ::fts_set(fts, entry, FTS_SKIP);
    }
    ::fts_close(fts);
    return steps;
}

// Has no default branch, so a compiler that checks switches can point out a visit kind added later
// without its fts code. The -1 below equals no fts code and would make the comparison fail.
int ftsInfo(DQFolderWalker::Visit visit)
{
    switch (visit) {
    case DQFolderWalker::Visit::Folder:
        return FTS_D;
    case DQFolderWalker::Visit::FolderEnd:
        return FTS_DP;
    case DQFolderWalker::Visit::File:
        return FTS_F;
    case DQFolderWalker::Visit::Special:
        return FTS_DEFAULT;
    case DQFolderWalker::Visit::Link:
        return FTS_SL;
    // fts gives FTS_SLNONE for a link it tried to follow, which here can be the root alone. A
    // dangling link inside the tree is not followed and stays a plain FTS_SL.
    case DQFolderWalker::Visit::DanglingLink:
        return FTS_SLNONE;
    case DQFolderWalker::Visit::Unreadable:
        return FTS_DNR;
    case DQFolderWalker::Visit::NoStatus:
        return FTS_NS;
    case DQFolderWalker::Visit::Failed:
        return FTS_ERR;
    case DQFolderWalker::Visit::Cycle:
        return FTS_DC;
    }
    return -1;
}

// Copies what the walker shows at its current visit, because the next call of next() moves it on.
Step stepOf(const DQFolderWalker &walker)
{
    const QByteArray path = walker.path();
    return {ftsInfo(walker.visit()), walker.level(),         std::string(path.constData(), size_t(path.size())),
            walker.error(),          walker.status().st_ino, walker.status().st_mode};
}

// Drives the walker to its end and records a step per visit. The skip test is asked under the same
// condition as in ftsSteps, so one predicate steers both walks alike.
std::vector<Step> walkerSteps(DQFolderWalker &walker, const SkipTest &skip = {},
                              const std::function<void(const DQFolderWalker &)> &onEach = {})
{
    std::vector<Step> steps;
    while (walker.next()) {
        steps.push_back(stepOf(walker));
        // Runs after the step is recorded and before a possible skip, so the callback sees the
        // walker while it still stands on this visit.
        if (onEach)
            onEach(walker);
        if (walker.visit() == DQFolderWalker::Visit::Folder && skip && skip(steps.back().path))
            walker.skip();
    }
    return steps;
}

// Walks with a walker of its own, which is gone when the list is returned, so that no state
// carries over to a later walk.
std::vector<Step> walkerSteps(const QByteArray &root, bool followRoot, const SkipTest &skip = {})
{
    DQFolderWalker walker(root, followRoot);
    return walkerSteps(walker, skip);
}

QByteArray native(const QString &path)
{
    return DQPath::toNative(path);
}

// Removes a tree whose paths may be too long to name whole.
void removeTree(int parent, const char *name)
{
    // Opening a name relative to its parent keeps each call down to a single name, however long
    // the whole path is. With O_NOFOLLOW a link is not entered; the open fails and the code goes
    // straight on to the last unlinkat.
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        std::vector<std::string> names;
        // fdopendir takes over the descriptor it is given and closedir closes it. The duplicate
        // goes to the listing, so that the original is still open for the unlinkat calls below.
        if (DIR *listing = ::fdopendir(::dup(folder))) {
            while (const dirent *entry = ::readdir(listing)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            ::closedir(listing);
        }
        // The names were gathered first, so the folder is not changed while it is being read.
        for (const std::string &child : names) {
            // Without AT_REMOVEDIR unlinkat refuses a folder, so a failure here sends the child
            // into the recursion. The child's content goes first, since a folder can be removed
            // only when empty.
            if (::unlinkat(folder, child.c_str(), 0) != 0)
                removeTree(folder, child.c_str());
        }
        ::close(folder);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Every kind of entry the walk meets, in an order only a byte-wise sort gives.
void fillMixedTree(dqtest::TempTree &tree)
{
    // By bytes the order starts B.txt, a.b, a0, b.txt: capitals (0x42) come before small letters,
    // and the dot (0x2E) before the zero (0x30). A locale's sort would typically mix the cases.
    tree.write("root/b.txt", "b");
    tree.write("root/B.txt", "B");
    tree.write("root/a0", "a0");
    tree.write("root/a.b", "ab");
    tree.write("root/sub/inner/deep.bin", "deep");
    // The folder that skipNamed matches. Without a skip, the file inside has to show up in both
    // lists.
    tree.write("root/sub/skipme/hidden", "unseen");
    tree.write("root/zz/one", "1");
    tree.mkdir("root/empty");
    tree.write(QString::fromUtf8("root/\u00e4-umlaut"), "u");
    // The byte E9 alone is not valid UTF-8, so this name goes in as raw bytes. It shows whether
    // the walker passes names through unchanged.
    dqtest::writeNative(tree, "root/caf\xE9", "latin-1");
    // A pipe must be told by its status and not by opening it, since opening one for reading can
    // wait for a writer.
    makeFifo(tree.filePath("root/pipe"));
    makeSymlink(tree.filePath("root/b.txt"), tree.filePath("root/link-to-file"));
    // A walk that followed this link would list the content of sub a second time.
    makeSymlink(tree.filePath("root/sub"), tree.filePath("root/link-to-folder"));
    makeSymlink(tree.filePath("root/nowhere"), tree.filePath("root/dangling"));
}

TEST(FolderWalkerTest, reportsWhatTheSystemsWalkReports)
{
    // Matches the folder's own path and nothing below it; once it is skipped, its content is not
    // offered to the test anyway.
    const SkipTest skipNamed = [](const std::string &path) { return path.ends_with("/skipme"); };
    struct Case
    {
        const char *name;
        // Runs inside a fresh tree and returns the root as bytes, the form that both walks take.
        std::function<QByteArray(dqtest::TempTree &)> build; // the root
        bool followRoot;
        SkipTest skip;
    } const cases[] = {
        {"a tree of every kind of entry",
         [](dqtest::TempTree &tree) {
             fillMixedTree(tree);
             return native(tree.filePath("root"));
         },
         true,
         {}},
        {"the same with a folder skipped",
         [](dqtest::TempTree &tree) {
             fillMixedTree(tree);
             return native(tree.filePath("root"));
         },
         true, skipNamed},
        {"a root written with a slash at the end",
         [](dqtest::TempTree &tree) {
             fillMixedTree(tree);
             // The slash stays part of the root's path, and fts does not double it when it joins
             // on a name, so the walker has to treat it the same way.
             return native(tree.filePath("root")) + '/';
         },
         true,
         {}},
        {"a root that is a link to a folder, followed",
         [](dqtest::TempTree &tree) {
             fillMixedTree(tree);
             makeSymlink(tree.filePath("root"), tree.filePath("via"));
             return native(tree.filePath("via"));
         },
         true,
         {}},
        {"a root that is a link to a folder, not followed",
         [](dqtest::TempTree &tree) {
             fillMixedTree(tree);
             makeSymlink(tree.filePath("root"), tree.filePath("via"));
             // Without following, the link itself is the whole walk: one FTS_SL step and nothing
             // of the tree behind it.
             return native(tree.filePath("via"));
         },
         false,
         {}},
        {"a root that is a link leading nowhere",
         [](dqtest::TempTree &tree) {
             // The target is not created. As the root is to be followed, fts tries the link,
             // fails, and reports FTS_SLNONE in place of FTS_SL.
             makeSymlink(tree.filePath("gone"), tree.filePath("via"));
             return native(tree.filePath("via"));
         },
         true,
         {}},
        {"a root that does not exist", [](dqtest::TempTree &tree) { return native(tree.filePath("gone")); }, true, {}},
        {"a root that is a file", [](dqtest::TempTree &tree) { return native(tree.write("file", "alone")); }, true, {}},
        {"an empty root", [](dqtest::TempTree &) { return QByteArray(); }, true, {}},
        {"a root below a file",
         [](dqtest::TempTree &tree) { return native(tree.write("file", "x")) + "/below"; },
         true,
         {}},
        {"a folder without permissions",
         [](dqtest::TempTree &tree) {
             // Two ways to be closed: with mode 0 the folder cannot be listed at all, while with
             // 0444 its names can be read but not the status of what they stand for. A process
             // that may ignore permissions sees two ordinary folders, and the comparison still
             // holds.
             tree.write("root/closed/inside", "x");
             tree.write("root/listable/inside", "x");
             ::chmod(native(tree.filePath("root/closed")).constData(), 0);
             ::chmod(native(tree.filePath("root/listable")).constData(), 0444);
             return native(tree.filePath("root"));
         },
         true,
         {}},
        {"a tree deeper than the descriptors held",
         [](dqtest::TempTree &tree) {
             QString deep = QStringLiteral("root");
             // Goes eight levels past the number of descriptors the walker holds, with a file at
             // each level, so upper folders must be finished without a descriptor kept for each of
             // them.
             for (size_t level = 0; level < DQFolderWalker::heldDescriptors + 8; ++level) {
                 deep += QStringLiteral("/l");
                 tree.write(deep + QStringLiteral("/f"), "x");
             }
             return native(tree.filePath("root"));
         },
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree per case, removed at the end of the pass, keeps one case's files out of the
        // next.
        dqtest::TempTree tree;
        const QByteArray root = c.build(tree);
        const std::vector<Step> expected = ftsSteps(root, c.followRoot, c.skip);
        EXPECT_EQ(walkerSteps(root, c.followRoot, c.skip), expected);
        // Permissions back, so that the tree can go.
        for (const char *closed : {"root/closed", "root/listable"})
            ::chmod(native(tree.filePath(QString::fromLatin1(closed))).constData(), 0755);
    }
}

TEST(FolderWalkerTest, pathsTooLongToLookUpGetNoStatusAsTheSystemsWalkGivesThem)
{
    dqtest::TempTree tree;
    // 200 bytes fit in a single file name, while a path made of about twenty of them no longer
    // fits in PATH_MAX.
    const std::string part(200, 'n');
    int folder = ::open(native(tree.mkdir("root")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // The loop below closes folder on its way down, so a second descriptor of the root is kept to
    // start the removal from.
    const int top = ::dup(folder);
    // More than PATH_MAX bytes below the root, made one level at a time.
    for (int level = 0; level < PATH_MAX / int(part.size()) + 2; ++level) {
        // With PATH_MAX at 4096 the loop runs 4096 / 200 + 2 = 22 times. At 201 bytes a level,
        // slash included, that makes 4422 bytes below the root.
        ASSERT_EQ(::mkdirat(folder, part.c_str(), 0755), 0);
        const int file = ::openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ::close(file);
        // The next level is opened through the current one, so the current descriptor may be
        // closed only after this call.
        const int next = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    ::close(folder);

    const QByteArray root = native(tree.filePath("root"));
    const std::vector<Step> expected = ftsSteps(root, true);
    EXPECT_EQ(walkerSteps(root, true), expected);
    // Makes sure that the tree really was deep enough. Otherwise two equal lists would say nothing
    // about paths that are too long.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const Step &step) { return step.info == FTS_NS && step.error == ENAMETOOLONG; }));
    removeTree(top, part.c_str());
    ::close(top);
}

// A folder mounted into itself is a cycle, and a folder of another device is reported but not
// entered, as fts reports them.
TEST(FolderWalkerTest, cyclesAndOtherDevicesAreReportedWithoutBeingEntered)
{
    dqtest::TempTree tree;
    tree.write("root/a/f", "x");
    // A bind mount shows its source's device and inode. Once root is mounted here, loop has the
    // identity of its own ancestor, which is how a cycle is recognised.
    const QByteArray loop = native(tree.mkdir("root/a/loop"));
    const QByteArray other = native(tree.mkdir("root/other"));
    // Nothing has been mounted when this fails, so the test can leave without unmounting.
    if (::mount(native(tree.filePath("root")).constData(), loop.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "mounting needs a privilege: " << std::strerror(errno);
    // May fail on its own; the cycle is then still checked, and the part about the other device is
    // left out.
    const bool mountedOther = ::mount("tmpfs", other.constData(), "tmpfs", 0, nullptr) == 0;
    if (mountedOther)
        tree.write("root/other/unseen", "x");

    const QByteArray root = native(tree.filePath("root"));
    // Both walks run while the mounts are in place. The comparisons wait until after the
    // unmounting, which uses MNT_DETACH so that a mount still in use is detached too.
    const std::vector<Step> expected = ftsSteps(root, true);
    const std::vector<Step> steps = walkerSteps(root, true);
    ::umount2(loop.constData(), MNT_DETACH);
    if (mountedOther)
        ::umount2(other.constData(), MNT_DETACH);
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const Step &step) { return step.info == FTS_DC; }));
    // The file was written after the mount, so it lies on the other device. Seeing it would mean
    // that the walker had entered a folder it should merely report.
    if (mountedOther) {
        EXPECT_TRUE(
            std::none_of(steps.begin(), steps.end(), [](const Step &step) { return step.path.ends_with("/unseen"); }));
    }
}

TEST(FolderWalkerTest, aDeepTreeHoldsNoMoreDescriptorsThanItsLimit)
{
    dqtest::TempTree tree;
    QString deep = QStringLiteral("root");
    // Three times as many levels as descriptors held, so a walker that kept one per level would go
    // far past the limit.
    for (int level = 0; level < 3 * int(DQFolderWalker::heldDescriptors); ++level)
        deep += QStringLiteral("/level");
    tree.write(deep + QStringLiteral("/bottom"), "x");
    // Taken before the walker exists, so that the differences below count its descriptors alone.
    const int before = dqtest::openDescriptorCount();
    int most = 0;
    DQFolderWalker walker(native(tree.filePath("root")), true);
    bool reachedBottom = false;
    walkerSteps(walker, {}, [&](const DQFolderWalker &at) {
        // Measured at each visit, because the peak comes in the middle of the walk and is over by
        // its end.
        most = std::max(most, dqtest::openDescriptorCount() - before);
        reachedBottom = reachedBottom || at.name() == "bottom";
    });
    EXPECT_TRUE(reachedBottom);
    // The one more is the folder being opened while its parent still holds its own.
    EXPECT_LE(most, int(DQFolderWalker::heldDescriptors) + 1);
    // The walker object still exists here, so this shows that a finished walk has given its
    // descriptors back without waiting for the destructor.
    EXPECT_EQ(dqtest::openDescriptorCount(), before);
}

// A folder one walker listed and handed on is walked by the next as if it had been its root, with
// or without the descriptor its names were read through; a descriptor handed on is closed whatever
// becomes of it.
TEST(FolderWalkerTest, aHandedOnFolderIsWalkedAsItsOwnRoot)
{
    enum class Meanwhile { Nothing, Replaced, Renamed };
    struct Case
    {
        const char *name;
        Meanwhile meanwhile; // what becomes of the folder before the second walker starts
    } const cases[] = {{"the same folder", Meanwhile::Nothing},
                       {"a folder put in its place meanwhile", Meanwhile::Replaced},
                       {"a folder renamed away meanwhile", Meanwhile::Renamed}};
    for (const Case &c : cases) {
        // Each of the three fates is tried with and without the descriptor, six runs in all.
        for (const bool withDescriptor : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withDescriptor ? ", with its descriptor" : ""));
            dqtest::TempTree tree;
            fillMixedTree(tree);
            tree.write("replacement/other", "y");
            const QByteArray sub = native(tree.filePath("root/sub"));
            const int before = dqtest::openDescriptorCount();
            DQFolderWalker walker(native(tree.filePath("root")), true);
            std::unique_ptr<DQFolderWalker::Listed> listed;
            while (walker.next()) {
                // The walk goes on to its end after the listing is taken, so the first walker is
                // finished before the second one starts.
                if (walker.visit() == DQFolderWalker::Visit::Folder && walker.path() == sub)
                    listed = walker.takeListing(withDescriptor);
            }
            ASSERT_TRUE(listed);
            EXPECT_EQ(listed->descriptor >= 0, withDescriptor);
            if (c.meanwhile != Meanwhile::Nothing) {
                ASSERT_EQ(::rename(sub.constData(), native(tree.filePath("old-sub")).constData()), 0);
            }
            if (c.meanwhile == Meanwhile::Replaced) {
                // The path now leads to a folder with another inode and other names. The listing
                // taken earlier no longer describes it and must not be what gets reported.
                ASSERT_EQ(::rename(native(tree.filePath("replacement")).constData(), sub.constData()), 0);
            }
            {
                // The inner scope ends the second walker, and with it the listing it took over,
                // before the descriptors are counted.
                DQFolderWalker handedOn(sub, std::move(listed));
                // The expected steps come from the path as it stands now: the old content, the
                // replacement's, or for a folder renamed away a single step without status.
                EXPECT_EQ(walkerSteps(handedOn), ftsSteps(sub, false));
            }
            EXPECT_EQ(dqtest::openDescriptorCount(), before);
        }
    }
}

// A listing handed on and never walked lets its descriptor go.
TEST(FolderWalkerTest, aHandedOnDescriptorIsClosedWithItsListing)
{
    dqtest::TempTree tree;
    fillMixedTree(tree);
    const int before = dqtest::openDescriptorCount();
    {
        DQFolderWalker walker(native(tree.filePath("root")), true);
        std::unique_ptr<DQFolderWalker::Listed> listed;
        while (walker.next()) {
            if (walker.visit() == DQFolderWalker::Visit::Folder && walker.name() == "sub")
                listed = walker.takeListing(true);
        }
        ASSERT_TRUE(listed);
        EXPECT_GE(listed->descriptor, 0);
        // The walker is finished and holds nothing, so the one descriptor left open is the
        // listing's.
        EXPECT_EQ(dqtest::openDescriptorCount(), before + 1);
    }
    EXPECT_EQ(dqtest::openDescriptorCount(), before);
}

TEST(FolderWalkerTest, aFolderVisitOffersItsListingAndItsSkippedContentStaysUnseen)
{
    dqtest::TempTree tree;
    fillMixedTree(tree);
    DQFolderWalker walker(native(tree.filePath("root")), true);
    std::vector<std::string> seen;
    while (walker.next()) {
        seen.emplace_back(walker.name());
        if (walker.visit() != DQFolderWalker::Visit::Folder)
            continue;
        ASSERT_TRUE(walker.listing()) << walker.path().constData();
        if (walker.name() == "sub") {
            // The listing covers the folder's direct entries: skipme lies in sub itself, while
            // deep.bin lies one level down, in inner.
            EXPECT_TRUE(walker.listing()->exists("skipme", false));
            EXPECT_FALSE(walker.listing()->exists("deep.bin", false));
            // The walker's own address is just a handy pointer value. The tag set at the folder's
            // first visit must be there again at its closing visit.
            walker.setTag(&walker);
            walker.skip();
            // After a skip the very next visit is the end of the same folder. This call is made
            // outside the loop's condition, so that visit does not enter seen.
            ASSERT_TRUE(walker.next());
            EXPECT_EQ(walker.visit(), DQFolderWalker::Visit::FolderEnd);
            EXPECT_EQ(walker.tag(), &walker);
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "inner"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "zz"), 2); // its two visits
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "root"), 2);
}

} // namespace
