/*
 * Runs DQAutoselector on small made-up groups and compares the marks before and after as strings
 * with one character per member. A case is built from MemberSpec values by GroupFixture,
 * applyStates() puts the starting marks on, and statesOf() reads them back after the call. In
 * these strings "-" is unmarked, M, A, W and S are manual, automatic, weak and strong marks, "m"
 * is unmarked by hand and F is a member that must not be removed. Starting marks go on before the
 * selector is created, so its running count covers just the changes made through it. A result's
 * count() instead tells how many marks the call made.
 */
#include "selection/DQAutoselector.h"

#include "engine/DQMediaInfoRecord.h"
#include "engine/DQPathComponent.h"
#include "engine/DQPathComponentKind.h"
#include "selection/DQAutoselectCategory.h"
#include "selection/DQSelectionTestSupport.h"

#include <gtest/gtest.h>

using namespace dqselectiontest;

namespace {

// The defaults describe a plain document with no library, record, hard link or time, so a case
// spells out just what its rule looks at.
struct MemberSpec
{
    const char *path;
    int type = DQNodeTypeDocument;
    // DQNodeTypeUnknown leaves the file without a typed root folder.
    int rootType = DQNodeTypeUnknown;
    const char *record = ""; // "Key=value;Key=value"; all-digit values become numbers
    quint64 inode = 0;       // same non-zero inode: the same file on disk
    qint64 time = 0;
};

// Made-up members of one group, with their records and typed folders.
class GroupFixture
{
public:
    explicit GroupFixture(const std::vector<MemberSpec> &members)
    {
        for (const MemberSpec &member : members) {
            auto file = makeFile(QString::fromUtf8(member.path), member.type);
            // The folder's path is made from its type and has nothing to do with the member's own
            // path. A library case therefore rests on the root folder that is set here.
            if (member.rootType != DQNodeTypeUnknown)
                file->setRootFolder(typedFolder(QStringLiteral("/libraries/%1").arg(member.rootType), member.rootType));
            // The first number is the same for all members, so equal inodes alone make two of them
            // the same file. With inode 0 no identity is set, which keeps ordinary members from
            // looking like links of one another.
            if (member.inode != 0)
                file->setFileIdentity({1, member.inode});
            file->setStatMTime(member.time);
            m_records.set(*file, parseRecord(member.record));
            m_items.push_back(file);
        }
        // Grouping waits until m_items is complete, so the group covers all members.
        m_group = groupOf(m_items);
    }

    const Items &items() const { return m_items; }
    const std::shared_ptr<DQFile> &at(size_t index) const { return m_items.at(index); }

private:
    // Kept as a member so that the records last as long as the files they describe.
    FakeRecords m_records;
    Items m_items;
    std::shared_ptr<DQGroup> m_group;
};

// Members at /d/a/x.pdf, /d/b/x.pdf, ... with the times and inodes given (0: none).
std::vector<MemberSpec> specsWith(const std::vector<qint64> &times, const std::vector<quint64> &inodes)
{
    // Four paths set the limit: neither vector may hold more than four values.
    static const char *const paths[] = {"/d/a/x.pdf", "/d/b/x.pdf", "/d/c/x.pdf", "/d/e/x.pdf"};
    std::vector<MemberSpec> members;
    // The longer vector decides how many members there are and the shorter one is filled up with
    // zeros. For example, no times and inodes {4, 4, 0} give three members, all with time 0.
    for (size_t index = 0; index < std::max(times.size(), inodes.size()); ++index) {
        MemberSpec member{paths[index]};
        member.time = index < times.size() ? times[index] : 0;
        member.inode = index < inodes.size() ? inodes[index] : 0;
        members.push_back(member);
    }
    return members;
}

std::vector<ListsScope::Entry> entries(const std::vector<std::pair<const char *, int>> &lists)
{
    std::vector<ListsScope::Entry> converted;
    for (const auto &[path, category] : lists)
        converted.emplace_back(QString::fromUtf8(path), category);
    return converted;
}

constexpr int kAlways = DQAutoselectCategoryAlways;
constexpr int kNever = DQAutoselectCategoryNever;

// --- the rule chain ---

struct ChainCase
{
    const char *name;
    std::vector<MemberSpec> members;
    // Marks before the call, one character per member in the order of members.
    const char *before;
    std::vector<std::pair<const char *, int>> lists;
    const char *after;
    // Marks made by the call, not the net change: "A-" turning into "-A" counts 1, and a weak mark
    // that was already there is not counted.
    quint64 count;
};

// Many cases set two rules against each other to pin their order. In "always-select comes before
// copy names", /dl/r.pdf is marked by its folder first; /keep/r copy.pdf is then the last copy
// left and stays despite its name. Never-select members are not marked and do not serve as
// look-alikes either, so "/d/r copy.pdf" stays when its plain twin is in /nv. Moving a rule in the
// chain is likely to break cases here that seem to be about another rule.
TEST(DQAutoselectorTest, theRuleChainAppliesItsRulesInOrder)
{
    const int pic = DQNodeTypePicture;
    const int music = DQNodeTypeMusic;
    const int unknown = DQNodeTypeUnknown;
    // The two records differ in rating alone, so the rating decides which library track is marked.
    const char *tagged80 = "Rating=80;AlbumName=al;ArtistName=ar";
    const char *tagged60 = "Rating=60;AlbumName=al;ArtistName=ar";
    // In the weak-mark case all three files lie in /dl and the first is already marked W. The
    // fallback keeps the first unmarked one, /dl/b, and marks /dl/c, which gives "W-A" and a count
    // of 1. In the hard-link cases both paths are one file on disk, so marking either would leave
    // no other copy and nothing is marked.
    const ChainCase cases[] = {
        {"a group unmarked by hand is left to the user", {{"/d/r.pdf"}, {"/d/r copy.pdf"}}, "m-", {}, "m-", 0},
        {"a manual mark freezes the group",
         {{"/d/r.pdf"}, {"/d/r copy.pdf"}, {"/d/r copy 2.pdf"}},
         "M--",
         {},
         "M--",
         0},
        {"the copy-named path is marked", {{"/d/r.pdf"}, {"/d/r copy.pdf"}}, "--", {}, "-A", 1},
        {"earlier automatic marks are redone", {{"/d/r.pdf"}, {"/d/r copy.pdf"}}, "A-", {}, "-A", 1},
        {"always-select comes before copy names",
         {{"/keep/r copy.pdf"}, {"/dl/r.pdf"}},
         "--",
         {{"/dl", kAlways}},
         "-A",
         1},
        {"of two always-select copies the first stays",
         {{"/dl/a/x.pdf"}, {"/dl/b/x.pdf"}},
         "--",
         {{"/dl", kAlways}},
         "-A",
         1},
        {"two of three always-select copies are both marked",
         {{"/dl/a/x.pdf"}, {"/d/x.pdf"}, {"/dl/b/x.pdf"}},
         "---",
         {{"/dl", kAlways}},
         "A-A",
         2},
        {"never-select and forbidden copies are never marked",
         {{"/nv/r copy.pdf"}, {"/d/r.pdf"}},
         "-F",
         {{"/nv", kNever}},
         "-F",
         0},
        {"a never-select copy leaves the other with no look-alike",
         {{"/nv/r.pdf"}, {"/d/r copy.pdf"}},
         "--",
         {{"/nv", kNever}},
         "--",
         0},
        {"the more specific list wins",
         {{"/u/dl/r.pdf"}, {"/u/x/r.pdf"}},
         "--",
         {{"/u", kNever}, {"/u/dl", kAlways}},
         "A-",
         1},
        {"two copies of unknown type alone are not marked",
         {{"/d/a/blob", unknown}, {"/d/b/blob", unknown}},
         "--",
         {},
         "--",
         0},
        {"unknown types go before copy names",
         {{"/d/r.pdf"}, {"/d/r copy.pdf"}, {"/d/blob", unknown}},
         "---",
         {},
         "-AA",
         2},
        {"a photo-library copy is kept and the outside copy marked",
         {{"/p/IMG.jpg", pic, DQNodeTypeCurrentIPhotoLibrary, "EventName=e"}, {"/d/IMG.jpg", pic}},
         "--",
         {},
         "-A",
         1},
        {"copies outside an Aperture library are marked",
         {{"/ap/x.jpg", pic, DQNodeTypeApertureLibrary}, {"/d/a/x.jpg", pic}, {"/d/b/x.jpg", pic}},
         "F--",
         {},
         "FAA",
         2},
        {"a lower-rated library track goes with the outside copy",
         {{"/m/a.mp3", music, DQNodeTypeCurrentITunesLibrary, tagged80},
          {"/m/b.mp3", music, DQNodeTypeCurrentITunesLibrary, tagged60},
          {"/d/a.mp3", music}},
         "---",
         {},
         "-AA",
         2},
        {"documents skip the library rules",
         {{"/p/x.pdf", DQNodeTypeDocument, DQNodeTypeCurrentIPhotoLibrary, "EventName=e"}, {"/d/x.pdf"}},
         "--",
         {},
         "--",
         0},
        {"weak marks stay and count against the guard",
         {{"/dl/a/x.pdf"}, {"/dl/b/x.pdf"}, {"/dl/c/x.pdf"}},
         "W--",
         {{"/dl", kAlways}},
         "W-A",
         1},
        {"a copy in an untitled folder is marked",
         {{"/d/untitled folder/x.pdf"}, {"/d/keep/x.pdf"}},
         "--",
         {},
         "A-",
         1},
        {"a copy in a cloud folder is never-select", {{"/h/Dropbox/r copy.pdf"}, {"/d/r.pdf"}}, "--", {}, "--", 0},
        {"the same copy outside a cloud folder is marked", {{"/h/Box/r copy.pdf"}, {"/d/r.pdf"}}, "--", {}, "A-", 1},
        {"hard links are kept together by the always-select fallback",
         {{"/dl/a/x.pdf", DQNodeTypeDocument, 0, "", 7}, {"/dl/b/x.pdf", DQNodeTypeDocument, 0, "", 7}},
         "--",
         {{"/dl", kAlways}},
         "--",
         0},
        {"a copy-named hard link of the only other copy is not marked",
         {{"/d/r.pdf", DQNodeTypeDocument, 0, "", 5}, {"/d/r copy.pdf", DQNodeTypeDocument, 0, "", 5}},
         "--",
         {},
         "--",
         0},
    };
    for (const ChainCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the selector runs, because the chain depends on these lists, and created
        // anew for each case so that entries do not carry over.
        ListsScope lists(entries(c.lists));
        GroupFixture group(c.members);
        applyStates(group.items(), QString::fromUtf8(c.before));

        DQAutoselector selector(group.items());
        const DQSelectionResult result = selector.autoselect();
        EXPECT_EQ(statesOf(group.items()), QString::fromUtf8(c.after));
        // The type is Auto even when the chain marks nothing.
        EXPECT_EQ(result.type(), DQSelectionTypeAuto);
        EXPECT_EQ(result.count(), c.count);
    }
}

// autoselect() would leave this group alone, since a manual mark freezes it. The forced call first
// removes both hand marks and then runs the chain on a clean group.
TEST(DQAutoselectorTest, forceAutoselectClearsHandMarksBeforeTheChain)
{
    // No entries, so the copy names alone decide.
    ListsScope lists;
    GroupFixture group({{"/d/r.pdf"}, {"/d/r copy.pdf"}, {"/d/r copy 2.pdf"}});
    applyStates(group.items(), QStringLiteral("MM-"));

    DQAutoselector selector(group.items());
    const DQSelectionResult result = selector.forceAutoselect();
    // "r copy 2" carries more copy marks than "r copy": both go under the guard, "r" stays.
    EXPECT_EQ(statesOf(group.items()), QStringLiteral("-AA"));
    // count() gives the two marks made, while the running count below also subtracts the two
    // removed.
    EXPECT_EQ(result.count(), 2u);
    EXPECT_EQ(selector.selectedItemsCount(), 0) << "two hand marks gone, two automatic marks made";
}

// --- keep oldest, keep most recent ---

struct DateCase
{
    const char *name;
    std::vector<qint64> times;
    // May stay empty when no case member is a hard link; the missing inodes become 0.
    std::vector<quint64> inodes;
    const char *before;
    bool keepMostRecent;
    const char *after;
    quint64 count;
};

// All copies that share the extreme time stay, not just one: keeping the oldest of 10, 10, 20
// marks only the 20, and keeping the most recent marks both 10s. Earlier marks are dropped first,
// whatever their type, except when the times are equal or nothing can be marked; then the group
// stays as it was. In the hard-link case member 1 has the later time 20 but is the same file as
// the kept member 0, so only member 2 is marked.
TEST(DQAutoselectorTest, keepOldestAndMostRecentKeepTheCopiesOfTheExtremeTime)
{
    const DateCase cases[] = {
        {"equal times change nothing", {5, 5}, {}, "W-", false, "W-", 0},
        {"keep oldest of 10, 10, 20: earlier marks go", {10, 10, 20}, {}, "M-A", false, "--S", 1},
        {"keep most recent of 10, 10, 20", {10, 10, 20}, {}, "---", true, "SS-", 2},
        {"a forbidden copy is never marked", {30, 10, 20}, {}, "F--", false, "F-S", 1},
        {"a hard link of the kept copy stays", {10, 20, 20}, {1, 1, 2}, "---", false, "--S", 1},
        {"nothing possible changes nothing", {5, 9}, {}, "FF", false, "FF", 0},
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(c.name);
        GroupFixture group(specsWith(c.times, c.inodes));
        applyStates(group.items(), QString::fromUtf8(c.before));

        DQAutoselector selector(group.items());
        const DQSelectionResult result = c.keepMostRecent ? selector.keepMostRecentItems() : selector.keepOldestItems();
        EXPECT_EQ(statesOf(group.items()), QString::fromUtf8(c.after));
        // Strong is reported even when the call changed nothing.
        EXPECT_EQ(result.type(), DQSelectionTypeStrong);
        EXPECT_EQ(result.count(), c.count);
    }
}

// --- primitives ---

TEST(DQAutoselectorTest, markingPrimitivesCountNetChanges)
{
    GroupFixture group({{"/d/a/x.pdf"}, {"/d/b/x.pdf"}, {"/d/c/x.pdf"}});
    applyStates(group.items(), QStringLiteral("W--"));
    DQAutoselector selector(group.items());

    EXPECT_FALSE(selector.selectItemToRemove(group.at(0), DQSelectionTypeAuto)) << "already marked";
    EXPECT_EQ(group.at(0)->selectionType(), DQSelectionTypeWeak) << "its type stays";
    selector.strongSelectItem(group.at(1));
    selector.deselectItem(group.at(0));
    selector.deselectItem(group.at(2)); // unmarked: only its type is reset
    EXPECT_EQ(statesOf(group.items()), QStringLiteral("-S-"));
    EXPECT_EQ(selector.selectedItemsCount(), 0);
    selector.deselectItem(group.at(1));
    // Below zero is valid: the weak mark on member 0 was there before the selector, so removing it
    // subtracts a mark that was never added.
    EXPECT_EQ(selector.selectedItemsCount(), -1);

    // It shares the file name of the members but is outside the group, so the selector must refuse
    // it and leave it untouched.
    const auto stranger = makeFile(QStringLiteral("/elsewhere/x.pdf"));
    EXPECT_FALSE(selector.selectItemToRemove(stranger, DQSelectionTypeAuto)) << "not one of the members";
    EXPECT_FALSE(stranger->needToRemove());
}

TEST(DQAutoselectorTest, theClassLevelManualUnmarkTouchesOnlyMarkedFiles)
{
    const auto marked = makeFile(QStringLiteral("/d/a.pdf"));
    setMark(*marked, DQSelectionTypeAuto, true);
    const auto unmarked = makeFile(QStringLiteral("/d/b.pdf"));

    const DQSelectionResult result = DQAutoselector::manualDeselectItem(marked);
    EXPECT_EQ(result.type(), DQSelectionTypeManual);
    // Zero because the result counts marks made, and this call only takes one away.
    EXPECT_EQ(result.count(), 0u);
    EXPECT_FALSE(marked->needToRemove());
    // The manual type outlives the mark. This is the "m" state, which makes autoselect() leave a
    // group to the user.
    EXPECT_EQ(marked->selectionType(), DQSelectionTypeManual);
    DQAutoselector::manualDeselectItem(unmarked);
    // A file without a mark keeps the type None; turning it into Manual would stop automatic
    // selection for its group.
    EXPECT_EQ(unmarked->selectionType(), DQSelectionTypeNone);
}

// Passing true lifts the last-copy guard but not the ban on a forbidden member. The other copy is
// unmarked here, so the ban alone explains the refusal.
TEST(DQAutoselectorTest, aForbiddenMemberIsNeverMarkedEvenWhenForced)
{
    GroupFixture group({{"/d/a/x.pdf"}, {"/d/b/x.pdf"}});
    applyStates(group.items(), QStringLiteral("F-"));
    DQAutoselector selector(group.items());
    EXPECT_EQ(selector.manuallySelectItem(group.at(0), true).count(), 0u);
    EXPECT_EQ(statesOf(group.items()), QStringLiteral("F-"));
}

// Member 0 is marked already, so member 1 is the last copy. The plain manual call and the
// automatic one both respect that guard; the forced call goes past it and leaves the group with
// every copy marked.
TEST(DQAutoselectorTest, onlyAForcedManualMarkTakesTheLastCopy)
{
    GroupFixture group({{"/d/a/x.pdf"}, {"/d/b/x.pdf"}});
    applyStates(group.items(), QStringLiteral("M-"));
    DQAutoselector selector(group.items());
    EXPECT_FALSE(selector.selectionPossible(group.at(1)));
    EXPECT_EQ(selector.manuallySelectItem(group.at(1)).count(), 0u);
    // The return value is not looked at, so the states below show that nothing was marked.
    selector.autoSelectItem(group.at(1));
    EXPECT_EQ(statesOf(group.items()), QStringLiteral("M-"));
    EXPECT_EQ(selector.manuallySelectItem(group.at(1), true).count(), 1u);
    EXPECT_EQ(statesOf(group.items()), QStringLiteral("MM"));
}

struct PossibleCase
{
    const char *name;
    std::vector<quint64> inodes;
    const char *states;
    // The answer for the group as a whole, from the overload without an argument.
    bool possible;
    std::vector<bool> possibleFor; // per member
};

// For one member the question is whether a different file would stay if it were marked. In "M--"
// with inodes 4, 4, 0, member 1 is the same file as the marked member 0 and so saves nothing:
// member 2 must stay, while members 0 and 1 may go. The answer does not say that the member itself
// may be marked, as a forbidden one also gets true.
TEST(DQAutoselectorTest, selectionIsPossibleWhileAnotherCopyStays)
{
    const PossibleCase cases[] = {
        {"two unmarked copies", {0, 0}, "--", true, {true, true}},
        {"one of two marked", {0, 0}, "M-", false, {true, false}},
        {"a forbidden copy stays", {0, 0}, "F-", true, {true, true}},
        {"hard links and a third copy", {4, 4, 0}, "---", true, {true, true, true}},
        {"a marked hard link keeps nothing", {4, 4, 0}, "M--", false, {true, true, false}},
    };
    for (const PossibleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // With no times given, the inode list sets the group size, which is why the cases write
        // out their zeros.
        GroupFixture group(specsWith({}, c.inodes));
        applyStates(group.items(), QString::fromUtf8(c.states));
        DQAutoselector selector(group.items());
        EXPECT_EQ(selector.selectionPossible(), c.possible);
        for (size_t index = 0; index < c.possibleFor.size(); ++index)
            EXPECT_EQ(selector.selectionPossible(group.at(index)), c.possibleFor[index]) << "member " << index;
    }
}

// --- keep any one, all but one ---

TEST(DQAutoselectorTest, keepAnyKeepsTheFirstCopyOrTheForbiddenOne)
{
    {
        GroupFixture group({{"/d/a/x.pdf"}, {"/d/b/x.pdf"}, {"/d/c/x.pdf"}});
        applyStates(group.items(), QStringLiteral("-M-"));
        DQAutoselector selector(group.items());
        // Unlike autoselect(), this call is not stopped by a manual mark: it clears the mark and
        // starts over.
        const DQSelectionResult result = selector.keepAnyItem();
        EXPECT_EQ(statesOf(group.items()), QStringLiteral("-WW")) << "the hand mark is redone as weak";
        EXPECT_EQ(result.type(), DQSelectionTypeWeak);
        EXPECT_EQ(result.count(), 2u);
    }
    {
        // The forbidden copy stays in any case, so it serves as the kept one and the first copy
        // loses its usual place.
        GroupFixture group({{"/d/a/x.pdf"}, {"/d/b/x.pdf"}, {"/d/c/x.pdf"}});
        applyStates(group.items(), QStringLiteral("--F"));
        DQAutoselector selector(group.items());
        EXPECT_EQ(selector.keepAnyItem().count(), 2u);
        EXPECT_EQ(statesOf(group.items()), QStringLiteral("WWF"));
    }
    {
        GroupFixture group({{"/d/a/x.pdf", DQNodeTypeDocument, 0, "", 9}, {"/d/b/x.pdf"}, {"/d/c/x.pdf", 2, 0, "", 9}});
        DQAutoselector selector(group.items());
        EXPECT_EQ(selector.keepAnyItem().count(), 1u);
        EXPECT_EQ(statesOf(group.items()), QStringLiteral("-W-")) << "the hard link of the kept copy stays with it";
    }
}

// Member 1 is kept, so its automatic mark goes, and members 0 and 2 get manual marks. Of four
// paths only two are marked, because member 3 shares inode 3 with the kept one.
TEST(DQAutoselectorTest, allButOneMarksEveryOtherCopyByHand)
{
    GroupFixture group({{"/d/a/x.pdf"},
                        {"/d/b/x.pdf", DQNodeTypeDocument, 0, "", 3},
                        {"/d/c/x.pdf"},
                        {"/d/e/x.pdf", DQNodeTypeDocument, 0, "", 3}});
    applyStates(group.items(), QStringLiteral("-A-W"));
    DQAutoselector selector(group.items());
    const DQSelectionResult result = selector.manuallySelectAllButItem(group.at(1));
    // Member 3 is the same file as the kept one: its earlier mark would take that file, so it goes.
    EXPECT_EQ(statesOf(group.items()), QStringLiteral("M-M-"));
    EXPECT_EQ(result.type(), DQSelectionTypeManual);
    // The type is reset along with the mark, so the kept copy does not still look automatically
    // selected.
    EXPECT_EQ(group.at(1)->selectionType(), DQSelectionTypeNone);
}

// --- path-component gestures ---

struct ComponentCase
{
    const char *name;
    std::vector<MemberSpec> members;
    const char *before;
    int kind;
    // Read according to kind: a folder path for a folder, an event identifier for a photo event.
    const char *source;
    const char *after;
    // Weak for the gesture itself, Auto when the component holds every copy and the call passes on
    // to the rule chain.
    int resultType;
    quint64 count;
};

// Old marks are cleared only once something is found in the component. With "-W" and the folder
// /f, the mark on /g must go first, since otherwise /f/x.pdf would be the last copy and could not
// be marked. In the event case the record holds 12 as a number while the component holds the text
// "12", and the two must still match.
TEST(DQAutoselectorTest, selectLikeAComponentWeakMarksWhatLiesInIt)
{
    const int pic = DQNodeTypePicture;
    const int photos = DQNodeTypeCurrentIPhotoLibrary;
    const ComponentCase cases[] = {
        {"folders match on whole names, ignoring case",
         {{"/a/b/x.pdf"}, {"/a/bc/x.pdf"}, {"/A/B/y/x.pdf"}},
         "---",
         DQPathComponentKindFolder,
         "/a/b",
         "W-W",
         DQSelectionTypeWeak,
         2},
        {"nothing in the folder changes nothing",
         {{"/a/b/x.pdf"}, {"/a/c/x.pdf"}},
         "A-",
         DQPathComponentKindFolder,
         "/z",
         "A-",
         DQSelectionTypeWeak,
         0},
        {"a folder holding every copy runs the chain",
         {{"/a/b/x.pdf"}, {"/a/b/y/x copy.pdf"}},
         "--",
         DQPathComponentKindFolder,
         "/a/b",
         "-A",
         DQSelectionTypeAuto,
         1},
        {"the copies outside become the kept ones",
         {{"/f/x.pdf"}, {"/g/x.pdf"}},
         "-W",
         DQPathComponentKindFolder,
         "/f",
         "W-",
         DQSelectionTypeWeak,
         1},
        {"an event matches by the record's event identifier",
         {{"/p/1.jpg", pic, photos, "EventID=12"}, {"/p/2.jpg", pic, photos, "EventID=12"}, {"/d/3.jpg", pic}},
         "---",
         DQPathComponentKindPhotoEvent,
         "12",
         "WW-",
         DQSelectionTypeWeak,
         2},
    };
    for (const ComponentCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the case that falls through to the chain: with no entries, the copy name
        // decides there.
        ListsScope lists;
        GroupFixture group(c.members);
        applyStates(group.items(), QString::fromUtf8(c.before));
        DQAutoselector selector(group.items());
        const DQSelectionResult result =
            selector.selectAllLikePathComponent(DQPathComponent(QString::fromUtf8(c.source), c.kind, DQIconSource()));
        EXPECT_EQ(statesOf(group.items()), QString::fromUtf8(c.after));
        EXPECT_EQ(result.type(), c.resultType);
        EXPECT_EQ(result.count(), c.count);
    }
}

// /a/b holds members 0 and 2 but not /a/bc, whose weak mark stays. Being forbidden blocks marking
// only, so an existing mark on such a member can still be removed.
TEST(DQAutoselectorTest, deselectingAComponentUnmarksEveryMemberInIt)
{
    GroupFixture group({{"/a/b/x.pdf"}, {"/a/bc/x.pdf"}, {"/a/b/z/x.pdf"}});
    applyStates(group.items(), QStringLiteral("MWS"));
    group.at(2)->setRemoveForbidden(true); // marked before it became forbidden
    DQAutoselector selector(group.items());
    selector.deselectAllFilesWithPathComponent(
        DQPathComponent(QStringLiteral("/a/b"), DQPathComponentKindFolder, DQIconSource()));
    EXPECT_EQ(statesOf(group.items()), QStringLiteral("-WF"));
    EXPECT_EQ(group.at(0)->selectionType(), DQSelectionTypeNone);
    // One less for each of members 0 and 2, which confirms that the mark on the forbidden member
    // went too.
    EXPECT_EQ(selector.selectedItemsCount(), -2);
}

} // namespace
