/*
 * Runs whole duplicate scans over small temporary trees and checks the groups, notifications,
 * progress and state they leave. Simple cases get their store straight from scanned(). The others
 * create a locator, attach a recorder or observer where they need one before calling scanPaths,
 * wait with waitUntilDone and then read the results. A scan works on its own thread, so tests that
 * must act midway do it from a log sink or a recorder hook, and share atomics with the main
 * thread. The log sink, the argument domain and the ignore list are shared by the whole process,
 * so changes to them are undone afterwards.
 */
#include "engine/DQDuplicatesLocator.h"

#include "DQContentTestSupport.h"
#include "DQScanTestSupport.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQGroup.h"
#include "engine/DQIgnoreList.h"
#include "engine/DQScanLock.h"
#include "platform/DQLog.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace dqcontenttest;
using dqscantest::groupsOf;
using dqscantest::scanned;
using dqscantest::ScanRecorder;
using dqscantest::waitUntilDone;
using namespace std::chrono_literals;

// Settings of the argument domain for the life of the object (nothing is stored or reported).
class Arguments
{
public:
    // The settings must be in place before the scan starts, so the object is declared ahead of the
    // locator and outlives the scan.
    explicit Arguments(const QStringList &arguments) { DQUserDefaults::standard().setArgumentDomain(arguments); }
    // Clears the domain instead of restoring an earlier one, so two of these objects must not
    // overlap.
    ~Arguments() { DQUserDefaults::standard().setArgumentDomain({}); }
};

// Lets a test act on the worker thread when the walk reaches the depth limit.
class DeepestLevelHook
{
public:
    explicit DeepestLevelHook(std::function<void()> action)
    {
        // Takes the place of the fixture's silent sink; lines other than the awaited one are
        // dropped. The action runs inside the logging call, so the walk stands still until it
        // returns.
        DQLog::setSinkForTesting([action = std::move(action)](const QString &line) {
            if (line == QStringLiteral("Deepest Level Reached"))
                action();
        });
    }
    // Actions capture locals of the test by reference. Declaring the hook after those locals makes
    // it go first, so the sink never outlives what it uses.
    ~DeepestLevelHook() { DQLog::setSinkForTesting(nullptr); }
};

// Installs a silent log sink for each test. A DeepestLevelHook replaces it within a test body and
// leaves no sink behind, which TearDown then merely repeats.
class DuplicatesLocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log of the scans is not the point here.
        DQLog::setSinkForTesting([](const QString &) {});
    }
    void TearDown() override { DQLog::setSinkForTesting(nullptr); }
};

TEST_F(DuplicatesLocatorTest, identicalFilesGroupAndDifferentFilesDoNot)
{
    dqtest::TempTree tree;
    const QByteArray large = patterned(600000, 7);
    tree.write("root/a.bin", "same content");
    tree.write("root/deeper/b.bin", "same content");
    // Both strings are 12 bytes long, so size alone cannot separate this file from a.bin; the
    // content has to be read.
    tree.write("root/c.bin", "other conten"); // same size, other bytes
    tree.write("root/d.bin", "unique size");
    tree.write("root/large1", large);
    // Only one byte of 600000 differs, so a comparison that stopped at samples would report a
    // false pair.
    tree.write("root/large2", withByteChanged(large, 10300)); // equal in every sampled range
    tree.write("root/empty1", "");
    tree.write("root/empty2", "");

    const auto store = scanned({tree.filePath("root")});
    ASSERT_TRUE(store);
    // The exact list also proves that the two empty files, although equal, form no group.
    EXPECT_EQ(groupsOf(*store, tree.filePath("root")), QList<QStringList>({{"a.bin", "deeper/b.bin"}}));
    EXPECT_EQ(store->count(), 1u);
}

TEST_F(DuplicatesLocatorTest, identicalFoldersFormOneFolderGroupAndTheirContentIsNotReportedAgain)
{
    dqtest::TempTree tree;
    for (const char *copy : {"root/one/album", "root/two/album"}) {
        tree.write(QString::fromLatin1(copy) + "/x.jpg", patterned(3000, 1));
        tree.write(QString::fromLatin1(copy) + "/y.jpg", patterned(5000, 2));
        tree.write(QString::fromLatin1(copy) + "/sub/z.txt", "a line of text\n");
    }
    // The two files are 11 and 12 bytes long, which makes "one" and "two" differ. Without them the
    // parents would be identical as well, and the match would no longer stop at the album folders.
    tree.write("root/one/own", "only here 1");
    tree.write("root/two/own", "only here 22");

    const auto store = scanned({tree.filePath("root")});
    ASSERT_TRUE(store);
    const auto groups = store->allDuplicatesGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groupsOf(*store, tree.filePath("root")).front(), QStringList({"one/album", "two/album"}));
    // Members must be folders: a group of the equal files inside would also have two members but
    // fail this cast.
    for (const std::shared_ptr<DQFile> &member : groups.front()->childrenSnapshot())
        EXPECT_TRUE(dynamic_cast<DQFolder *>(member.get()));
    EXPECT_EQ(groups.front()->metaGroupType(), 7);
}

// Two folders that look the same to the walk but differ in what it could not see are not copies.
TEST_F(DuplicatesLocatorTest, aFolderWhoseWalkWasCutShortIsNotADuplicate)
{
    struct Case
    {
        const char *name;
        // Adds the entry the walk cannot see into. Except for the fifo, "which" makes that entry
        // differ between the two copies, by link target or by pattern seed.
        std::function<void(dqtest::TempTree &, const QString &folder, int which)> add;
    } const cases[] = {
        {"symbolic link",
         [](dqtest::TempTree &tree, const QString &folder, int which) {
             makeSymlink(tree.filePath(QStringLiteral("target%1").arg(which)), tree.filePath(folder + "/link"));
         }},
        {"excluded subfolder", [](dqtest::TempTree &tree, const QString &folder,
                                  int which) { tree.write(folder + "/cache.part/data", patterned(100, which)); }},
        {"fifo", [](dqtest::TempTree &tree, const QString &folder, int) { makeFifo(tree.filePath(folder + "/pipe")); }},
        {"unreadable subfolder",
         [](dqtest::TempTree &tree, const QString &folder, int which) {
             tree.write(folder + "/locked/data", patterned(100, which));
             ::chmod(QFile::encodeName(tree.filePath(folder + "/locked")).constData(), 0);
         }},
    };
    for (const Case &c : cases) {
        if (std::string(c.name) == "unreadable subfolder" && ::geteuid() == 0)
            continue; // the super-user reads every folder
        dqtest::TempTree tree;
        for (int which : {1, 2}) {
            const QString folder = QStringLiteral("root/copy%1").arg(which);
            // The one visible file is equal in both folders, so by visible content alone copy1 and
            // copy2 would match.
            tree.write(folder + "/same", patterned(2000, 5));
            c.add(tree, folder, which);
        }
        const auto store = scanned({tree.filePath("root")});
        ASSERT_TRUE(store) << c.name;
        // contains() compares whole strings, so a group of "copy1/same" and "copy2/same" is
        // allowed; only the folders themselves must not appear.
        for (const QStringList &group : groupsOf(*store, tree.filePath("root")))
            EXPECT_FALSE(group.contains("copy1") || group.contains("copy2")) << c.name;
        // A folder with mode 0 cannot be listed, so its rights come back before the tree goes out
        // of scope. In the other cases the path does not exist and chmod fails without effect.
        const QString locked = tree.filePath("root/copy1/locked");
        ::chmod(QFile::encodeName(locked).constData(), 0700);
        ::chmod(QFile::encodeName(tree.filePath("root/copy2/locked")).constData(), 0700);
    }
}

TEST_F(DuplicatesLocatorTest, hardLinksNeverFormAGroupAlone)
{
    dqtest::TempTree tree;
    // Two names for one inode: the bytes are equal, but deleting one name would free no space, so
    // no group is expected.
    const QString alone = tree.write("root/alone", patterned(4000, 1));
    ::link(QFile::encodeName(alone).constData(), QFile::encodeName(tree.filePath("root/alone-link")).constData());
    const QString kept = tree.write("root/kept", patterned(6000, 2));
    ::link(QFile::encodeName(kept).constData(), QFile::encodeName(tree.filePath("root/kept-link")).constData());
    // Same size and seed as "kept" but separate data on disk, which is what turns the linked pair
    // into a real group.
    tree.write("root/kept-copy", patterned(6000, 2));

    const auto store = scanned({tree.filePath("root")});
    ASSERT_TRUE(store);
    // The linked pair with a real copy stays whole; auto-selection deals with the links later.
    EXPECT_EQ(groupsOf(*store, tree.filePath("root")), QList<QStringList>({{"kept", "kept-copy", "kept-link"}}));
}

TEST_F(DuplicatesLocatorTest, nestedRootsAreWalkedOnceAndNeighboursBoth)
{
    dqtest::TempTree tree;
    tree.write("a/b/x", "identical");
    // "1" and "22" differ in size, so folders b and bc are not copies and the match is reported on
    // the files x and y.
    tree.write("a/b/own", "1");
    // The path "a/bc" begins with the text "a/b" without lying inside it. A nesting check on bare
    // string prefixes would wrongly drop it in the second scan below.
    tree.write("a/bc/y", "identical");
    tree.write("a/bc/own", "22");
    const QString a = tree.filePath("a");

    const auto inner = DQDuplicatesLocator::create();
    ASSERT_TRUE(inner->scanPaths({a, tree.filePath("a/b")}));
    ASSERT_TRUE(waitUntilDone(inner));
    // Only the outer root stays. If a/b were walked again as a root of its own, b/x could turn up
    // twice in the group.
    ASSERT_EQ(inner->hierarchy()->rootPaths().size(), 1);
    EXPECT_EQ(inner->hierarchy()->rootPaths().front().path(), a);
    EXPECT_EQ(groupsOf(*inner->duplicatesController(), a), QList<QStringList>({{"b/x", "bc/y"}}));

    const auto store = scanned({tree.filePath("a/b"), tree.filePath("a/bc")});
    ASSERT_TRUE(store);
    EXPECT_EQ(groupsOf(*store, a), QList<QStringList>({{"b/x", "bc/y"}}));
}

TEST_F(DuplicatesLocatorTest, refusedRootsPostTheirNotificationAndNothingElse)
{
    dqtest::TempTree tree;
    tree.write("excluded/file", "content");
    // The list is shared by the process, so it is saved here and put back after the loop for the
    // tests that follow.
    const QVariantList saved = DQIgnoreList::sharedIgnoreList().excludePathsList();
    DQIgnoreList::sharedIgnoreList().addToExcludePathsList(
        {{QStringLiteral("Value"), tree.filePath("excluded")}, {QStringLiteral("Enabled"), true}});

    struct Case
    {
        QString root;
        QString notification;
    } const cases[] = {
        {QStringLiteral("/proc"), QStringLiteral("com.orvane.Dupliqa.droppedFilesAreSystem")},
        {tree.filePath("excluded"), QStringLiteral("com.orvane.Dupliqa.droppedFilesAreIgnored")},
    };
    for (const Case &c : cases) {
        const auto locator = DQDuplicatesLocator::create();
        const ScanRecorder recorder(locator);
        // The call still returns true: the root is judged on the worker, not before the start.
        ASSERT_TRUE(locator->scanPaths({c.root}));
        ASSERT_TRUE(waitUntilDone(locator));
        // Leaves time for notices still on their way to the main thread, so that an unexpected
        // extra one would also show in the exact list.
        dqtest::spinFor(50ms);
        // The refusal comes from the worker, the start through the main thread: in either order.
        QStringList names = recorder.names();
        // Sorting compares character codes, and "D" comes before "d", so the refusal under
        // "Dupliqa" lands ahead of "dupliqa.scanStarted".
        names.sort();
        EXPECT_EQ(names, QStringList({c.notification, QStringLiteral("com.orvane.dupliqa.scanStarted")}))
            << qPrintable(c.root);
        EXPECT_FALSE(locator->duplicatesController());
        EXPECT_EQ(locator->state(), DQScanStateIdle);
    }
    DQIgnoreList::sharedIgnoreList().setExcludePathsList(saved);
}

TEST_F(DuplicatesLocatorTest, afterAnErrorReportNoScanFinishedFollows)
{
    dqtest::TempTree tree;
    const auto locator = DQDuplicatesLocator::create();
    const ScanRecorder recorder(locator);
    ASSERT_TRUE(locator->scanPaths({tree.filePath("gone"), tree.filePath("gone too")}));
    ASSERT_TRUE(waitUntilDone(locator));
    dqtest::spinFor(50ms);
    // Two roots are missing, yet the error is reported once for the scan, not once per path.
    EXPECT_EQ(recorder.count(QStringLiteral("com.orvane.dupliqa.errorOccuredWhileScanning")), 1);
    EXPECT_FALSE(recorder.saw(DQDuplicatesLocator::scanFinishedNotification()));
    EXPECT_EQ(locator->state(), DQScanStateIdle);
}

TEST_F(DuplicatesLocatorTest, anEmptyListStartsNothing)
{
    const auto locator = DQDuplicatesLocator::create();
    EXPECT_FALSE(locator->scanPaths({}));
    EXPECT_EQ(locator->state(), DQScanStateIdle);
    // A count of one shows that no worker was started that holds its own reference to the locator.
    EXPECT_EQ(locator.use_count(), 1);
}

// A tree whose walk passes the depth limit before it reaches the rest.
void writeDeepTree(dqtest::TempTree &tree)
{
    // Builds root/a followed by thirty nested "l" folders, deep enough to trigger the log line
    // that DeepestLevelHook waits for.
    QString deep = QStringLiteral("root/a");
    for (int level = 0; level < 30; ++level)
        deep += QStringLiteral("/l");
    tree.write(deep + "/file", "deep");
    for (int i = 0; i < 20; ++i) {
        // Pair i has 1000 + i bytes, so the sizes run from 1000 to 1019 and every pair is a bucket
        // of its own. Twenty groups result when root/b is scanned to the end.
        tree.write(QStringLiteral("root/b/%1/one").arg(i), patterned(1000 + i, 1));
        tree.write(QStringLiteral("root/b/%1/two").arg(i), patterned(1000 + i, 1));
    }
}

TEST_F(DuplicatesLocatorTest, aStopDuringTheWalkLeavesNoResultsAndNoEnd)
{
    dqtest::TempTree tree;
    writeDeepTree(tree);
    const auto locator = DQDuplicatesLocator::create();
    const ScanRecorder recorder(locator);
    // stopScan is called here from the worker itself, in the middle of the walk, so it must not
    // wait for that worker to finish.
    const DeepestLevelHook hook([&locator] { locator->stopScan(); });

    ASSERT_TRUE(locator->scanPaths({tree.filePath("root")}));
    ASSERT_TRUE(waitUntilDone(locator));
    dqtest::spinFor(50ms);
    // The comparison had not begun, so there is no store at all, unlike after a stop during the
    // comparison.
    EXPECT_FALSE(locator->duplicatesController());
    EXPECT_FALSE(recorder.saw(DQDuplicatesLocator::scanFinishedNotification()));
    EXPECT_FALSE(recorder.saw(DQDuplicatesLocator::progressUpdatedNotification()));
    EXPECT_EQ(locator->state(), DQScanStateIdle);
}

TEST_F(DuplicatesLocatorTest, aStopBeforeTheWorkerBeganEndsTheScanQuietly)
{
    dqtest::TempTree tree;
    tree.write("root/one", "same");
    tree.write("root/two", "same");
    const auto locator = DQDuplicatesLocator::create();
    const ScanRecorder recorder(locator);
    {
        // Another scan holds the lock: the worker waits, and the stop comes first.
        const std::unique_lock<std::mutex> otherScan = DQScanLock::acquire();
        ASSERT_TRUE(locator->scanPaths({tree.filePath("root")}));
        EXPECT_EQ(locator->state(), DQScanStateScanning);
        // The state turns idle at once, although the worker is still waiting for the lock. It gets
        // the lock only when this block ends, which is why waitUntilDone stands after the block.
        locator->stopScan();
        EXPECT_EQ(locator->state(), DQScanStateIdle);
    }
    ASSERT_TRUE(waitUntilDone(locator));
    dqtest::spinFor(50ms);
    // Not even the start is announced, because the stop came before the worker could begin.
    EXPECT_TRUE(recorder.names().isEmpty());
    EXPECT_FALSE(locator->duplicatesController());
}

TEST_F(DuplicatesLocatorTest, aStopDuringTheComparisonKeepsTheGroupsFoundSoFar)
{
    dqtest::TempTree tree;
    for (int i = 0; i < 40; ++i) {
        // Folder i holds two equal files of 1000 + i bytes, so sizes run from 1000 to 1039 and
        // folder 39 has the largest bucket.
        tree.write(QStringLiteral("root/%1/one").arg(i), patterned(1000 + i, 3));
        tree.write(QStringLiteral("root/%1/two").arg(i), patterned(1000 + i, 3));
    }
    const auto locator = DQDuplicatesLocator::create();
    ScanRecorder recorder(locator);
    // The first step after the opening 2 % follows the first bucket.
    recorder.setHook([&locator](const DQNotification &notification) {
        // The comparison is strict because the opening notice carries exactly 2.0; stopping on
        // that one would come before any bucket was done.
        if (notification.name == DQDuplicatesLocator::progressUpdatedNotification() &&
            notification.object.toDouble() > 2.0)
            locator->stopScan();
    });

    ASSERT_TRUE(locator->scanPaths({tree.filePath("root")}));
    ASSERT_TRUE(waitUntilDone(locator));
    dqtest::spinFor(50ms);
    ASSERT_TRUE(locator->duplicatesController());
    // Folders of a pair are no copies (each holds another size); the largest bucket holds one pair.
    const auto groups = groupsOf(*locator->duplicatesController(), tree.filePath("root"));
    // Buckets are taken from the largest size down, so the 1039-byte pair is the only one finished
    // before the stop.
    EXPECT_EQ(groups, QList<QStringList>({{"39/one", "39/two"}}));
    EXPECT_FALSE(recorder.saw(DQDuplicatesLocator::scanFinishedNotification()));
}

// Writes n buckets, each with two copies of one size.
void writeBuckets(dqtest::TempTree &tree, int n)
{
    for (int i = 0; i < n; ++i) {
        // The number is padded to three digits: i = 7 gives one007 and two007, both of 107 bytes.
        // No other pair has that size.
        tree.write(QStringLiteral("root/one%1").arg(i, 3, 10, QLatin1Char('0')), patterned(100 + i, 9));
        tree.write(QStringLiteral("root/two%1").arg(i, 3, 10, QLatin1Char('0')), patterned(100 + i, 9));
    }
}

// The groups whose results were not made yet (the base path is stored once they are).
int unprepared(const DQDuplicatesController &store)
{
    int count = 0;
    for (const std::shared_ptr<DQGroup> &group : store.allDuplicatesGroups())
        count += group->basePathString().isEmpty() ? 1 : 0;
    return count;
}

TEST_F(DuplicatesLocatorTest, theGroupsAreReadyForTheResultsWhenTheScanEndsOrStops)
{
    // More buckets and groups than the reading threads are handed at a time; small sizes, so past
    // the 100th group the rest are not examined.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "to the end");
        dqtest::TempTree tree;
        writeBuckets(tree, 150);
        const auto locator = DQDuplicatesLocator::create();
        ScanRecorder recorder(locator);
        // Stays at -1 unless the end is announced, which keeps "never measured" apart from
        // "measured, none unprepared".
        std::atomic<int> unpreparedAtTheEnd{-1};
        recorder.setHook([&](const DQNotification &notification) {
            // 40 % lies after the first groups and before the 100th, so the stopped run ends with
            // some groups but fewer than the full run.
            if (stop && notification.name == DQDuplicatesLocator::progressUpdatedNotification() &&
                notification.object.toDouble() > 40.0)
                locator->stopScan();
            // Measured inside the notification, since a listener may read the groups at that very
            // moment. A check after the wait alone would miss results that were made too late.
            if (notification.name == DQDuplicatesLocator::scanFinishedNotification())
                unpreparedAtTheEnd = unprepared(*locator->duplicatesController());
        });
        ASSERT_TRUE(locator->scanPaths({tree.filePath("root")}));
        ASSERT_TRUE(waitUntilDone(locator));
        const std::shared_ptr<DQDuplicatesController> store = locator->duplicatesController();
        ASSERT_TRUE(store);
        const qsizetype found = store->allDuplicatesGroups().size();
        if (stop) {
            EXPECT_GT(found, 0);
            EXPECT_LT(found, 100);
            EXPECT_EQ(unpreparedAtTheEnd, -1); // no end was announced
        } else {
            // 150 pairs exist, with sizes from 100 to 249 bytes, but the search ends at the 100th
            // group.
            EXPECT_EQ(found, 100);
            EXPECT_EQ(unpreparedAtTheEnd, 0);
        }
        // Applies to the stopped run as well: the groups kept after a stop must be as ready as
        // those of a finished scan.
        EXPECT_EQ(unprepared(*store), 0);
        for (const std::shared_ptr<DQGroup> &group : store->allDuplicatesGroups())
            EXPECT_EQ(group->commonPath(), tree.filePath("root"));
    }
}

TEST_F(DuplicatesLocatorTest, progressRunsFromTheStartToOneHundredWithoutGoingBack)
{
    struct Case
    {
        int buckets; // each of two copies
        QStringList arguments;
        // True when the progress opens at 2 and moves in steps; false when it goes straight to 99
        // and 100. The first two cases, 30 and 31 buckets, sit on either side of that switch.
        bool stepwise;
    } const cases[] = {
        {30, {}, false},
        {31, {}, true},
        {40, {"-OverrideMinSize", "YES", "-MinScanSize", "0.5"}, true}, // none reaches the minimum of 1 MB
    };
    for (const Case &c : cases) {
        // Lives for one pass of the loop, so the size limit of the last case does not reach the
        // others.
        const Arguments arguments(c.arguments);
        dqtest::TempTree tree;
        writeBuckets(tree, c.buckets);
        const auto locator = DQDuplicatesLocator::create();
        const ScanRecorder recorder(locator);
        ASSERT_TRUE(locator->scanPaths({tree.filePath("root")}));
        ASSERT_TRUE(waitUntilDone(locator));
        const QList<double> progress = recorder.progress();
        ASSERT_FALSE(progress.isEmpty()) << c.buckets;
        EXPECT_EQ(progress.last(), 100.0) << c.buckets;
        if (c.stepwise) {
            EXPECT_EQ(progress.first(), 2.0) << c.buckets;
            // More than two values means at least one step was posted between the opening 2 and
            // the closing 100.
            EXPECT_GT(progress.size(), 2) << c.buckets;
        } else {
            EXPECT_EQ(progress, QList<double>({99.0, 100.0}));
        }
        for (qsizetype i = 0; i < progress.size(); ++i) {
            // Catches a share computed from a zero total, which would give NaN or infinity, as
            // could happen when no file reaches the minimum size.
            EXPECT_TRUE(std::isfinite(progress[i]));
            EXPECT_LE(progress[i], 100.0);
            if (i > 0) {
                // Equal neighbours are accepted; only a step back fails.
                EXPECT_GE(progress[i], progress[i - 1]) << c.buckets << " at " << i;
            }
            if (i + 1 < progress.size()) {
                // 100 may appear only as the last value, so a listener can take it as the end.
                EXPECT_LT(progress[i], 100.0) << c.buckets << " before the end";
            }
        }
        EXPECT_EQ(locator->progress(), 100.0);
        // The last notice is the end: "scanFinished" comes after it.
        EXPECT_EQ(recorder.names().last(), DQDuplicatesLocator::scanFinishedNotification());
    }
}

TEST_F(DuplicatesLocatorTest, aNewScanWaitsForTheOneWindingDownAndBothEndCleanly)
{
    dqtest::TempTree tree;
    writeDeepTree(tree);
    const auto first = DQDuplicatesLocator::create();
    const auto second = DQDuplicatesLocator::create();
    const ScanRecorder firstRecorder(first);
    const ScanRecorder secondRecorder(second);
    std::atomic<bool> reached{false};
    std::atomic<bool> secondAsked{false};
    // The first scan stops while the second is already waiting for it.
    const DeepestLevelHook hook([&] {
        // Tells the main thread that the first scan is under way, so the second is asked for while
        // the first is still running.
        reached = true;
        // The wait is bounded at about two seconds, so a failed assertion on the main thread
        // cannot hold the worker forever.
        for (int i = 0; i < 2000 && !secondAsked; ++i)
            std::this_thread::sleep_for(1ms);
        first->stopScan();
    });

    ASSERT_TRUE(first->scanPaths({tree.filePath("root")}));
    ASSERT_TRUE(dqtest::spinUntil([&reached] { return reached.load(); }));
    // Scans only root/b, which leaves out the deep chain, so the hook is not triggered again by
    // the second walk.
    ASSERT_TRUE(second->scanPaths({tree.filePath("root/b")}));
    secondAsked = true;

    ASSERT_TRUE(waitUntilDone(second));
    ASSERT_TRUE(waitUntilDone(first));
    EXPECT_FALSE(firstRecorder.saw(DQDuplicatesLocator::scanFinishedNotification()));
    EXPECT_FALSE(first->duplicatesController());
    EXPECT_EQ(secondRecorder.count(DQDuplicatesLocator::scanFinishedNotification()), 1);
    ASSERT_TRUE(second->duplicatesController());
    // The stopped first scan takes nothing from the second, which finds all twenty pairs written
    // under root/b.
    EXPECT_EQ(second->duplicatesController()->count(), 20u);
}

TEST_F(DuplicatesLocatorTest, aLocatorDroppedWhileItsWorkerRunsWindsDownSafely)
{
    dqtest::TempTree tree;
    writeDeepTree(tree);
    auto locator = DQDuplicatesLocator::create();
    // Observes the lifetime without extending it; a second shared pointer here would keep the
    // locator alive and defeat the test.
    const std::weak_ptr<DQDuplicatesLocator> watched = locator;
    std::atomic<int> finished{0};
    // The locator is named by its bare address, so the observer does not keep it alive either.
    const auto id = DQNotificationCenter::defaultCenter().addObserver(
        DQDuplicatesLocator::scanFinishedNotification(), static_cast<const void *>(locator.get()), nullptr,
        [&finished](const DQNotification &) { ++finished; });
    std::atomic<bool> dropped{false};
    // Holds the worker at the depth limit until the test has let go of its pointer, so the drop
    // falls in the middle of the walk. The wait is bounded here too.
    const DeepestLevelHook hook([&dropped] {
        for (int i = 0; i < 2000 && !dropped; ++i)
            std::this_thread::sleep_for(1ms);
    });

    ASSERT_TRUE(locator->scanPaths({tree.filePath("root")}));
    locator.reset();
    dropped = true;
    // With the test's pointer gone, the object expires only once the worker has released its own
    // reference.
    EXPECT_TRUE(dqtest::spinUntil([&watched] { return watched.expired(); }, 20s));
    // Dropping the locator is not a stop: the scan runs to its end and announces it exactly once.
    EXPECT_EQ(finished.load(), 1);
    // The observer writes to a local counter, and the center outlives the test, so it has to be
    // removed before the counter goes.
    DQNotificationCenter::defaultCenter().removeObserver(id);
}

} // namespace
