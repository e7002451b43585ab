/*
 * Drives the selecting controller over made-up groups, with a display, a delegate and a poster
 * that record what they hear. Marking runs on the controller's own queue, so a test queues its
 * gestures, lets the controller settle, and then reads the marks, the counts of the groups and the
 * recorded calls. Marks are compared as one character for each member, in group order. Further
 * tests hold the queue to its call order and let a window or the controller itself go away while
 * work is under way.
 */
#include "selection/DQSelectingController.h"

#include "engine/DQPathComponent.h"
#include "engine/DQPathComponentKind.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "selection/DQAutoselector.h"
#include "selection/DQSelectionTestSupport.h"

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace dqselectiontest;
using Groups = DQSelectingController::Groups;

namespace {

// Expected texts come from the string table and not from literals, so the tests do not depend on
// the wording.
QString text(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromUtf8(key), QStringLiteral("Localizable"));
}

// Waits the way the main thread must never wait in the product: without serving its queue.
bool waitWithoutServing(const std::function<bool()> &predicate)
{
    // The deadline turns a deadlock into a failed test instead of a hang; the steady clock keeps
    // it unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

QString countText(const char *key, quint64 count)
{
    return DQLocalizedStrings::format(QString::fromUtf8(key), QStringLiteral("Localizable"),
                                      QVariantList{QVariant::fromValue(count)});
}

// Gives each test a controller wired to a recording display and delegate. Tests describe a group
// by its paths and sizes, and address its members by their position in that list.
class DQSelectingControllerTest : public ::testing::Test
{
protected:
    DQSelectingControllerTest()
    {
        m_controller = std::make_unique<DQSelectingController>(&m_delegate);
        m_controller->setDisplay(&m_display);
    }

    ~DQSelectingControllerTest() override
    {
        // Queued work may still call the delegate and the display, so the queue is drained first
        // and the controller destroyed next, while both still exist.
        settle(*m_controller);
        m_controller.reset();
    }

    // Files of one group at the paths, each of the size on disk given (4096 by default).
    std::shared_ptr<DQGroup> group(const QStringList &paths, const std::vector<quint64> &sizes = {})
    {
        Items files;
        for (qsizetype index = 0; index < paths.size(); ++index) {
            const quint64 size = size_t(index) < sizes.size() ? sizes[size_t(index)] : 4096;
            files.push_back(makeFile(paths.at(index), DQNodeTypeDocument, size));
        }
        return groupOf(files);
    }

    static Items members(const std::shared_ptr<DQGroup> &group) { return group->childrenSnapshot(); }
    static std::shared_ptr<DQFile> member(const std::shared_ptr<DQGroup> &group, size_t index)
    {
        return group->childrenSnapshot().at(index);
    }

    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on to its
    // next line.
    void run() { ASSERT_TRUE(settle(*m_controller)); }

    ListsScope m_lists;
    RecordingDisplay m_display;
    RecordingDelegate m_delegate;
    RecordingPoster m_poster;
    // Declared last, so that it would be destroyed before the display and the delegate it points
    // to.
    std::unique_ptr<DQSelectingController> m_controller;
};

// --- messages ---

struct MessageCase
{
    quint64 selectionCount;
    int type;
    const char *warning; // null: none
    QString details;
};

TEST_F(DQSelectingControllerTest, theMessageFollowsTheCountAndTheTypeOfTheMarks)
{
    // With marks in force, the type chooses between the "autoselected" and the "selected" wording,
    // and a count of one has a text of its own without a number. With none, the strong type blames
    // equal dates and the others the lack of a rule.
    const MessageCase cases[] = {
        {1, DQSelectionTypeAuto, nullptr, text("CollectorControlDetailsText_OneDuplicateAutoselected")},
        {1, DQSelectionTypeWeak, nullptr, text("CollectorControlDetailsText_OneDuplicateSelected")},
        {1, DQSelectionTypeManual, nullptr, text("CollectorControlDetailsText_OneDuplicateSelected")},
        {3, DQSelectionTypeAuto, nullptr, countText("CollectorControlDetailsText_AutoselectedDuplicatesNumber", 3)},
        {2, DQSelectionTypeStrong, nullptr, countText("CollectorControlDetailsText_SelectedDuplicatesNumber", 2)},
        {0, DQSelectionTypeStrong, "WarningGeneralText_FilesSameDate", text("WarningDetailsText_PleaseSelectManually")},
        {0, DQSelectionTypeAuto, "WarningGeneralText_NoMoreAutoselectRule",
         text("WarningDetailsText_PleaseSelectManually")},
        {0, DQSelectionTypeNone, "WarningGeneralText_NoMoreAutoselectRule",
         text("WarningDetailsText_PleaseSelectManually")},
    };
    QStringList logged;
    DQLog::setSinkForTesting([&logged](const QString &line) { logged.append(line); });
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selectionCount << " of type " << c.type);
        m_display.clear();
        logged.clear();
        // The count delta goes in before the size delta. Two different values show that they are
        // not swapped on their way to the display.
        m_controller->displayMessageWithSelectionCount(c.selectionCount, -2, -8192, c.type);
        const auto calls = m_display.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].withText);
        EXPECT_EQ(calls[0].size, -8192) << "signed deltas pass through";
        EXPECT_EQ(calls[0].count, -2);
        if (c.warning)
            EXPECT_EQ(calls[0].warning, text(c.warning));
        else
            EXPECT_TRUE(calls[0].warning.isNull());
        EXPECT_EQ(calls[0].details, c.details);
        // The details text is also written to the log, once for each message.
        EXPECT_EQ(logged, QStringList{c.details});
    }
    DQLog::setSinkForTesting(nullptr);
}

TEST_F(DQSelectingControllerTest, aBatchThatMarksNothingWarnsAndPostsNothing)
{
    const auto nothingToMark = group({"/d/a/x.pdf", "/d/b/x.pdf"});
    m_controller->autosolectGroupsInArray({nothingToMark});
    // An empty array is still a batch: it starts, finishes and warns like the one before it.
    m_controller->autoselectGroups({});
    run();

    const auto calls = m_display.calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto &call : calls) {
        EXPECT_EQ(call.size, 0);
        EXPECT_EQ(call.count, 0);
        EXPECT_EQ(call.warning, text("WarningGeneralText_NoMoreAutoselectRule"));
        EXPECT_EQ(call.details, text("WarningDetailsText_PleaseSelectManually"));
    }
    EXPECT_TRUE(m_poster.sizes().empty());
    EXPECT_EQ(m_delegate.events(), QStringList({"started", "finished", "started", "finished"}));
}

TEST_F(DQSelectingControllerTest, keepOldestOverEqualTimesWarnsOfTheSameDate)
{
    // Neither file is given a time of its own, so neither is older and there is no ground for
    // marking one.
    const auto sameTimes = group({"/d/a/x.pdf", "/d/b/x.pdf"});
    m_controller->keepOldestItemsInGroupsArray({sameTimes});
    run();
    const auto calls = m_display.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 0);
    EXPECT_EQ(calls[0].warning, text("WarningGeneralText_FilesSameDate"));
}

TEST_F(DQSelectingControllerTest, aSecondRunOfTheChainReportsNoChangeButTheMarksInForce)
{
    const Groups groups{group({"/d/r.pdf", "/d/r copy.pdf"}, {100, 100}),
                        group({"/e/s.pdf", "/e/s copy.pdf"}, {200, 200})};
    m_controller->autoselectGroups(groups);
    run();
    m_controller->autoselectGroups(groups);
    run();

    const auto calls = m_display.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].size, 300);
    EXPECT_EQ(calls[0].count, 2);
    EXPECT_EQ(calls[1].size, 0);
    EXPECT_EQ(calls[1].count, 0);
    // The text counts the marks in force, not the change. Built from the change, which is 0, it
    // would warn that no rule applies although two copies are marked.
    EXPECT_EQ(calls[1].details, countText("CollectorControlDetailsText_AutoselectedDuplicatesNumber", 2));
    EXPECT_EQ(m_poster.sizes(), std::vector<quint64>{300}) << "only the run that grew the marked size";
}

TEST_F(DQSelectingControllerTest, forcingTheChainOverTwoHandMarksReportsANetLoss)
{
    const auto handMarked = group({"/d/r.pdf", "/d/r copy.pdf", "/d/other/r.pdf"}, {100, 100, 100});
    applyStates(members(handMarked), QStringLiteral("MM-"));
    // The marks were set without the controller, so the group's count and the display's totals
    // have to be brought in line by hand; the deltas below build on them.
    handMarked->setSilentFilesToRemoveCount(2);
    m_display.setTotals(200, 2);

    m_controller->forceAutoselectGroups({handMarked});
    run();
    EXPECT_EQ(statesOf(members(handMarked)), QStringLiteral("-A-"));
    const auto calls = m_display.calls();
    ASSERT_EQ(calls.size(), 1u);
    // The first copy loses its mark and the second swaps a manual mark for an automatic one. So
    // two marks become one, 100 - 200 = -100 in size and 1 - 2 = -1 in count, and a shrinking size
    // posts nothing.
    EXPECT_EQ(calls[0].size, -100);
    EXPECT_EQ(calls[0].count, -1);
    EXPECT_EQ(calls[0].details, text("CollectorControlDetailsText_OneDuplicateAutoselected"));
    EXPECT_EQ(handMarked->filesToRemoveCount(), 1);
    EXPECT_TRUE(m_poster.sizes().empty());
}

TEST_F(DQSelectingControllerTest, theReportedSizeIsThatOfTheMembersWhoseMarkChanged)
{
    // Copies of one content may take different room on disk (sparse files, another file system).
    const auto uneven = group({"/d/r.pdf", "/d/r copy.pdf"}, {100, 300});
    m_controller->autoselectGroups({uneven});
    run();
    // The marked copy takes 300 and the kept one 100. A size read from the first member would
    // report 100 here.
    EXPECT_EQ(m_display.totalSize(), 300);
    EXPECT_EQ(m_poster.sizes(), std::vector<quint64>{300});
}

TEST_F(DQSelectingControllerTest, everyArrayOperationWithAGrowingSizePostsOneNotification)
{
    const Groups groups{group({"/d/a/x.pdf", "/d/b/x.pdf"}, {100, 100}), group({"/e/a/y.pdf", "/e/b/y.pdf"}, {50, 50})};
    m_controller->selectAllButItemInGroupsArray(groups);
    run();
    // One copy of 100 and one of 50 are marked, and the two groups share a single notification
    // with the sum.
    EXPECT_EQ(m_poster.sizes(), std::vector<quint64>{150});
    const auto calls = m_display.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].details, countText("CollectorControlDetailsText_SelectedDuplicatesNumber", 2));

    m_controller->deselectGroupsInArray(groups);
    run();
    EXPECT_EQ(m_poster.sizes(), std::vector<quint64>{150}) << "unmarking posts nothing";
    EXPECT_EQ(m_display.totalSize(), 0);
    EXPECT_EQ(m_display.totalCount(), 0);
    EXPECT_FALSE(m_display.calls().back().withText) << "unmarking reports bare deltas";
}

TEST_F(DQSelectingControllerTest, countsArePublishedOnTheMainThreadOncePerGroup)
{
    const auto published = group({"/d/r.pdf", "/d/r copy.pdf", "/d/r copy 2.pdf"});
    int notices = 0;
    QObject context;
    published->addObserver(QStringLiteral("filesToRemoveCount"), &context,
                           [&notices](DQChangePhase phase, const QString &) {
                               // Observers are told the phase of a change, so counting just this
                               // one makes a single change a single notice.
                               if (phase == DQChangePhase::DidChange)
                                   ++notices;
                           });
    m_controller->autoselectGroups({published});
    run();
    EXPECT_EQ(published->silentFilesToRemoveCount(), 2);
    EXPECT_EQ(published->filesToRemoveCount(), 2);
    // Two copies are marked but the observer hears once: the count goes straight from 0 to 2.
    EXPECT_EQ(notices, 1);
}

TEST_F(DQSelectingControllerTest, aRunNeverWaitsForTheMainThreadWhichHearsOnceForEachGroupAfterIt)
{
    const Groups groups{group({"/d/a/x.pdf", "/d/b/x.pdf", "/d/c/x.pdf"}), group({"/e/a/y.pdf", "/e/b/y.pdf"})};
    // A view on every mark and every group's count, reading the members' marks on each notice.
    QObject view;
    int markNotices = 0;
    std::vector<QString> statesHeard;
    for (const auto &observed : groups) {
        for (const auto &file : members(observed))
            file->addObserver(QStringLiteral("needToRemove"), &view,
                              [&markNotices](DQChangePhase, const QString &) { ++markNotices; });
        observed->addObserver(QStringLiteral("filesToRemoveCount"), &view,
                              [&statesHeard, observed](DQChangePhase phase, const QString &) {
                                  EXPECT_TRUE(DQMainThread::isMainThread());
                                  if (phase == DQChangePhase::DidChange)
                                      statesHeard.push_back(statesOf(members(observed)));
                              });
    }

    m_controller->selectAllButItemInGroupsArray(groups);
    // The main thread is not served meanwhile: a run that waited for it would never end.
    ASSERT_TRUE(waitWithoutServing([this] { return !m_controller->isBusy(); }));
    EXPECT_TRUE(statesHeard.empty()) << "the notices wait for the main thread, not the other way round";

    // Delivers the notices that the run left for the main thread; until here none has arrived.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(statesHeard, (std::vector<QString>{statesOf(members(groups[0])), statesOf(members(groups[1]))}));
    EXPECT_EQ(statesHeard.front().count(QLatin1Char('-')), 1) << "one copy kept, the others marked";
    EXPECT_EQ(markNotices, 0) << "no notice per file";
}

TEST_F(DQSelectingControllerTest, groupGesturesReachMembersGoneFromDiskOnlyWhenAskedTo)
{
    const auto partlyGone = group({"/d/a/x.pdf", "/d/b/x.pdf", "/d/c/x.pdf"});
    applyStates(members(partlyGone), QStringLiteral("W-W"));
    partlyGone->setSilentFilesToRemoveCount(2);
    member(partlyGone, 2)->setWasRemovedOutside(true);

    m_controller->deselectGroupsInArray({partlyGone});
    run();
    EXPECT_EQ(statesOf(members(partlyGone)), QStringLiteral("--W"));
    // The array form above passed over the member gone from disk, while the form for one group
    // unmarks it too. Each call takes one from the total, which started at 0, hence the -2 below.
    m_controller->deselectGroup(partlyGone);
    run();
    EXPECT_EQ(statesOf(members(partlyGone)), QStringLiteral("---"));
    EXPECT_EQ(partlyGone->filesToRemoveCount(), 0);
    EXPECT_EQ(m_display.totalCount(), -2);
}

TEST_F(DQSelectingControllerTest, selectingLikeAFolderMarksWhatLiesInIt)
{
    const auto inFolders = group({"/a/b/x.pdf", "/a/bc/x.pdf", "/a/b/y/x.pdf"}, {10, 10, 10});
    const DQPathComponent folder(QStringLiteral("/a/b"), DQPathComponentKindFolder, DQIconSource());
    m_controller->selectGroupsInArray({inFolders}, folder);
    run();
    // The folder is compared by whole path components: "/a/bc" only begins with the same letters
    // and stays unmarked, while the subfolder "/a/b/y" counts as inside.
    EXPECT_EQ(statesOf(members(inFolders)), QStringLiteral("W-W"));
    m_controller->deselectGroupsInArray({inFolders}, folder);
    run();
    EXPECT_EQ(statesOf(members(inFolders)), QStringLiteral("---"));
    EXPECT_EQ(m_display.totalSize(), 0);
    // Selecting marked two files of 10 each and posted 20; deselecting them added no second
    // notification.
    EXPECT_EQ(m_poster.sizes(), std::vector<quint64>{20});
}

TEST_F(DQSelectingControllerTest, oneGroupGesturesReportBareDeltas)
{
    const auto dated = group({"/d/a/x.pdf", "/d/b/x.pdf", "/d/c/x.pdf"}, {10, 20, 30});
    // Three different times make the oldest and the most recent copy unambiguous, so each gesture
    // keeps exactly one.
    member(dated, 0)->setStatMTime(1);
    member(dated, 1)->setStatMTime(2);
    member(dated, 2)->setStatMTime(3);
    m_controller->keepOldestItemsInGroup(dated);
    run();
    EXPECT_EQ(statesOf(members(dated)), QStringLiteral("-SS"));
    m_controller->keepMostRecentItemsInGroup(dated);
    run();
    EXPECT_EQ(statesOf(members(dated)), QStringLiteral("SS-"));
    m_controller->selectAllButItem(member(dated, 1), dated);
    run();
    EXPECT_EQ(statesOf(members(dated)), QStringLiteral("S-M")) << "a copy marked already keeps its mark";

    // The deltas add up over the three gestures: +20 +30 gives 50, then +10 -30 gives 30, then -20
    // +30 gives 40. The count goes 2, 2, 2.
    EXPECT_EQ(m_display.totalSize(), 40);
    EXPECT_EQ(m_display.totalCount(), 2);
    for (const auto &call : m_display.calls())
        EXPECT_FALSE(call.withText);
    EXPECT_TRUE(m_poster.sizes().empty()) << "only array operations post";
    EXPECT_EQ(m_delegate.events().count(QStringLiteral("started")), 3);
}

// --- manual gestures ---

TEST_F(DQSelectingControllerTest, theLastCopyIsRefusedUntilTheUserConfirms)
{
    const auto pair = group({"/d/a/x.pdf", "/d/b/x.pdf"}, {100, 100});
    m_controller->selectItem(member(pair, 0), pair, false);
    // The last argument says whether the user has confirmed. Without that, marking the only copy
    // still unmarked is refused and handed to the delegate as failed.
    m_controller->selectItem(member(pair, 1), pair, false);
    run();
    // Gestures on a single item tell the delegate their outcome but send no started or finished
    // events.
    EXPECT_EQ(m_delegate.events(), QStringList({"succeeded /d/a/x.pdf", "failed /d/b/x.pdf"}));
    EXPECT_EQ(statesOf(members(pair)), QStringLiteral("M-"));

    m_controller->selectItem(member(pair, 1), pair, true);
    run();
    EXPECT_EQ(statesOf(members(pair)), QStringLiteral("MM"));
    EXPECT_EQ(pair->filesToRemoveCount(), 2);
    EXPECT_EQ(m_display.totalSize(), 200);
    EXPECT_EQ(m_display.totalCount(), 2);
}

TEST_F(DQSelectingControllerTest, theDelegateMayConfirmFromItsCallback)
{
    const auto pair = group({"/d/a/x.pdf", "/d/b/x.pdf"});
    applyStates(members(pair), QStringLiteral("M-"));
    pair->setSilentFilesToRemoveCount(1);
    // The delegate is called on the controller's queue, so the new gesture can only be queued
    // here. If selectItem waited for it to finish, the queue would be waiting for itself.
    m_delegate.onFailed = [this, pair](const std::shared_ptr<DQFile> &item) {
        m_controller->selectItem(item, pair, true);
    };
    m_controller->selectItem(member(pair, 1), pair, false);
    run();
    EXPECT_EQ(statesOf(members(pair)), QStringLiteral("MM"));
    EXPECT_EQ(pair->filesToRemoveCount(), 2);
}

TEST_F(DQSelectingControllerTest, aMarkThatDidNotChangeReportsNothing)
{
    const auto first = group({"/d/a/x.pdf", "/d/b/x.pdf", "/d/c/x.pdf"});
    const auto other = group({"/e/a/x.pdf", "/e/b/x.pdf"});
    member(first, 2)->setWasRemovedOutside(true);
    member(first, 1)->setRemoveForbidden(true);

    m_controller->selectItem(member(first, 0), first, false);
    m_controller->selectItem(member(first, 0), first, false); // a double click
    m_controller->selectItem(member(first, 2), first, false); // a row gone from disk
    m_controller->selectItem(member(first, 1), first, true);  // forbidden, even forced
    m_controller->selectItem(member(other, 0), first, false); // a row of another group
    m_controller->deselectItem(member(other, 1));             // not marked
    run();
    // F stands for the member whose removal is forbidden. It stays so even with the confirmation
    // given.
    EXPECT_EQ(statesOf(members(first)), QStringLiteral("MF-"));
    EXPECT_EQ(statesOf(members(other)), QStringLiteral("--"));
    EXPECT_EQ(m_display.calls().size(), 1u);
    EXPECT_EQ(m_display.totalCount(), 1);
    EXPECT_EQ(first->filesToRemoveCount(), 1);
    // A gesture that changes nothing brings neither outcome; "failed" is not used for it, so the
    // user is not asked to confirm something that cannot happen.
    EXPECT_EQ(m_delegate.events(), QStringList{"succeeded /d/a/x.pdf"});

    m_controller->deselectItem(member(first, 0));
    m_controller->deselectItem(member(first, 0));
    run();
    EXPECT_EQ(m_display.totalCount(), 0) << "the second unmark must not take the total below zero";
    EXPECT_EQ(first->filesToRemoveCount(), 0);
}

TEST_F(DQSelectingControllerTest, aManualUnmarkKeepsTheChainAwayFromTheGroup)
{
    const auto chained = group({"/d/r.pdf", "/d/r copy.pdf"}, {100, 100});
    m_controller->autoselectGroups({chained});
    run();
    ASSERT_EQ(statesOf(members(chained)), QStringLiteral("-A"));

    m_controller->deselectItem(member(chained, 1));
    m_controller->autoselectGroups({chained});
    run();
    // The small m records that the mark was taken away by hand. Without that trace the second
    // chain would find the group as it was at first and mark the copy again.
    EXPECT_EQ(statesOf(members(chained)), QStringLiteral("-m"));
    EXPECT_EQ(chained->filesToRemoveCount(), 0);
    EXPECT_EQ(m_display.totalSize(), 0);
}

TEST_F(DQSelectingControllerTest, hardLinkedMembersAreOneCopy)
{
    const auto linked = group({"/d/a/x.pdf", "/d/b/x.pdf", "/d/c/x.pdf"});
    // Equal identities make members 0 and 1 two names of one file. Once member 0 is marked, member
    // 1 is no separate copy to fall back on, so marking member 2 would give up the last one and is
    // refused.
    member(linked, 0)->setFileIdentity({1, 42});
    member(linked, 1)->setFileIdentity({1, 42});
    m_controller->selectItem(member(linked, 0), linked, false);
    m_controller->selectItem(member(linked, 2), linked, false);
    run();
    EXPECT_EQ(statesOf(members(linked)), QStringLiteral("M--"));
    EXPECT_EQ(m_delegate.events(), QStringList({"succeeded /d/a/x.pdf", "failed /d/c/x.pdf"}));
}

// --- the queue ---

TEST_F(DQSelectingControllerTest, operationsRunOneAfterAnotherInCallOrder)
{
    const auto ordered = group({"/d/r.pdf", "/d/r copy.pdf"});
    // Each depends on the one before: the unmark finds the automatic mark, the second chain finds
    // the group touched by hand.
    m_controller->autoselectGroups({ordered});
    m_controller->deselectItem(member(ordered, 1));
    m_controller->autoselectGroups({ordered});
    m_controller->selectItem(member(ordered, 0), ordered, false);
    run();
    // The result depends on the order. Had the unmark run first, it would have found no mark and
    // left no trace, and the chain would then have marked the second copy.
    EXPECT_EQ(statesOf(members(ordered)), QStringLiteral("Mm"));
    EXPECT_EQ(ordered->filesToRemoveCount(), 1);
    // The depth rises with each started event and falls with each finished one, so 1 means that a
    // batch ended before the next began.
    EXPECT_EQ(m_delegate.maxDepth(), 1) << "batches never overlap";
    EXPECT_FALSE(m_delegate.calledOnMainThread());
    EXPECT_FALSE(m_display.calledOnMainThread());
}

TEST_F(DQSelectingControllerTest, runOnQueueWaitsForTheMarkingQueuedBefore)
{
    const auto before = group({"/d/r.pdf", "/d/r copy.pdf"});
    // Atomic because the queue writes it and the test reads it. Starting at -1 tells a task that
    // never ran from one that saw no marks.
    std::atomic<int> countSeen{-1};
    m_controller->autoselectGroups({before});
    m_controller->runOnQueue([&countSeen, before] { countSeen = int(before->silentFilesToRemoveCount()); });
    run();
    EXPECT_EQ(countSeen, 1);
}

// A window that is both delegate and display. Its first call either holds until the test opens
// it, or clears the window from inside that call; every call is counted.
class GoingWindow : public DQSelectingControllerDelegate, public DQSelectingControllerDisplay
{
public:
    std::function<void()> onFirstCall;

    // May be called once for each window, since a promise throws when it is set a second time.
    void open() { m_opened.set_value(); }
    bool inside() const { return m_inside; }
    bool callReturned() const { return m_returned; }
    int calls() const { return m_calls; }

    void selectingDidStarted() override { called(); }
    void selectingDidFinished() override { called(); }
    void selectingDidFailedForItem(const std::shared_ptr<DQFile> &) override { called(); }
    void selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &) override { called(); }
    void shouldIncSelectedSize(qint64, qint64) override { called(); }
    void shouldDisplayWarning(const QString &, const QString &) override { called(); }
    void shouldIncSelectedSize(qint64, qint64, const QString &, const QString &) override { called(); }

private:
    // Counts each call but holds or clears in the first alone. m_inside is set before the wait, so
    // the test knows when the queue is within the call; m_returned is set last, so it proves that
    // the hold is over.
    void called()
    {
        // Later calls must leave here, as the future of a promise can be taken only once.
        if (m_calls++ > 0)
            return;
        m_inside = true;
        if (onFirstCall)
            onFirstCall();
        else
            m_opened.get_future().wait();
        m_returned = true;
    }

    std::promise<void> m_opened;
    // These are written on the controller's queue and read by the test on the main thread.
    std::atomic<int> m_calls{0};
    std::atomic<bool> m_inside{false};
    std::atomic<bool> m_returned{false};
};

struct GoingCase
{
    const char *name;
    bool asDelegate; // otherwise as the display
    bool fromItsOwnCall;
};

TEST(DQSelectingControllerLifetimeTest, aClearedWindowIsNeverCalledAgainNorWhileItGoes)
{
    const GoingCase cases[] = {
        {"delegate cleared on the main thread", true, false},
        {"display cleared on the main thread", false, false},
        {"delegate clearing itself from its call", true, true},
        {"display clearing itself from its call", false, true},
    };
    ListsScope lists;
    for (const GoingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto marked = groupOf({makeFile(QStringLiteral("/d/r.pdf")), makeFile(QStringLiteral("/d/r copy.pdf"))});
        DQSelectingController controller;
        // Declared after the controller and so destroyed before it, which is sound only because
        // each case has cleared the window by then.
        GoingWindow window;
        const auto clear = [&] {
            if (c.asDelegate)
                controller.setDelegate(nullptr);
            else
                controller.setDisplay(nullptr);
        };
        if (c.asDelegate)
            controller.setDelegate(&window);
        else
            controller.setDisplay(&window);
        // Clearing normally waits for a call in progress. Here the clearing comes from within that
        // very call, so waiting for it would never end.
        if (c.fromItsOwnCall)
            window.onFirstCall = clear;
        // Two runs: the window must hear nothing of the rest of the first nor of the second.
        controller.autoselectGroups({marked});
        controller.deselectGroups({marked});

        if (!c.fromItsOwnCall) {
            // Ensures that the window is being called, and held there, when it is cleared below.
            ASSERT_TRUE(waitWithoutServing([&window] { return window.inside(); }));
            // Opening needs a thread of its own, as the main thread is blocked inside clear()
            // until the held call returns. The short sleep gives clear() time to begin; if it did
            // not wait, the call would not have returned by the check below.
            std::thread opener([&window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                window.open();
            });
            clear();
            EXPECT_TRUE(window.callReturned()) << "cleared while the window was still being called";
            // The thread uses the window and must end before it; a std::thread destroyed without a
            // join also terminates the program.
            opener.join();
        }
        ASSERT_TRUE(settle(controller));
        EXPECT_EQ(window.calls(), 1);
        EXPECT_EQ(statesOf(marked->childrenSnapshot()), QStringLiteral("--")) << "the runs went on without the window";
    }
}

TEST(DQSelectingControllerLifetimeTest, destroyingTheControllerNeverWaitsForItsQueue)
{
    ListsScope lists;
    const auto marked = groupOf({makeFile(QStringLiteral("/d/r.pdf")), makeFile(QStringLiteral("/d/r copy.pdf"))});

    std::atomic<bool> ranAfter{false};
    auto controller = std::make_unique<DQSelectingController>();
    // Work of the windows on the queue may wait for the main thread (taking groups out of the
    // results does), and the main thread is busy destroying meanwhile.
    controller->runOnQueue([] { DQMainThread::runSync([] {}); });
    // The test leaves open what becomes of this marking; it holds the controller only to running
    // the caller's own task after it.
    controller->autoselectGroups({marked});
    controller->runOnQueue([&ranAfter] { ranAfter = true; });
    controller.reset(); // must return although the queue may be waiting for this thread

    // Spinning serves the main thread, which releases the first task and lets the queue go on to
    // the last one.
    EXPECT_TRUE(dqtest::spinUntil([&ranAfter] { return ranAfter.load(); })) << "the caller's own task still runs";
    // Leaves a little time for work that the queue still hands to the main thread, while the group
    // and the lists exist.
    dqtest::spinFor(std::chrono::milliseconds(20));
}

} // namespace
