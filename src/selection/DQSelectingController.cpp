/*
 * Marks and unmarks group members for removal on a serial queue, so that requests run one after
 * another away from the caller. The public methods pack a request into a closure and pass it to
 * enqueue, which runs it on the shared Core. Bulk requests go through runOnGroups or runOnGroup
 * and have applyToGroup measure what really changed; single files go through markItem and
 * unmarkItem. Results travel three ways: sums to the display, progress or a mark's outcome to the
 * delegate, and the groups' new counts to the views on the main thread. Queued closures share
 * ownership of the Core, so it can outlive the controller.
 */
#include "selection/DQSelectingController.h"

#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQNotificationPoster.h"
#include "engine/DQPathComponent.h"
#include "engine/DQSelectionType.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQSerialQueue.h"
#include "selection/DQAutoselector.h"
#include "selection/DQCallTarget.h"
#include "selection/DQSelectingControllerDelegate.h"
#include "selection/DQSelectingControllerDisplay.h"

#include <QVariant>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

using Items = DQSelectingController::Items;
using Operation = DQSelectingController::Operation;

const QString kQueueName = QStringLiteral("com.orvane.dupliqa.selecting");

// A member's share of the marked size. An unknown size (all ones) adds nothing rather than
// turning the shown total negative.
qint64 bytesOf(const DQFile &file)
{
    const quint64 size = file.sizeOnDisk();
    if (size == std::numeric_limits<quint64>::max())
        return 0;
    // Clamped before the cast: a size of 2^63 becomes 2^63 - 1, where a bare cast would give a
    // negative number.
    return static_cast<qint64>(std::min<quint64>(size, std::numeric_limits<qint64>::max()));
}

// Compares addresses, not paths or contents: only the very same object counts as a member. An
// empty list contains nothing.
bool contains(const Items &items, const DQFile &file)
{
    return std::any_of(items.begin(), items.end(),
                       [&file](const std::shared_ptr<DQFile> &item) { return item.get() == &file; });
}

// The change one operation made to one group's marks.
struct Change
{
    // Net number of marks: +1 for each member newly marked, -1 for each one unmarked, so it is
    // negative after a deselection.
    qint64 count = 0;
    qint64 bytes = 0;
    // What the operation itself reports. Its count and type choose the message text, while the
    // totals come from count and bytes above.
    DQSelectionResult result = DQSelectionResult::zeroSelectionWithType(DQSelectionTypeNone);
};

// Runs the operation over the members and adds the net change of marks to the group's working
// count. The change is read off the members themselves, so count and size follow exactly the
// members whose mark changed, whatever their own sizes on disk.
Change applyToGroup(const Operation &operation, DQGroup &group, const Items &members)
{
    DQAutoselector selector(members);
    // The list is held by reference and matched by index with the marks noted below, so an
    // operation must not reorder or resize it.
    const Items &looked = selector.itemsToSelect();
    std::vector<bool> before;
    before.reserve(looked.size());
    for (const std::shared_ptr<DQFile> &member : looked)
        before.push_back(member->needToRemove());

    // Example: of two members of 10 and 30 bytes the first is marked, and the operation moves the
    // mark to the second. The loop adds -1 and +1 to the count and -10 and +30 to the bytes, which
    // leaves a count of 0 and 20 bytes. The group's count then needs no update, yet the display
    // still has to hear of the 20 bytes.
    Change change;
    change.result = operation(selector);
    for (size_t index = 0; index < looked.size(); ++index) {
        const bool after = looked[index]->needToRemove();
        if (after == before[index])
            continue;
        const qint64 sign = after ? 1 : -1;
        change.count += sign;
        change.bytes += sign * bytesOf(*looked[index]);
    }
    // Only the silent count changes here; views learn of it when publish has the group announce it
    // on the main thread.
    if (change.count != 0)
        group.setSilentFilesToRemoveCount(group.silentFilesToRemoveCount() + change.count);
    return change;
}

// Picks the text by how many files the operation reports as selected, then hands text and totals
// to the display in one call on the calling thread. Count comes before size in these parameters,
// but size before count in shouldIncSelectedSize; both are qint64, so the compiler would accept a
// swap.
void showMessage(DQCallTarget<DQSelectingControllerDisplay> &display, quint64 selectionCount,
                 qint64 totalSelectionCount, qint64 totalSelectionSize, int selectionType)
{
    const QString table = QStringLiteral("Localizable");
    QString warning;
    QString details;
    // One file has strings of its own, without a number to fill in; from two on the count is
    // formatted into the text. The warning stays empty in both cases.
    if (selectionCount == 1) {
        details = DQLocalizedStrings::localizedString(
            selectionType == DQSelectionTypeAuto
                ? QStringLiteral("CollectorControlDetailsText_OneDuplicateAutoselected")
                : QStringLiteral("CollectorControlDetailsText_OneDuplicateSelected"),
            table);
    } else if (selectionCount >= 2) {
        details =
            DQLocalizedStrings::format(selectionType == DQSelectionTypeAuto
                                           ? QStringLiteral("CollectorControlDetailsText_AutoselectedDuplicatesNumber")
                                           : QStringLiteral("CollectorControlDetailsText_SelectedDuplicatesNumber"),
                                       table, QVariantList{QVariant::fromValue(selectionCount)});
    } else {
        // Nothing was selected, so the user also gets a warning that says why: equal dates when
        // the type is DQSelectionTypeStrong, otherwise that no further rule applies.
        details = DQLocalizedStrings::localizedString(QStringLiteral("WarningDetailsText_PleaseSelectManually"), table);
        warning = DQLocalizedStrings::localizedString(selectionType == DQSelectionTypeStrong
                                                          ? QStringLiteral("WarningGeneralText_FilesSameDate")
                                                          : QStringLiteral("WarningGeneralText_NoMoreAutoselectRule"),
                                                      table);
    }
    display.call([&](DQSelectingControllerDisplay &target) {
        target.shouldIncSelectedSize(totalSelectionSize, totalSelectionCount, warning, details);
    });
    // The details are logged even when no display is set.
    DQLog::write(details);
}

} // namespace

// The state that queued tasks work with, kept apart from the controller so that a task still
// running while the controller is destroyed has valid targets and flags.
struct DQSelectingController::Core
{
    // Set and cleared by their owners on the main thread while the queue calls them.
    mutable DQCallTarget<DQSelectingControllerDelegate> delegate;
    mutable DQCallTarget<DQSelectingControllerDisplay> display;
    // Cleared when the controller goes: marking still queued is dropped.
    std::atomic<bool> alive{true};
    // Tasks that are waiting or running. enqueue raises it before a task is queued and lowers it
    // when the task ends, also when the work was dropped.
    std::atomic<int> pending{0};

    // Runs on the thread of the operation, not on the main thread. Each call is followed by
    // finished() once the operation is through, so a delegate can pair the two.
    void started() const
    {
        delegate.call([](DQSelectingControllerDelegate &target) { target.selectingDidStarted(); });
    }

    void finished() const
    {
        delegate.call([](DQSelectingControllerDelegate &target) { target.selectingDidFinished(); });
    }

    // Reports a change without any text. Both values are negative when marks were taken away.
    void deltas(qint64 bytes, qint64 count) const
    {
        display.call([=](DQSelectingControllerDisplay &target) { target.shouldIncSelectedSize(bytes, count); });
    }

    // The views hear of one operation's marks in a single block on the main thread, queued and
    // never waited for: there each group publishes its marked count ("filesToRemoveCount"), the
    // notice after which views read the members' marks. A group released meanwhile has nobody
    // left to tell.
    static void publish(const Groups &groups)
    {
        // Weak references, so that a block waiting for the main thread does not keep a group alive
        // that has left the results.
        std::vector<std::weak_ptr<DQGroup>> changed;
        changed.reserve(size_t(groups.size()));
        for (const std::shared_ptr<DQGroup> &group : groups) {
            if (group)
                changed.push_back(group);
        }
        // Saves a trip to the main thread when the list is empty or holds only null groups.
        if (changed.empty())
            return;
        DQMainThread::runAsync([changed = std::move(changed)] {
            for (const std::weak_ptr<DQGroup> &weak : changed) {
                if (const std::shared_ptr<DQGroup> group = weak.lock())
                    group->manifest();
            }
        });
    }

    // Runs one operation over a whole batch and reports once, with the sums over all groups. The
    // delegate hears of start and end even for an empty batch, which also yields the "nothing
    // selected" message if messages are wanted.
    void runOnGroups(const Operation &operation, const Groups &groups, bool displayMessages) const
    {
        started();
        qint64 count = 0;
        qint64 bytes = 0;
        quint64 selectionCount = 0;
        int lastType = DQSelectionTypeNone;
        for (const std::shared_ptr<DQGroup> &group : groups) {
            if (!group)
                continue;
            // The members are read when the group's turn comes, so files that vanished while the
            // batch was waiting are left out.
            const Change change = applyToGroup(operation, *group, group->existentChildren());
            count += change.count;
            bytes += change.bytes;
            // Reported selections add up over the batch: groups that report 1, 0 and 2 give 3, and
            // so the plural text.
            selectionCount += change.result.count();
            // The last group that is not null sets the type, and with it the wording for the whole
            // batch.
            lastType = change.result.type();
        }
        if (displayMessages)
            showMessage(display, selectionCount, count, bytes, lastType);
        else
            deltas(bytes, count);
        // Comes after every group has its new count, so the views see the batch as finished.
        publish(groups);
        finished();
        // Posted only when the marked size grew on balance; deselecting, or moving marks to
        // smaller files, posts nothing. The check also keeps the cast to unsigned from turning a
        // negative sum into a huge one.
        if (bytes > 0) {
            if (DQNotificationPoster *poster = DQNotificationPoster::poster())
                poster->postAutoSelectCompleteNotificationWithSize(static_cast<quint64>(bytes));
        }
    }

    // The same steps for one group, with members chosen by the caller and no system notification
    // at the end. A null group returns before started(), so the delegate never sees a start
    // without an end.
    void runOnGroup(const Operation &operation, const std::shared_ptr<DQGroup> &group, const Items &members,
                    bool displayMessages) const
    {
        if (!group)
            return;
        started();
        const Change change = applyToGroup(operation, *group, members);
        if (displayMessages)
            showMessage(display, change.result.count(), change.count, change.bytes, change.result.type());
        else
            deltas(change.bytes, change.count);
        publish({group});
        finished();
    }

    // Marks one file. Without a group the file's own parent is used; a group that is given must be
    // that parent, or the request is ignored. Force skips the check that the selection is
    // possible, but not the earlier ones: a file whose removal is forbidden stays unmarked either
    // way.
    void markItem(const std::shared_ptr<DQFile> &item, std::shared_ptr<DQGroup> group, bool force) const
    {
        if (!item)
            return;
        if (!group)
            group = item->parentGroup();
        // A double click, a row that went stale, or a file that may not go: nothing to do.
        if (!group || item->parentGroup() != group || item->needToRemove() || item->removeForbidden() ||
            item->wasRemoved() || item->wasRemovedOutside())
            return;
        // Only members still on disk take part, so the selector judges the choice by the copies
        // that really remain.
        const Items members = group->existentChildren();
        if (!contains(members, *item))
            return;

        // A refusal by the rules is the one case reported to the delegate as a failure; the other
        // early returns are silent.
        DQAutoselector selector(members);
        if (!force && !selector.selectionPossible(item)) {
            delegate.call([&item](DQSelectingControllerDelegate &target) { target.selectingDidFailedForItem(item); });
            return;
        }
        if (selector.manuallySelectItem(item, force).count() == 0)
            return;
        // The selector has set the mark on the file; the group's count must follow before publish
        // announces it.
        group->incSilentFilesToRemoveCount();
        publish({group});
        delegate.call([&item](DQSelectingControllerDelegate &target) { target.selectingDidSuccessedForItem(item); });
        deltas(bytesOf(*item), 1);
    }

    // Takes one mark back. It looks in the full list of children rather than those still on disk,
    // so a file that vanished after it was marked can still be unmarked. The delegate is not told,
    // only the views and the display.
    void unmarkItem(const std::shared_ptr<DQFile> &item) const
    {
        // An unmarked file must stop here, or the group's count and the shown totals would drop a
        // second time.
        if (!item || !item->needToRemove())
            return;
        const std::shared_ptr<DQGroup> group = item->parentGroup();
        if (!group || !contains(group->childrenSnapshot(), *item))
            return;
        DQAutoselector::manualDeselectItem(item);
        group->decSilentFilesToRemoveCount();
        publish({group});
        deltas(-bytesOf(*item), -1);
    }
};

DQSelectingController::DQSelectingController(DQSelectingControllerDelegate *delegate)
    : m_core(std::make_shared<Core>()), m_queue(std::make_shared<DQSerialQueue>(kQueueName))
{
    // Nothing is queued yet, so this cannot have to wait for a running call.
    setDelegate(delegate);
}

DQSelectingController::~DQSelectingController()
{
    // Cleared first, so that tasks which have not begun see it and skip their work. One already
    // running goes on to its end, but its further calls find no delegate or display.
    m_core->alive.store(false, std::memory_order_release);
    m_core->delegate.forget();
    m_core->display.forget();
    // A task may be waiting for the main thread (a mark announced to a view), so the queue is not
    // waited for here: its last task holds its last reference and ends it from inside.
    std::shared_ptr<DQSerialQueue> queue = std::move(m_queue);
    // The reference is taken before the pointer moves into the closure, which leaves the local
    // pointer empty.
    DQSerialQueue &target = *queue;
    target.async([last = std::move(queue)] { (void)last; });
}

DQSelectingControllerDelegate *DQSelectingController::delegate() const
{
    return m_core->delegate.get();
}

// May block until a call to the earlier delegate on another thread has returned. A delegate method
// that waits for the main thread would therefore deadlock with a main thread that is replacing it.
// The same holds for setDisplay.
void DQSelectingController::setDelegate(DQSelectingControllerDelegate *delegate)
{
    m_core->delegate.set(delegate);
}

DQSelectingControllerDisplay *DQSelectingController::display() const
{
    return m_core->display.get();
}

void DQSelectingController::setDisplay(DQSelectingControllerDisplay *display)
{
    m_core->display.set(display);
}

// The one way onto the queue. The closure holds the Core itself and not the controller, so it must
// not use members of the controller, which may be gone by the time it runs.
void DQSelectingController::enqueue(std::function<void(Core &core)> work, bool evenWhenGone)
{
    std::shared_ptr<Core> core = m_core;
    // Raised before the task is queued, so isBusy() is already true when the caller gets control
    // back, and a task that finishes at once cannot bring the counter below zero.
    core->pending.fetch_add(1, std::memory_order_acq_rel);
    m_queue->async([core, work = std::move(work), evenWhenGone] {
        // Tested when the task's turn comes, not when it is queued: this is what drops marking
        // left over from a destroyed controller.
        if (evenWhenGone || core->alive.load(std::memory_order_acquire))
            work(*core);
        core->pending.fetch_sub(1, std::memory_order_acq_rel);
    });
}

// The task takes its turn among the marking operations, so it sees the marks of those queued
// before it, and it counts for isBusy() as they do.
void DQSelectingController::runOnQueue(std::function<void()> task)
{
    if (!task)
        return;
    // The caller's own work (taking groups out of the results) is never dropped.
    enqueue([task = std::move(task)](Core &) { task(); }, true);
}

// Covers queued and running tasks, but not the announcements that publish has left with the main
// thread; those may still be due when this turns false.
bool DQSelectingController::isBusy() const
{
    return m_core->pending.load(std::memory_order_acquire) > 0;
}

void DQSelectingController::performAutoselectSelector(Operation operation, const Groups &toGroupsArray,
                                                      bool displayMessages)
{
    // The caller's array is copied: it may change while the batch waits its turn.
    enqueue([operation = std::move(operation), groups = toGroupsArray, displayMessages](Core &core) {
        core.runOnGroups(operation, groups, displayMessages);
    });
}

void DQSelectingController::performAutoselectSelector(Operation operation, const std::shared_ptr<DQGroup> &toGroup,
                                                      bool displayMessages)
{
    // The members still on disk are taken when the operation runs, not when it is queued.
    enqueue([operation = std::move(operation), group = toGroup, displayMessages](Core &core) {
        if (group)
            core.runOnGroup(operation, group, group->existentChildren(), displayMessages);
    });
}

// Here the caller decides on the members. The list is copied now and not filtered again later,
// unlike in the overload that takes only a group.
void DQSelectingController::performAutoselectSelector(Operation operation, const std::shared_ptr<DQGroup> &toGroup,
                                                      const Items &children, bool displayMessages)
{
    enqueue([operation = std::move(operation), group = toGroup, children, displayMessages](Core &core) {
        core.runOnGroup(operation, group, children, displayMessages);
    });
}

void DQSelectingController::autoselectGroups(const Groups &groups)
{
    performAutoselectSelector([](DQAutoselector &selector) { return selector.autoselect(); }, groups);
}

void DQSelectingController::autosolectGroupsInArray(const Groups &groups)
{
    autoselectGroups(groups);
}

void DQSelectingController::forceAutoselectGroups(const Groups &groups)
{
    performAutoselectSelector([](DQAutoselector &selector) { return selector.forceAutoselect(); }, groups);
}

void DQSelectingController::keepOldestItemsInGroupsArray(const Groups &groups)
{
    performAutoselectSelector([](DQAutoselector &selector) { return selector.keepOldestItems(); }, groups);
}

void DQSelectingController::keepMostRecentItemsInGroupsArray(const Groups &groups)
{
    performAutoselectSelector([](DQAutoselector &selector) { return selector.keepMostRecentItems(); }, groups);
}

void DQSelectingController::selectAllButItemInGroupsArray(const Groups &groups)
{
    performAutoselectSelector([](DQAutoselector &selector) { return selector.keepAnyItem(); }, groups);
}

void DQSelectingController::deselectGroups(const Groups &groups)
{
    // Without messages the display gets bare negative deltas; a deselection selects nothing and
    // would otherwise bring up the warning to select manually.
    performAutoselectSelector([](DQAutoselector &selector) { return selector.deselectAll(); }, groups, false);
}

void DQSelectingController::deselectGroupsInArray(const Groups &groups)
{
    deselectGroups(groups);
}

void DQSelectingController::selectGroupsInArray(const Groups &groups, const DQPathComponent &withPathComponent)
{
    // The component is copied into the operation, since the caller's object may be gone when the
    // queue gets to it.
    performAutoselectSelector([component = withPathComponent](
                                  DQAutoselector &selector) { return selector.selectAllLikePathComponent(component); },
                              groups, false);
}

void DQSelectingController::deselectGroupsInArray(const Groups &groups, const DQPathComponent &withPathComponent)
{
    performAutoselectSelector(
        [component = withPathComponent](DQAutoselector &selector) {
            return selector.deselectAllFilesWithPathComponent(component);
        },
        groups, false);
}

// Does not use the single-group overload of performAutoselectSelector, because that one looks only
// at members still on disk and would leave marks on the others.
void DQSelectingController::deselectGroup(const std::shared_ptr<DQGroup> &group)
{
    // Every member, also those that vanished from disk: taken when the operation runs.
    enqueue([group](Core &core) {
        if (group)
            core.runOnGroup([](DQAutoselector &selector) { return selector.deselectAll(); }, group,
                            group->childrenSnapshot(), false);
    });
}

// The closure shares ownership of the item, which keeps it alive until the operation has run. A
// null group makes the request do nothing.
void DQSelectingController::selectAllButItem(const std::shared_ptr<DQFile> &item,
                                             const std::shared_ptr<DQGroup> &inGroup)
{
    performAutoselectSelector([item](DQAutoselector &selector) { return selector.manuallySelectAllButItem(item); },
                              inGroup, false);
}

void DQSelectingController::keepOldestItemsInGroup(const std::shared_ptr<DQGroup> &group)
{
    performAutoselectSelector([](DQAutoselector &selector) { return selector.keepOldestItems(); }, group, false);
}

void DQSelectingController::keepMostRecentItemsInGroup(const std::shared_ptr<DQGroup> &group)
{
    performAutoselectSelector([](DQAutoselector &selector) { return selector.keepMostRecentItems(); }, group, false);
}

void DQSelectingController::selectItem(const std::shared_ptr<DQFile> &item, const std::shared_ptr<DQGroup> &inGroup,
                                       bool forceSelect)
{
    enqueue([item, inGroup, forceSelect](Core &core) { core.markItem(item, inGroup, forceSelect); });
}

void DQSelectingController::deselectItem(const std::shared_ptr<DQFile> &item)
{
    enqueue([item](Core &core) { core.unmarkItem(item); });
}

// Not queued: it runs at once on the caller's thread, and so may overtake the reports of
// operations still waiting.
void DQSelectingController::displayMessageWithSelectionCount(quint64 selectionCount, qint64 totalSelectionCount,
                                                             qint64 totalSelectionSize, int selectionType)
{
    showMessage(m_core->display, selectionCount, totalSelectionCount, totalSelectionSize, selectionType);
}
