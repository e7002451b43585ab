#pragma once

#include "engine/DQSelectionResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DQAutoselector;
class DQFile;
class DQGroup;
class DQPathComponent;
class DQSelectingControllerDelegate;
class DQSelectingControllerDisplay;
class DQSerialQueue;

// The one door through which the results browser and the collector mark and unmark copies. For
// every gesture it runs an auto-selector over each affected group, keeps the group's count of
// marked members, reports the change of marked size and count (with a short message where the
// gesture asks for one) to its display, tells its delegate when a batch starts and ends and whether
// a manual mark was taken, and asks for the auto-select-complete desktop notification.
//
// Threads: the controller owns one serial queue, and every operation below, batches and single-file
// gestures alike, is queued there and returns at once. So two batches, or a batch and a click,
// never change the same group at the same time, and the main thread never waits for marking. The
// operations run in the order they were called; delegate and display methods are called on the
// queue. Work of the windows that must not overlap marking (taking groups out of the results) goes
// through runOnQueue.
//
// Marking never waits for the main thread either. The marks of one operation reach the views in
// one block queued to the main thread after it: each group the operation touched announces its
// "filesToRemoveCount" there, and views read the members' marks on that notice.
//
// The delegate and the display are not owned; their owners clear them (setDelegate(nullptr)) before
// destroying them. Setting either returns only once a call to the one before, running on another
// thread, has ended, so a window may go away during a marking run; in return their methods never
// wait for the main thread. Destroying the controller never waits: marking still queued is dropped
// (tasks given to runOnQueue still run) and the queue ends on its own.
class DQSelectingController
{
public:
    using Groups = QList<std::shared_ptr<DQGroup>>;
    using Items = std::vector<std::shared_ptr<DQFile>>;
    // One auto-selector operation, with its argument bound in.
    using Operation = std::function<DQSelectionResult(DQAutoselector &)>;

    explicit DQSelectingController(DQSelectingControllerDelegate *delegate = nullptr);
    ~DQSelectingController();

    DQSelectingController(const DQSelectingController &) = delete;
    DQSelectingController &operator=(const DQSelectingController &) = delete;

    DQSelectingControllerDelegate *delegate() const;
    void setDelegate(DQSelectingControllerDelegate *delegate);
    DQSelectingControllerDisplay *display() const;
    void setDisplay(DQSelectingControllerDisplay *display);

    // Batches over arrays of groups, each over the group's members still on disk. Those marked
    // "with message" report a count or warning text; the others report bare deltas. A batch whose
    // marked size grew asks for the auto-select-complete notification.
    void autoselectGroups(const Groups &groups);                 // rule chain, with message
    void autosolectGroupsInArray(const Groups &groups);          // rule chain, with message
    void forceAutoselectGroups(const Groups &groups);            // cleared, then rule chain, with message
    void keepOldestItemsInGroupsArray(const Groups &groups);     // with message
    void keepMostRecentItemsInGroupsArray(const Groups &groups); // with message
    void selectAllButItemInGroupsArray(const Groups &groups);    // keep any one, with message
    void deselectGroups(const Groups &groups);                   // unmark all
    void deselectGroupsInArray(const Groups &groups);            // unmark all
    void selectGroupsInArray(const Groups &groups, const DQPathComponent &withPathComponent);
    void deselectGroupsInArray(const Groups &groups, const DQPathComponent &withPathComponent);

    // One group, without message.
    void deselectGroup(const std::shared_ptr<DQGroup> &group); // every member, also those gone from disk
    void selectAllButItem(const std::shared_ptr<DQFile> &item, const std::shared_ptr<DQGroup> &inGroup);
    void keepOldestItemsInGroup(const std::shared_ptr<DQGroup> &group);
    void keepMostRecentItemsInGroup(const std::shared_ptr<DQGroup> &group);

    // The general forms of the above.
    void performAutoselectSelector(Operation operation, const Groups &toGroupsArray, bool displayMessages = true);
    void performAutoselectSelector(Operation operation, const std::shared_ptr<DQGroup> &toGroup,
                                   bool displayMessages = true);
    void performAutoselectSelector(Operation operation, const std::shared_ptr<DQGroup> &toGroup, const Items &children,
                                   bool displayMessages);

    // Manual mark of an unmarked member. Unless forced, a mark that would leave the group without a
    // copy is refused with selectingDidFailedForItem; forced, it may take the last copy. A member
    // that is marked already, forbidden to remove, gone from disk or no longer in the group changes
    // nothing and reports nothing.
    void selectItem(const std::shared_ptr<DQFile> &item, const std::shared_ptr<DQGroup> &inGroup, bool forceSelect);
    // Manual unmark of a marked member; the rule chain leaves its group alone afterwards. An
    // unmarked file, or one no longer in its group, changes nothing and reports nothing.
    void deselectItem(const std::shared_ptr<DQFile> &item);

    // Sends the display the totals with the text for the count and type of the marks, and logs the
    // text. Runs on the calling thread.
    void displayMessageWithSelectionCount(quint64 selectionCount, qint64 totalSelectionCount, qint64 totalSelectionSize,
                                          int selectionType);

    // Runs the task on the marking queue, after everything queued before it.
    void runOnQueue(std::function<void()> task);
    // True while queued work has not finished.
    bool isBusy() const;

private:
    struct Core;

    // Marking still queued when the controller goes is dropped, unless evenWhenGone.
    void enqueue(std::function<void(Core &core)> work, bool evenWhenGone = false);

    std::shared_ptr<Core> m_core;
    std::shared_ptr<DQSerialQueue> m_queue;
};
