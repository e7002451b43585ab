/*
 * Checks the store of duplicate groups: its lists, its totals by category, the search filter, the
 * notices it sends and the export of marked files. Groups enter through the add methods; removals,
 * moves and filter changes then update the lists and totals and announce the change to observers
 * on the main thread. A filter is matched at once in a small store and on the thread pool in a
 * large one, with the result delivered later through the event loop. The export tests put a fake
 * panel in the user's place and read back what was written.
 */
#include "engine/DQDuplicatesController.h"

#include "engine/DQExportPanel.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQMetaGroup.h"
#include "engine/DQMetaGroupID.h"
#include "engine/DQNodeType.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQPath.h"
#include "platform/DQStandardFolders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using Groups = DQDuplicatesController::Groups;
using Files = DQDuplicatesController::Files;

// Makes a node without touching the disk; the store works on recorded paths and sizes, so most
// paths in these tests do not exist.
std::shared_ptr<DQFile> makeFile(const QString &path, int nodeType, quint64 sizeOnDisk)
{
    auto file = DQFile::create(path, QString(), sizeOnDisk, sizeOnDisk);
    file->setType(nodeType);
    return file;
}

// A group of identical files at the paths, each taking sizeOnDisk bytes.
std::shared_ptr<DQGroup> makeGroup(const QStringList &paths, int nodeType = DQNodeTypePicture, quint64 sizeOnDisk = 100)
{
    // Stays null until the first path creates the group; the later files join it. An empty list of
    // paths would therefore return null.
    std::shared_ptr<DQGroup> group;
    for (const QString &path : paths) {
        auto file = makeFile(path, nodeType, sizeOnDisk);
        if (group)
            group->addFile(file);
        else
            group = DQGroup::create(file);
    }
    return group;
}

// The index refers to the members as they are now: after a removal the later ones move up, so
// index 0 can name a different file on the next call. An index past the end throws.
std::shared_ptr<DQFile> member(const std::shared_ptr<DQGroup> &group, size_t index)
{
    return group->childrenSnapshot().at(index);
}

// Texts as standard strings, so a failed comparison prints them readably.
using Texts = std::vector<std::string>;

Texts texts(const QStringList &list)
{
    Texts out;
    for (const QString &text : list)
        out.push_back(text.toStdString());
    return out;
}

// Sorted, so that the comparisons do not depend on the order in which the store lists its files.
Texts pathsOf(const Files &files)
{
    QStringList paths;
    for (const auto &file : files)
        paths << file->path();
    paths.sort();
    return texts(paths);
}

// Left in the store's own order, unlike the paths above, because that order is part of what the
// tests check.
QList<int> categoriesOf(const DQDuplicatesController &store)
{
    QList<int> ids;
    for (const auto &total : store.metaGroups())
        ids << total->groupID();
    return ids;
}

class DuplicatesControllerTest : public ::testing::Test
{
protected:
    struct HolidayGroups
    {
        std::shared_ptr<DQGroup> holiday, letters, more;
    };
    // Three groups, the first and last with a member below a folder "holiday" (in either case).
    HolidayGroups addHolidayGroups()
    {
        // The sizes 100, 10 and 1000 differ so that a total shows which groups it includes: 2200
        // is the first and last group with two copies each, and 2220 would include the letters.
        HolidayGroups groups{makeGroup({"/home/ann/Holiday/a.jpg", "/backup/a.jpg"}, DQNodeTypePicture, 100),
                             makeGroup({"/home/ann/letters/b.pdf", "/backup/b.pdf"}, DQNodeTypeDocument, 10),
                             makeGroup({"/backup/holiday/c.jpg", "/home/ann/c.jpg"}, DQNodeTypePicture, 1000)};
        store.addGroupsArray({groups.holiday, groups.letters, groups.more});
        return groups;
    }
    // Records the phases of the store's "duplicatesGroups" notices, checking each arrives on the
    // main thread.
    void recordGroupNotices(QStringList &notices)
    {
        // The list is captured by reference, so it must outlive the changes a test makes to the
        // store.
        store.addObserver(QString("duplicatesGroups"), &context, [&notices](DQChangePhase phase, const QString &) {
            notices << (phase == DQChangePhase::WillChange ? "will" : "did");
            EXPECT_TRUE(DQMainThread::isMainThread());
        });
    }

    // Declared before the context, so it is destroyed after it: the observations end while the
    // store still exists.
    DQDuplicatesController store;
    QObject context; // ends every observation made in a test
};

TEST_F(DuplicatesControllerTest, aNewStoreIsEmpty)
{
    EXPECT_EQ(store.count(), 0u);
    EXPECT_EQ(store.size(), 0u);
    ASSERT_EQ(store.metaGroups().size(), 1);
    EXPECT_EQ(store.metaGroups().first(), store.mainMetaGroup());
    EXPECT_EQ(store.mainMetaGroup()->groupID(), DQMetaGroupIDAllFiles);
    EXPECT_TRUE(store.allFiles().isEmpty());
    EXPECT_TRUE(store.duplicatesGroups().isEmpty());
    EXPECT_TRUE(store.allDuplicatesGroups().isEmpty());
}

// The totals count all copies, not just the surplus ones. Pictures come to 2 * 100 + 2 * 1000 =
// 2200 in 4 files, and the whole store to 2230 in 2 + 3 + 2 = 7 files. Pictures stay ahead of
// documents because their first group was added first.
TEST_F(DuplicatesControllerTest, categoriesAreTotalledInTheOrderFirstMetAndCountEveryCopy)
{
    store.addGroup(makeGroup({"/p/a.jpg", "/q/a.jpg"}, DQNodeTypePicture, 100));
    store.addGroup(makeGroup({"/p/b.pdf", "/q/b.pdf", "/r/b.pdf"}, DQNodeTypeDocument, 10));
    store.addGroupsArray({makeGroup({"/p/c.jpg", "/q/c.jpg"}, DQNodeTypePicture, 1000)});

    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDPictures, DQMetaGroupIDDocuments}));
    const auto pictures = store.metaGroups().at(1);
    EXPECT_EQ(pictures->count(), 2u);
    EXPECT_EQ(pictures->filesCount(), 4u);
    EXPECT_EQ(pictures->size(), 2 * 100u + 2 * 1000u);
    EXPECT_EQ(store.count(), 3u);
    EXPECT_EQ(store.mainMetaGroup()->filesCount(), 7u);
    EXPECT_EQ(store.size(), 2 * 100u + 3 * 10u + 2 * 1000u);
    EXPECT_EQ(store.allFiles().size(), 7);

    // A recount over the same groups comes to the same totals, in the same order, as new objects.
    const auto before = store.mainMetaGroup();
    store.recalcMetaGroups();
    EXPECT_NE(store.mainMetaGroup(), before);
    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDPictures, DQMetaGroupIDDocuments}));
    EXPECT_EQ(store.size(), 2 * 100u + 3 * 10u + 2 * 1000u);
}

TEST_F(DuplicatesControllerTest, aGroupStaysUntilFewerThanTwoMembersRemain)
{
    const auto group = makeGroup({"/p/a.jpg", "/q/a.jpg", "/r/a.jpg"});
    const auto other = makeGroup({"/p/z.jpg", "/q/z.jpg"});
    store.addGroupsArray({group, other});
    // Set by hand to a nonzero value, so that the 0 expected below shows that the removal changed
    // it.
    group->setRemovedFilesCount(1);

    store.removeFile(member(group, 0));
    ASSERT_EQ(store.allDuplicatesGroups(), (Groups{group, other}));
    EXPECT_EQ(group->childrenCount(), 2u);
    EXPECT_EQ(group->removedFilesCount(), 0u);
    EXPECT_EQ(pathsOf(store.allFiles()), (Texts{"/p/z.jpg", "/q/a.jpg", "/q/z.jpg", "/r/a.jpg"}));

    // Index 0 now names another file than before. This removal leaves a single member, which is no
    // duplicate of anything, so the group goes and that last file leaves the list of all files
    // with it.
    store.removeFile(member(group, 0));
    EXPECT_EQ(store.allDuplicatesGroups(), (Groups{other}));
    EXPECT_EQ(pathsOf(store.allFiles()), (Texts{"/p/z.jpg", "/q/z.jpg"}));

    // A file the store no longer knows changes nothing.
    store.removeFile(makeFile("/p/z.jpg.unknown", DQNodeTypePicture, 1));
    EXPECT_EQ(store.allDuplicatesGroups(), (Groups{other}));
}

// The notices are nested: count opens first and closes last, around the lists and the category
// totals. An observer that reads the count on its closing notice therefore sees the new value.
TEST_F(DuplicatesControllerTest, removingFilesRecountsBeforeTheCountIsAnnounced)
{
    const auto group = makeGroup({"/p/a.jpg", "/q/a.jpg"});
    store.addGroupsArray({group, makeGroup({"/p/b.pdf", "/q/b.pdf"}, DQNodeTypeDocument)});
    QStringList notices;
    // A value the store cannot have here, so the 1 expected below must have been read by the
    // observer.
    quint64 countSeen = 99;
    store.addObserver(QString("count"), &context, [&](DQChangePhase phase, const QString &key) {
        notices << (phase == DQChangePhase::WillChange ? "will " : "did ") + key;
        if (phase == DQChangePhase::DidChange)
            countSeen = store.count();
    });
    for (const char *key : {"allFiles", "duplicatesGroups", "metaGroups"}) {
        store.addObserver(QString(key), &context, [&](DQChangePhase phase, const QString &name) {
            notices << (phase == DQChangePhase::WillChange ? "will " : "did ") + name;
        });
    }

    // Takes one of two members away, so the whole picture group goes and its category disappears
    // from the totals as well.
    store.removeFiles({member(group, 1)});

    EXPECT_EQ(texts(notices), (Texts{"will count", "will allFiles", "will duplicatesGroups", "will metaGroups",
                                     "did metaGroups", "did duplicatesGroups", "did allFiles", "did count"}));
    EXPECT_EQ(countSeen, 1u);
    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDDocuments}));
    EXPECT_EQ(pathsOf(store.allFiles()), (Texts{"/p/b.pdf", "/q/b.pdf"}));
}

TEST_F(DuplicatesControllerTest, removedFilesAndLoudlyRemovedGroupsLeaveTheTotals)
{
    const auto first = makeGroup({"/p/a.jpg", "/q/a.jpg", "/r/a.jpg"});
    const auto second = makeGroup({"/p/b.pdf", "/q/b.pdf"}, DQNodeTypeDocument);
    const auto third = makeGroup({"/p/c.mov", "/q/c.mov"}, DQNodeTypeMovie);
    store.addGroupsArray({first, second, third});

    // Marking the nodes does not change the store by itself; the sweep two lines on acts on the
    // marks. The first group goes from three members to two and stays, while the second goes from
    // two to one and is dropped together with its unmarked file.
    member(first, 0)->setWasRemoved(true);
    member(second, 1)->setWasRemoved(true);
    store.removeDeletedFiles();
    EXPECT_EQ(store.allDuplicatesGroups(), (Groups{first, third}));
    EXPECT_EQ(pathsOf(store.allFiles()), (Texts{"/p/c.mov", "/q/a.jpg", "/q/c.mov", "/r/a.jpg"}));
    EXPECT_EQ(store.count(), 2u);

    int groupNotices = 0;
    store.addObserver(QString("duplicatesGroups"), &context, [&](DQChangePhase, const QString &) { ++groupNotices; });
    store.removeGroupsLoud({third});
    EXPECT_EQ(store.allDuplicatesGroups(), (Groups{first}));
    EXPECT_EQ(pathsOf(store.allFiles()), (Texts{"/q/a.jpg", "/r/a.jpg"}));
    // One removal gives two notices, one before and one after the change.
    EXPECT_EQ(groupNotices, 2);
    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDPictures}));
    // The two remaining copies in the first group take 100 bytes each.
    EXPECT_EQ(store.size(), 200u);

    store.removeGroup(first);
    EXPECT_TRUE(store.allDuplicatesGroups().isEmpty());
    EXPECT_TRUE(store.allFiles().isEmpty());
}

// Matching ignores case, and one matching member keeps its whole group. The size therefore counts
// both copies in each kept group, although just one path in each contains the searched text.
TEST_F(DuplicatesControllerTest, theFilterKeepsGroupsWithAMatchingMemberAndTheTotalsFollowIt)
{
    const auto [holiday, letters, more] = addHolidayGroups();

    QStringList notices;
    recordGroupNotices(notices);
    store.setFilter({DQMemberFilter::Path, "HOLIDAY"});

    // The notices are already there when setFilter returns, because a store with six members is
    // matched on the calling thread.
    EXPECT_EQ(texts(notices), (Texts{"will", "did"}));
    EXPECT_EQ(store.duplicatesGroups(), (Groups{holiday, more}));
    // The unfiltered list keeps its three groups; a filter hides groups and does not remove them.
    EXPECT_EQ(store.allDuplicatesGroups().size(), 3);
    EXPECT_EQ(store.count(), 2u);
    EXPECT_EQ(store.size(), 2 * 100u + 2 * 1000u);
    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDPictures}));

    // An empty text clears the filter, and the hidden group comes back in its old place.
    store.setFilter({DQMemberFilter::Path, ""});
    EXPECT_EQ(store.duplicatesGroups(), (Groups{holiday, letters, more}));
    EXPECT_EQ(store.count(), 3u);
    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDPictures, DQMetaGroupIDDocuments}));
}

// Sets how many members a store matches on the calling thread, for one test.
class InlineMatchLimit
{
public:
    // The limit is static and so shared by all stores. The old value is saved in the initializer,
    // before the body overwrites it.
    explicit InlineMatchLimit(qsizetype members) : m_before(DQDuplicatesController::inlineMatchLimit())
    {
        DQDuplicatesController::setInlineMatchLimit(members);
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~InlineMatchLimit() { DQDuplicatesController::setInlineMatchLimit(m_before); }

private:
    qsizetype m_before;
};

// Lets every matching task end and its result, stale or not, reach the main thread.
void deliverEveryMatch()
{
    // The order matters: tasks hand their results to the main thread, so the event loop is run
    // after the tasks have ended. Running it first could finish before a result was queued.
    QThreadPool::globalInstance()->waitForDone();
    dqtest::spinFor(std::chrono::milliseconds(20));
}

// A group whose members changed, or left or joined a search, is judged as it is now: the verdicts
// are kept between reads.
TEST_F(DuplicatesControllerTest, theFilteredListFollowsMembersThatLeaveOrMove)
{
    const auto holiday = makeGroup({"/home/ann/Holiday/a.jpg", "/backup/a.jpg", "/old/a.jpg"});
    const auto letters = makeGroup({"/home/ann/letters/b.pdf", "/backup/b.pdf"}, DQNodeTypeDocument, 10);
    store.addGroupsArray({holiday, letters});
    store.setFilter({DQMemberFilter::Path, "holiday"});
    ASSERT_EQ(store.duplicatesGroups(), (Groups{holiday}));

    // Only one of the two members moves, and that is enough to bring the group into the filtered
    // list.
    store.changeFilePath("/backup/b.pdf", "/backup/holiday/b.pdf");
    EXPECT_EQ(store.duplicatesGroups(), (Groups{holiday, letters}));
    // Removes the one matching member. The group still has two files and stays in the store, but
    // no longer matches the search.
    store.removeFiles({member(holiday, 0)});
    EXPECT_EQ(store.duplicatesGroups(), (Groups{letters}));
    EXPECT_EQ(store.count(), 1u);
    store.changeFilePath("/backup/holiday/b.pdf", "/backup/b.pdf");
    EXPECT_TRUE(store.duplicatesGroups().isEmpty());
}

TEST_F(DuplicatesControllerTest, aLargeStoreAppliesOnlyTheNewestFilterOnceItsMatchingIsDone)
{
    // With a limit of 0 even this small store matches on the thread pool, which gives the test a
    // gap between asking for a filter and seeing it applied.
    const InlineMatchLimit matchElsewhere(0);
    const auto [holiday, letters, more] = addHolidayGroups();
    QStringList notices;
    recordGroupNotices(notices);

    store.setFilter({DQMemberFilter::Path, "letters"});
    // Replaces the first request before the event loop has run, so the result for "letters" is out
    // of date when it arrives and must not be applied or announced.
    store.setFilter({DQMemberFilter::Path, "HOLIDAY"});
    // Asked for, not yet applied: the lists are as they were.
    EXPECT_TRUE(notices.isEmpty());
    // Two filters are told apart here: filter() is the one last asked for, and appliedFilter() is
    // the one the lists currently follow.
    EXPECT_EQ(store.filter(), (DQMemberFilter{DQMemberFilter::Path, "HOLIDAY"}));
    EXPECT_TRUE(store.appliedFilter().isEmpty());
    EXPECT_EQ(store.duplicatesGroups().size(), 3);

    deliverEveryMatch();
    // One pair of notices for two requests shows that the older result was dropped silently.
    EXPECT_EQ(texts(notices), (Texts{"will", "did"}));
    EXPECT_EQ(store.appliedFilter(), store.filter());
    EXPECT_EQ(store.duplicatesGroups(), (Groups{holiday, more}));
    EXPECT_EQ(store.count(), 2u);
    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDPictures}));

    // Clearing needs no matching: it applies at once, and a search still matching is dropped.
    notices.clear();
    store.setFilter({DQMemberFilter::Path, "letters"});
    store.setFilter({DQMemberFilter::Path, ""});
    EXPECT_EQ(texts(notices), (Texts{"will", "did"}));
    deliverEveryMatch();
    // Unchanged after the abandoned match has ended, so its late result neither announced anything
    // nor hid groups again.
    EXPECT_EQ(texts(notices), (Texts{"will", "did"}));
    EXPECT_EQ(store.duplicatesGroups(), (Groups{holiday, letters, more}));
    EXPECT_EQ(store.count(), 3u);
}

// The three changes turn the finished match around: the first group loses its matching member, the
// second gains one, and the third leaves the store although it matched. Applying the old result
// unaltered would show the first and third groups; the right answer is the second alone.
TEST_F(DuplicatesControllerTest, changesMadeWhileAFilterIsMatchedCountInItsResult)
{
    const InlineMatchLimit matchElsewhere(0);
    const auto holiday = makeGroup({"/home/ann/Holiday/a.jpg", "/backup/a.jpg", "/old/a.jpg"});
    const auto letters = makeGroup({"/home/ann/letters/b.pdf", "/backup/b.pdf"}, DQNodeTypeDocument, 10);
    const auto gone = makeGroup({"/home/holiday/c.jpg", "/backup/c.jpg"});
    store.addGroupsArray({holiday, letters, gone});

    store.setFilter({DQMemberFilter::Path, "holiday"});
    // The matching is over and its result on its way, made from the list before these changes.
    QThreadPool::globalInstance()->waitForDone();
    store.removeFiles({member(holiday, 0)});
    store.changeFilePath("/backup/b.pdf", "/backup/holiday/b.pdf");
    store.removeGroupsLoud({gone});
    deliverEveryMatch();

    EXPECT_EQ(store.appliedFilter(), store.filter());
    EXPECT_EQ(store.duplicatesGroups(), (Groups{letters}));
    EXPECT_EQ(store.count(), 1u);
    EXPECT_EQ(categoriesOf(store), (QList<int>{DQMetaGroupIDAllFiles, DQMetaGroupIDDocuments}));
}

// The store is destroyed while its task may still be running or its result still be queued. There
// is nothing left to inspect, so the test passes if the late delivery does not crash.
TEST_F(DuplicatesControllerTest, aStoreGoneBeforeItsMatchEndsIsLeftAlone)
{
    const InlineMatchLimit matchElsewhere(0);
    // Held by pointer so that it can be destroyed in the middle of the test, before the match is
    // delivered.
    auto doomed = std::make_unique<DQDuplicatesController>();
    doomed->addGroup(makeGroup({"/home/ann/Holiday/a.jpg", "/backup/a.jpg"}));
    doomed->setFilter({DQMemberFilter::Path, "holiday"});
    doomed.reset();
    deliverEveryMatch();
    SUCCEED();
}

TEST_F(DuplicatesControllerTest, filterTextIsMatchedLiterally)
{
    // These characters have a meaning of their own in format strings, quoting or escaping, and
    // must be taken as plain text in a search.
    for (const QString text : {"50%", "it's", "a\\b", "%@"}) {
        // This local hides the helper function of the same name, so the messages in the loop
        // convert their text with toStdString().
        DQDuplicatesController texts;
        const auto matching = makeGroup({"/p/x " + text + " y.txt", "/q/copy.txt"}, DQNodeTypeDocument);
        // Holds the same letters and digits without the special characters: "50" where the search
        // asks for "50%", "its" for "it's". A search that dropped or interpreted those characters
        // could match it too.
        const auto lookalike = makeGroup({"/p/x 50 its ab @ y.txt", "/q/other.txt"}, DQNodeTypeDocument);
        texts.addGroupsArray({matching, lookalike});
        // The text is part of the file name, so a search by path and one by title must find the
        // same group.
        for (const auto field : {DQMemberFilter::Path, DQMemberFilter::Title}) {
            texts.setFilter({field, text});
            EXPECT_EQ(texts.duplicatesGroups(), (Groups{matching})) << text.toStdString();
            EXPECT_EQ(texts.count(), 1u) << text.toStdString();
        }
    }
}

// A group with marked members gives one path per line and then a blank line; a group without any
// gives nothing, not even the blank line. With nothing marked the text is empty.
TEST_F(DuplicatesControllerTest, exportTextListsMarkedMembersGroupByGroup)
{
    const auto two = makeGroup({"/p/a.jpg", "/q/a.jpg", "/r/a.jpg"});
    const auto one = makeGroup({"/p/b.pdf", "/q/b.pdf"}, DQNodeTypeDocument);
    const auto none = makeGroup({"/p/c.mov", "/q/c.mov"}, DQNodeTypeMovie);
    store.addGroupsArray({two, one, none});
    EXPECT_EQ(store.exportText(), QString());

    member(two, 0)->setNeedToRemove(true);
    member(two, 2)->setNeedToRemove(true);
    member(one, 1)->setNeedToRemove(true);
    EXPECT_EQ(store.exportText(), QString("/p/a.jpg\n/r/a.jpg\n\n/q/b.pdf\n\n"));

    // The export lists every group, also those the search hides.
    store.setFilter({DQMemberFilter::Path, "c.mov"});
    EXPECT_EQ(store.exportText(), QString("/p/a.jpg\n/r/a.jpg\n\n/q/b.pdf\n\n"));
}

// The decision rests on the whole folder name: ".Trash" and ".Trash-1000" count, while ".Trashcan"
// and "my.Trashy" merely contain the word. A plain "Trash" counts below the user's data folder but
// not directly below the home folder.
TEST_F(DuplicatesControllerTest, aFileMovedIntoATrashFolderIsDropped)
{
    const struct
    {
        QString toPath;
        bool dropped;
    } cases[] = {
        {"/home/ann/.Trash/a.jpg", true},
        {"/media/usb/.Trash-1000/files/a.jpg", true},
        {DQStandardFolders::dataHome() + "/Trash/files/a.jpg", true},
        {"/home/ann/my.Trashy/a.jpg", false},
        {"/home/ann/.Trashcan/a.jpg", false},
        {"/home/ann/Trash/a.jpg", false},
    };
    for (const auto &c : cases) {
        DQDuplicatesController moves;
        // Three members, so that the group outlives the loss of one and its count can tell the
        // outcomes apart: 2 when the file was dropped, 3 when it was just moved.
        const auto group = makeGroup({"/p/a.jpg", "/q/a.jpg", "/r/a.jpg"});
        const auto moved = member(group, 0);
        moves.addGroup(group);

        moves.changeFilePath("/p/a.jpg", c.toPath);

        const QStringList expected =
            c.dropped ? QStringList{"/q/a.jpg", "/r/a.jpg"} : QStringList{"/q/a.jpg", "/r/a.jpg", c.toPath};
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        EXPECT_EQ(pathsOf(moves.allFiles()), texts(sortedExpected)) << c.toPath.toStdString();
        EXPECT_EQ(group->childrenCount(), c.dropped ? 2u : 3u) << c.toPath.toStdString();
        // A file that stays must carry its new path in the node itself, not just in the store's
        // list.
        if (!c.dropped) {
            EXPECT_EQ(moved->path(), c.toPath);
        }
    }
}

TEST_F(DuplicatesControllerTest, changingAnUnknownPathOrOntoTheSamePathKeepsTheTable)
{
    store.addGroup(makeGroup({"/p/a.jpg", "/q/a.jpg"}));
    store.changeFilePath("/nowhere/a.jpg", "/elsewhere/a.jpg");
    // Old and new path are the same here, so a move that took the old entry out after putting the
    // new one in would lose the file.
    store.changeFilePath("/p/a.jpg", "/p/a.jpg");
    EXPECT_EQ(pathsOf(store.allFiles()), (Texts{"/p/a.jpg", "/q/a.jpg"}));
}

TEST_F(DuplicatesControllerTest, removalsFromAWorkerChangeTheListsOnTheMainThread)
{
    const auto group = makeGroup({"/p/a.jpg", "/q/a.jpg"});
    store.addGroup(group);
    // Records what an observer finds in the lists at each notice: before the change still 1 group
    // with 2 files, after it none of either.
    struct Seen
    {
        DQChangePhase phase;
        bool onMainThread;
        qsizetype groups;
        qsizetype files;
    };
    QList<Seen> seen;
    QStringList order;
    store.addObserver(QString("duplicatesGroups"), &context, [&](DQChangePhase phase, const QString &) {
        seen.append({phase, DQMainThread::isMainThread(), store.allDuplicatesGroups().size(), store.allFiles().size()});
        order << (phase == DQChangePhase::WillChange ? "will" : "did");
        // Main-thread work queued during the change (a view's next read) must not get in
        // between: it runs only once the whole change has been announced.
        if (phase == DQChangePhase::WillChange)
            DQMainThread::runAsync([&] { order << "reader"; });
    });

    // Written by the worker and read by the main thread, hence atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        store.removeFiles({member(group, 0)});
        done = true;
    });
    // The main thread must keep its event loop running here, because the worker's removal is
    // carried out on it; joining the worker first would leave each waiting for the other. The
    // three entries awaited are the two notices and the queued reader.
    EXPECT_TRUE(dqtest::spinUntil([&] { return done.load() && order.size() == 3; }));
    worker.join();

    EXPECT_EQ(order.join(' ').toStdString(), "will did reader");

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].phase, DQChangePhase::WillChange);
    EXPECT_TRUE(seen[0].onMainThread);
    EXPECT_EQ(seen[0].groups, 1);
    EXPECT_EQ(seen[0].files, 2);
    EXPECT_EQ(seen[1].phase, DQChangePhase::DidChange);
    EXPECT_TRUE(seen[1].onMainThread);
    EXPECT_EQ(seen[1].groups, 0);
    EXPECT_EQ(seen[1].files, 0);
    EXPECT_EQ(store.count(), 0u);
}

// Once quitting has begun, the removal no longer goes through the main thread, so joining without
// running the event loop does not hang. The lists and the count are still brought up to date, but
// no observer is told.
TEST_F(DuplicatesControllerTest, aRemovalWhileQuittingIsStillMadeWithoutNotices)
{
    const auto group = makeGroup({"/p/a.jpg", "/q/a.jpg"});
    store.addGroup(group);
    int notices = 0;
    store.addObserver(QString("duplicatesGroups"), &context, [&](DQChangePhase, const QString &) { ++notices; });

    DQMainThread::beginQuitting();
    std::thread worker([&] { store.removeFiles({member(group, 0)}); });
    worker.join(); // the worker does not wait for the main thread once quitting began
    // The quitting state is shared by the whole process and would otherwise change how later tests
    // behave.
    DQMainThread::resetQuittingForTesting();

    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(store.allDuplicatesGroups().isEmpty());
    EXPECT_TRUE(store.allFiles().isEmpty());
    EXPECT_EQ(store.count(), 0u);
}

// --- export ---

class FakeExportPanel : public DQExportPanel
{
public:
    // Keeps the three texts it was given and returns the prepared answer at once, so an export
    // runs through without a user.
    std::optional<QString> chooseExportPath(const QString &placeholderName, const QString &title,
                                            const QString &buttonTitle) override
    {
        asked = {placeholderName, title, buttonTitle};
        return answer;
    }
    // Keeps the callback instead of calling it, so a test decides when the error counts as
    // dismissed and can look at the state before that.
    void showExportError(const QString &message, const QString &details, std::function<void()> dismissed) override
    {
        ++errorsShown;
        errorMessage = message;
        errorDetails = details;
        dismiss = std::move(dismissed);
    }

    // Empty unless a test sets it, which stands for a user who cancels.
    std::optional<QString> answer;
    QStringList asked;
    int errorsShown = 0;
    QString errorMessage;
    QString errorDetails;
    std::function<void()> dismiss;
};

class DuplicatesExportTest : public DuplicatesControllerTest
{
protected:
    void SetUp() override
    {
        // Listens just to notices posted by this store, and counts them so that a missing and a
        // repeated notice both show.
        DQNotificationCenter::defaultCenter().addObserver("DQExportPanelDidClose", &store, &context,
                                                          [this](const DQNotification &) { ++closed; });
        DQLog::setSinkForTesting([this](const QString &line) { logLines << line; });
        marked = makeGroup({tree.filePath("a.jpg"), tree.filePath("b.jpg")});
        // Marks the second member alone, so the exported text must hold b.jpg and not a.jpg.
        member(marked, 1)->setNeedToRemove(true);
    }
    // The sink refers to this fixture, so it has to be taken out before the fixture is destroyed.
    void TearDown() override { DQLog::setSinkForTesting(nullptr); }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // Returns a marker text when the file cannot be opened, which keeps an absent file apart
        // from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    dqtest::TempTree tree;
    FakeExportPanel panel;
    std::shared_ptr<DQGroup> marked;
    int closed = 0;
    QStringList logLines;
};

TEST_F(DuplicatesExportTest, cancellingPostsTheCloseNoticeOnceAndWritesNothing)
{
    store.addGroup(marked);
    store.exportSelectedDupes(&panel);

    EXPECT_EQ(texts(panel.asked), texts({DQLocalizedStrings::localizedString("ExportPanel_FileNamePlaceholder"),
                                         DQLocalizedStrings::localizedString("ExportPanel_Title"),
                                         DQLocalizedStrings::localizedString("ExportPanel_Export", "Buttons")}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panel.errorsShown, 0);
    // The tree is empty even though the marked group names paths in it: those are nodes without
    // files, so anything found here would come from the export.
    EXPECT_TRUE(QDir(tree.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(DuplicatesExportTest, theChosenFileGetsTheMarkedPathsAsUtf8)
{
    const auto accented =
        makeGroup({tree.filePath(QString::fromUtf8("Café.txt")), tree.filePath("d.txt")}, DQNodeTypeDocument);
    member(accented, 0)->setNeedToRemove(true);
    store.addGroupsArray({marked, accented});
    panel.answer = tree.filePath("list.txt");

    store.exportSelectedDupes(&panel);

    // The groups appear in the order they were added, and the accented name takes the two bytes of
    // UTF-8 for its last letter before the dot.
    EXPECT_EQ(contents(tree.filePath("list.txt")),
              (tree.filePath("b.jpg") + "\n\n" + tree.filePath(QString::fromUtf8("Café.txt")) + "\n\n").toUtf8());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panel.errorsShown, 0);
}

// The byte E9 followed by a dot is not valid UTF-8. The export has to write back that single byte,
// since a replacement character or a re-encoded letter would name a different file.
TEST_F(DuplicatesExportTest, aNameThatIsNotUtf8IsWrittenAsItsOwnBytes)
{
    const QByteArray folder = DQPath::toNative(tree.path());
    const QString latin1 = DQPath::fromNative(folder + "/caf\xE9.txt");
    const auto group = makeGroup({latin1, tree.filePath("e.txt")}, DQNodeTypeDocument);
    member(group, 0)->setNeedToRemove(true);
    store.addGroup(group);
    panel.answer = tree.filePath("list.txt");

    store.exportSelectedDupes(&panel);

    EXPECT_EQ(contents(tree.filePath("list.txt")), folder + "/caf\xE9.txt\n\n");
}

// Having nothing to list is not an error and not a cancellation: the chosen file is still created,
// and the close notice is posted.
TEST_F(DuplicatesExportTest, nothingMarkedWritesAnEmptyFile)
{
    member(marked, 1)->setNeedToRemove(false);
    store.addGroup(marked);
    panel.answer = tree.filePath("empty.txt");

    store.exportSelectedDupes(&panel);

    EXPECT_TRUE(QFileInfo::exists(tree.filePath("empty.txt")));
    EXPECT_EQ(contents(tree.filePath("empty.txt")), QByteArray());
    EXPECT_EQ(closed, 1);
}

// The extension is appended and not exchanged: "list" becomes "list.txt" and "list.md" becomes
// "list.md.txt". "LIST.TXT" stays as it is, because the check ignores case.
TEST_F(DuplicatesExportTest, aPathWithoutTheTextExtensionGetsIt)
{
    store.addGroup(marked);
    for (const QString name : {"list", "list.md", "LIST.TXT"}) {
        panel.answer = tree.filePath(name);
        store.exportSelectedDupes(&panel);
    }
    EXPECT_EQ(texts(QDir(tree.path()).entryList(QDir::Files, QDir::Name)),
              (Texts{"LIST.TXT", "list.md.txt", "list.txt"}));
    // One close notice for each of the three exports.
    EXPECT_EQ(closed, 3);
}

TEST_F(DuplicatesExportTest, aFailedWriteShowsTheErrorAndPostsOnlyWhenItIsDismissed)
{
    store.addGroup(marked);
    // The folder does not exist, which makes the write fail; the export must not create it.
    panel.answer = tree.filePath("missing/list.txt");

    store.exportSelectedDupes(&panel);

    EXPECT_FALSE(QFileInfo::exists(tree.filePath("missing")));
    EXPECT_EQ(panel.errorsShown, 1);
    EXPECT_FALSE(panel.errorMessage.isEmpty());
    EXPECT_TRUE(panel.errorDetails.contains("list.txt"));
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines.first().startsWith("Error saving list of selected dupes: ")) << logLines.first().toStdString();
    // The panel counts as open while its error is showing, so nothing is posted yet.
    EXPECT_EQ(closed, 0);

    ASSERT_TRUE(panel.dismiss);
    panel.dismiss();
    // A second call to the same callback must not post the close notice again.
    panel.dismiss();
    EXPECT_EQ(closed, 1);
}

// Just the folder is locked, while the list file keeps its own permissions. Overwriting it in
// place could therefore still get through and destroy the old content, whereas the export is
// expected to fail and leave the old list complete.
TEST_F(DuplicatesExportTest, aFailedWriteKeepsTheEarlierListWhole)
{
    const QString folder = tree.mkdir("locked");
    const QString earlier = tree.write("locked/list.txt", "earlier list\n");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Some users, such as root, can write in spite of the permissions, and then the failure cannot
    // be provoked. The folder is unlocked before skipping so that the tree can be cleaned up.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions do not bind this user";
    }
    store.addGroup(marked);
    panel.answer = earlier;

    store.exportSelectedDupes(&panel);
    // Unlocked before the checks, so that a failing one does not leave a locked folder behind.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(contents(earlier), QByteArray("earlier list\n"));
    // Hidden entries are listed too, so a temporary file left over from the failed write would
    // show up.
    EXPECT_EQ(texts(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)),
              (Texts{"list.txt"}));
    EXPECT_EQ(panel.errorsShown, 1);
    EXPECT_EQ(closed, 0);
}

} // namespace
