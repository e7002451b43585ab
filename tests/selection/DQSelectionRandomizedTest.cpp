/*
 * Runs long random sequences of selection commands against a DQSelectingController and checks
 * after each short burst that marked counts and sizes are exact and that groups keep a copy on
 * disk. One seeded generator builds the groups with their files, marks and library records, then
 * picks the commands. The commands go through the controller's queue, so the harness waits for it
 * to go idle before it compares state. Refused marks come back through the delegate and may later
 * be confirmed by force, and only groups with such a confirmation may end up without a copy.
 */
#include "engine/DQMediaInfoRecord.h"
#include "engine/DQPathComponent.h"
#include "engine/DQPathComponentKind.h"
#include "platform/DQLog.h"
#include "selection/DQAutoselectCategory.h"
#include "selection/DQSelectingController.h"
#include "selection/DQSelectionTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>
#include <random>

using namespace dqselectiontest;

namespace {

using Groups = DQSelectingController::Groups;

const QStringList kFolders = {
    QStringLiteral("/r/always/a"),        QStringLiteral("/r/always/b"), QStringLiteral("/r/never"),
    QStringLiteral("/r/plain/x"),         QStringLiteral("/r/plain/y"),  QStringLiteral("/r/Dropbox"),
    QStringLiteral("/r/untitled folder"),
};
// The entries overlap kFolders on purpose: /r/always covers both of its subfolders, /r/plain/y is
// listed while its neighbour /r/plain/x is not, and the last two folders match no entry.
const std::vector<ListsScope::Entry> kLists = {
    {QStringLiteral("/r/always"), DQAutoselectCategoryAlways},
    {QStringLiteral("/r/never"), DQAutoselectCategoryNever},
    {QStringLiteral("/r/plain/y"), DQAutoselectCategoryAlways},
};

// The copies on disk that stay if the marks are carried out: distinct files among the unmarked
// members that no marked member is the same file as. Written apart from the selector's own count.
int keptCopies(const Items &members)
{
    // Marked files are collected first, because a hard link may come later in the list than the
    // unmarked member it shares a file with.
    QSet<DQFileIdentity> markedFiles;
    for (const auto &member : members) {
        if (member->needToRemove() && member->fileIdentity().isValid())
            markedFiles.insert(member->fileIdentity());
    }
    // Example: a marked and an unmarked link to file 1, two unmarked links to file 2 and one
    // unmarked member without identity give 2. File 1 goes with its mark, file 2 counts once, and
    // a member without identity counts as a file of its own.
    QSet<DQFileIdentity> keptFiles;
    int keptWithoutIdentity = 0;
    for (const auto &member : members) {
        if (member->needToRemove())
            continue;
        if (!member->fileIdentity().isValid())
            ++keptWithoutIdentity;
        else if (!markedFiles.contains(member->fileIdentity()))
            keptFiles.insert(member->fileIdentity());
    }
    return int(keptFiles.size()) + keptWithoutIdentity;
}

// Holds one seed's groups, the controller under test and the test doubles around it. Several
// doubles install process-wide hooks, so two of these must not be alive at once.
class World
{
public:
    explicit World(unsigned seed) : m_random(seed), m_lists(kLists)
    {
        // The batch messages go to the log: not wanted in the test output.
        DQLog::setSinkForTesting([](const QString &) {});
        m_controller.setDelegate(&m_delegate);
        m_controller.setDisplay(&m_display);
        // Refusals arrive on the controller's queue while the test thread may still be queuing
        // operations, hence the lock. Case 14 of queueOperation takes them out again.
        m_delegate.onFailed = [this](const std::shared_ptr<DQFile> &item) {
            std::lock_guard lock(m_refusedLock);
            m_refused.push_back(item);
        };
        for (int index = 0; index < 40; ++index)
            m_groups.append(makeGroup(index));
        // makeGroup sets marks directly on the files, so the controller has reported nothing about
        // them. The group counters and the display totals are seeded here; otherwise check would
        // be off by the initial marks from the first step on.
        qint64 size = 0;
        qint64 count = 0;
        for (const auto &group : m_groups) {
            const Items members = group->childrenSnapshot();
            const auto marked = std::count_if(members.begin(), members.end(),
                                              [](const auto &member) { return member->needToRemove(); });
            group->setSilentFilesToRemoveCount(marked);
            group->setFilesToRemoveCount(marked);
            for (const auto &member : members) {
                if (member->needToRemove()) {
                    size += qint64(member->sizeOnDisk());
                    ++count;
                }
            }
        }
        m_display.setTotals(size, count);
    }

    ~World()
    {
        // Queued work can still call the delegate, whose lambda uses m_refusedLock and m_refused.
        // Those two are destroyed before m_controller, so the queue has to drain and the delegate
        // be detached first.
        settle(m_controller);
        m_controller.setDelegate(nullptr);
        m_controller.setDisplay(nullptr);
        DQLog::setSinkForTesting(nullptr);
    }

    // Queues one to three operations back to back, waits for them, and checks every group.
    void step(int stepNumber)
    {
        // Groups given a forced mark in this step. They join m_mayLackCopy only after the queue
        // has settled, just before check consults that set.
        QSet<const DQGroup *> confirmed;
        const int operations = pick(1, 3);
        for (int index = 0; index < operations; ++index)
            queueOperation(confirmed);
        // A failed wait returns before check, which would otherwise read members that the
        // controller may still be changing. The test loop then sees the failure and stops.
        ASSERT_TRUE(settle(m_controller)) << "step " << stepNumber;
        for (const DQGroup *group : confirmed)
            m_mayLackCopy.insert(group);
        check(stepNumber);
    }

private:
    // Both ends are included. All random choices draw from m_random, so adding or removing a
    // single draw changes everything that follows for a seed.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::shared_ptr<DQFile> makeMember(int groupIndex, int memberIndex, int groupType,
                                       const std::vector<std::shared_ptr<DQFile>> &earlier)
    {
        // Indexed directly by the node type number, so the four types used in makeGroup must have
        // values from 0 to 5 that match their extension here.
        static const char *const extensions[] = {"", "", ".pdf", ".jpg", ".mp3", ".mov"};
        const QString folder = kFolders.at(pick(0, int(kFolders.size()) - 1));
        QString name = QStringLiteral("item%1").arg(groupIndex);
        // Values 0, 3 and 4 leave the name plain, 1 adds " copy" and 2 adds a number from 2 to 4.
        const int suffix = pick(0, 4);
        if (suffix == 1)
            name += QStringLiteral(" copy");
        else if (suffix == 2)
            name += QStringLiteral(" %1").arg(pick(2, 4));
        const bool unknownType = chance(10);
        const QString extension = unknownType ? QString() : QString::fromLatin1(extensions[groupType]);
        // The member index in the folder part and the group index in the name keep paths unique,
        // for example /r/plain/x/m2/item7 copy.jpg.
        const QString path = QStringLiteral("%1/m%2/%3%4").arg(folder).arg(memberIndex).arg(name, extension);

        auto file = makeFile(path, unknownType ? DQNodeTypeUnknown : groupType, quint64(pick(1, 1000)));
        // Just three possible times, 10, 20 and 30, so members often tie when the oldest or newest
        // is to be kept.
        file->setStatMTime(10 * pick(1, 3));
        if (!earlier.empty() && chance(20)) {
            // A hard link: the same file on disk, with the same times.
            const auto &sibling = earlier.at(size_t(pick(0, int(earlier.size()) - 1)));
            // A sibling without an identity gets a new one here, and the line below hands it back
            // to the sibling, so that both ends of the link agree.
            file->setFileIdentity(sibling->fileIdentity().isValid() ? sibling->fileIdentity()
                                                                    : DQFileIdentity{1, ++m_nextInode});
            sibling->setFileIdentity(file->fileIdentity());
            file->setStatMTime(sibling->statMTime());
        } else if (chance(85)) {
            // About 15 in 100 of the members that are not links stay without an identity, which
            // exercises the separate count in keptCopies.
            file->setFileIdentity({1, ++m_nextInode});
        }

        if (groupType == DQNodeTypePicture && chance(35)) {
            file->setRootFolder(typedFolder(QStringLiteral("/r/Photos"), DQNodeTypeCurrentIPhotoLibrary));
            // Name and ID are drawn separately, so one event ID can appear under two names. The
            // IDs 1 and 2 are also what anyComponent asks for.
            m_records.set(*file, {{DQMediaInfoRecord::EventName, QStringLiteral("event%1").arg(pick(1, 2))},
                                  {DQMediaInfoRecord::EventID, QString::number(pick(1, 2))}});
        } else if (groupType == DQNodeTypeMusic && chance(35)) {
            file->setRootFolder(typedFolder(QStringLiteral("/r/Music"), DQNodeTypeCurrentITunesLibrary));
            QVariantMap record{{DQMediaInfoRecord::Rating, 20 * pick(1, 3)},
                               {DQMediaInfoRecord::PlayCount, pick(0, 2)},
                               {DQMediaInfoRecord::AlbumName, QStringLiteral("album%1").arg(pick(1, 2))}};
            if (chance(70))
                record.insert(DQMediaInfoRecord::ArtistName, QStringLiteral("artist"));
            m_records.set(*file, record);
        } else if (chance(5)) {
            file->setRootFolder(typedFolder(QStringLiteral("/r/Aperture"), DQNodeTypeApertureLibrary));
            file->setRemoveForbidden(true);
        }
        if (chance(10))
            file->setRemoveForbidden(true);
        return file;
    }

    std::shared_ptr<DQGroup> makeGroup(int groupIndex)
    {
        static const int types[] = {DQNodeTypeDocument, DQNodeTypePicture, DQNodeTypeMusic, DQNodeTypeMovie};
        const int groupType = types[pick(0, 3)];
        Items members;
        const int memberCount = pick(2, 6);
        for (int index = 0; index < memberCount; ++index)
            members.push_back(makeMember(groupIndex, index, groupType, members));
        auto group = groupOf(members);
        // Set explicitly because members may have the unknown type, even all of them, and the
        // group could not take its type from those.
        group->setType(groupType);

        // Marks of earlier sessions, never on a forbidden member and always leaving a copy.
        static const char letters[] = {'A', 'W', 'S', 'M', 'm'};
        for (const auto &member : members) {
            if (!member->removeForbidden() && chance(25)) {
                const char state[] = {letters[pick(0, 4)], 0};
                applyStates({member}, QString::fromLatin1(state));
            }
        }
        // Unmarks from the front, one member at a time, until a copy is kept. If members 0 and 1
        // are links to one file and everything is marked, clearing 0 still gives 0 copies, as 1
        // marks the same file; clearing 1 gives 1 and the loop stops.
        for (const auto &member : members) {
            if (keptCopies(members) > 0)
                break;
            member->setNeedToRemove(false);
        }
        return group;
    }

    std::shared_ptr<DQGroup> anyGroup() { return m_groups.at(pick(0, int(m_groups.size()) - 1)); }

    std::shared_ptr<DQFile> anyMember(const std::shared_ptr<DQGroup> &group)
    {
        const Items members = group->childrenSnapshot();
        return members.at(size_t(pick(0, int(members.size()) - 1)));
    }

    Groups anyGroups()
    {
        Groups chosen;
        for (const auto &group : m_groups) {
            if (chance(30))
                chosen.append(group);
        }
        return chosen;
    }

    DQPathComponent anyComponent()
    {
        if (chance(25))
            return DQPathComponent(QString::number(pick(1, 2)), DQPathComponentKindPhotoEvent, DQIconSource());
        return DQPathComponent(kFolders.at(pick(0, int(kFolders.size()) - 1)), DQPathComponentKindFolder,
                               DQIconSource());
    }

    void queueOperation(QSet<const DQGroup *> &confirmed)
    {
        switch (pick(0, 17)) {
        case 0:
            m_controller.autoselectGroups(anyGroups());
            break;
        case 1:
            m_controller.autosolectGroupsInArray(anyGroups());
            break;
        case 2:
            m_controller.forceAutoselectGroups(anyGroups());
            break;
        case 3:
            m_controller.keepOldestItemsInGroupsArray(anyGroups());
            break;
        case 4:
            m_controller.keepMostRecentItemsInGroupsArray(anyGroups());
            break;
        case 5:
            m_controller.selectAllButItemInGroupsArray(anyGroups());
            break;
        case 6:
            m_controller.deselectGroupsInArray(anyGroups());
            break;
        case 7:
            m_controller.selectGroupsInArray(anyGroups(), anyComponent());
            break;
        case 8:
            m_controller.deselectGroupsInArray(anyGroups(), anyComponent());
            break;
        case 9:
            m_controller.deselectGroup(anyGroup());
            break;
        case 10: {
            const auto group = anyGroup();
            m_controller.selectAllButItem(anyMember(group), group);
            break;
        }
        case 11:
            if (chance(50))
                m_controller.keepOldestItemsInGroup(anyGroup());
            else
                m_controller.keepMostRecentItemsInGroup(anyGroup());
            break;
        case 12:
        case 13: {
            const auto group = anyGroup();
            m_controller.selectItem(anyMember(group), group, false);
            break;
        }
        case 14: {
            // The user confirms a refusal heard earlier.
            std::shared_ptr<DQFile> refused;
            {
                // The lock covers only the pop. It is released before the controller is called,
                // since onFailed takes the same lock on the queue.
                std::lock_guard lock(m_refusedLock);
                if (!m_refused.empty()) {
                    refused = m_refused.back();
                    m_refused.pop_back();
                }
            }
            if (refused) {
                const auto group = refused->parentGroup();
                // Noted by group, as a forced mark may take the group's last copy and check must
                // then accept that.
                confirmed.insert(group.get());
                m_controller.selectItem(refused, group, true);
            }
            break;
        }
        case 15: {
            // A stale row: the file of one group offered as a member of another.
            m_controller.selectItem(anyMember(anyGroup()), anyGroup(), chance(50));
            m_controller.deselectItem(anyMember(anyGroup()));
            break;
        }
        case 16: {
            // A member vanishes from disk behind our back (between operations, as the result store
            // learns of it), never the last copy the user kept.
            ASSERT_TRUE(settle(m_controller));
            const auto group = anyGroup();
            const auto member = anyMember(group);
            // Set first so that existentChildren can be counted with the member gone, then taken
            // back if no copy would be left. Groups already in m_mayLackCopy are exempt.
            member->setWasRemovedOutside(true);
            if (keptCopies(group->existentChildren()) < 1 && !m_mayLackCopy.contains(group.get()))
                member->setWasRemovedOutside(false);
            break;
        }
        case 17: {
            // Waits so that the lists do not change under operations queued before this one.
            ASSERT_TRUE(settle(m_controller));
            // One flag per entry of kLists, in the same order. Entries switched off stay in the
            // list with Enabled set to false.
            std::vector<bool> enabled;
            for (size_t index = 0; index < kLists.size(); ++index)
                enabled.push_back(chance(70));
            m_lists.set(kLists, enabled);
            break;
        }
        }
    }

    void check(int stepNumber)
    {
        SCOPED_TRACE(testing::Message() << "after step " << stepNumber);
        // Totals are recomputed from the members' own flags, while the display's totals are the
        // seeded values plus the reported deltas. A lost or doubled delta therefore shows up as a
        // difference.
        qint64 markedSize = 0;
        qint64 markedCount = 0;
        for (const auto &group : m_groups) {
            const Items members = group->childrenSnapshot();
            qint64 marked = 0;
            for (const auto &member : members) {
                if (!member->needToRemove())
                    continue;
                ++marked;
                markedSize += qint64(member->sizeOnDisk());
                EXPECT_FALSE(member->removeForbidden()) << qPrintable(member->path());
                EXPECT_NE(member->selectionType(), DQSelectionTypeNone) << qPrintable(member->path());
            }
            markedCount += marked;
            EXPECT_EQ(group->silentFilesToRemoveCount(), marked) << qPrintable(group->path());
            EXPECT_EQ(group->filesToRemoveCount(), marked) << qPrintable(group->path());

            // The exemption ends as soon as the group has a copy again; to lose it later takes a
            // new confirmation.
            if (keptCopies(group->existentChildren()) > 0)
                m_mayLackCopy.remove(group.get());
            else
                EXPECT_TRUE(m_mayLackCopy.contains(group.get()))
                    << "no copy left without a confirmed forced mark: " << qPrintable(group->path()) << " "
                    << qPrintable(statesOf(members));
        }
        EXPECT_EQ(m_display.totalSize(), markedSize);
        EXPECT_EQ(m_display.totalCount(), markedCount);
    }

    std::mt19937 m_random;
    FakeRecords m_records;
    ListsScope m_lists;
    RecordingDisplay m_display;
    RecordingDelegate m_delegate;
    RecordingPoster m_poster;
    // Declared after the records, lists, display, delegate and poster, so it is destroyed before
    // them and they outlive it.
    DQSelectingController m_controller;
    Groups m_groups;
    quint64 m_nextInode = 0;
    // Raw pointers serve only as keys here; m_groups keeps the groups alive.
    QSet<const DQGroup *> m_mayLackCopy;
    std::mutex m_refusedLock;
    std::vector<std::shared_ptr<DQFile>> m_refused;
};

TEST(DQSelectionRandomizedTest, everyOperationSequenceKeepsACopyAndExactCounts)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        World world(seed);
        for (int stepNumber = 0; stepNumber < 1200; ++stepNumber) {
            world.step(stepNumber);
            // A failed expectation does not end the step, and a failed assertion returns only from
            // the function it is in, so the loop has to look for failures itself.
            if (testing::Test::HasFailure())
                return; // the first broken step is the one worth reading
        }
    }
}

} // namespace
