#pragma once

#include "engine/DQSelectionResult.h"

#include <QHash>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class DQAutoselectSeparator;
class DQFile;
class DQPathComponent;

// Decides, inside one duplicate group, which copies are marked for removal: the marking
// primitives, the automatic rule chain and the other group-wide gestures. One auto-selector serves
// one operation on one group and is dropped; what lasts is written into the members (needToRemove
// and selectionType).
//
// Every operation keeps at least one copy of the group: a copy is a distinct file on disk, so
// members with the same valid DQFileIdentity (hard links, one file reached twice) count once, and
// a member that is the same file as a marked member keeps nothing. Only a manual mark that the
// user confirmed (manuallySelectItem with mayTakeLastCopy) may take the last copy. A member that is
// forbidden to remove is never marked.
//
// Threads: no thread and no lock of its own; it runs wholly on the thread of the operation that
// made it (the selecting controller's queue), and the members' marks change only through it while
// it works.
class DQAutoselector
{
public:
    using Items = std::vector<std::shared_ptr<DQFile>>;
    using Predicate = std::function<bool(const DQFile &)>;
    using Marker = void (DQAutoselector::*)(const std::shared_ptr<DQFile> &);
    using ItemsFunction = std::function<Items(const Items &)>;

    explicit DQAutoselector(const Items &items);
    static std::unique_ptr<DQAutoselector> autoselectorWithItems(const Items &items);
    ~DQAutoselector();

    DQAutoselector(const DQAutoselector &) = delete;
    DQAutoselector &operator=(const DQAutoselector &) = delete;

    // The members this operation may look at and mark, in group order.
    const Items &itemsToSelect() const { return m_itemsToSelect; }
    void setItemsToSelect(const Items &items);
    // The always-select and never-select split of the members, read from the user's lists on first
    // use.
    DQAutoselectSeparator &userDefaults();
    void setUserDefaults(std::unique_ptr<DQAutoselectSeparator> separator);
    // Net number of members this object turned from unmarked to marked (negative when it unmarked
    // more).
    qint64 selectedItemsCount() const { return m_selectedItemsCount; }
    void setSelectedItemsCount(qint64 count) { m_selectedItemsCount = count; }

    // Marking primitives. selectItemToRemove marks an unmarked member with the type and answers
    // YES; it answers NO, changing nothing, for a member that is marked already, is forbidden to
    // remove, is not one of itemsToSelect, or whose mark would leave the group without a copy.
    bool selectItemToRemove(const std::shared_ptr<DQFile> &item, int selectionType);
    // (manual, 1) when the member became marked, (manual, 0) otherwise.
    DQSelectionResult manuallySelectItem(const std::shared_ptr<DQFile> &item, bool mayTakeLastCopy = false);
    void autoSelectItem(const std::shared_ptr<DQFile> &item);
    void weakSelectItem(const std::shared_ptr<DQFile> &item);
    void strongSelectItem(const std::shared_ptr<DQFile> &item);
    // Resets the member's type to none and unmarks it.
    DQSelectionResult deselectItem(const std::shared_ptr<DQFile> &item);
    // Unmarks a marked file by hand (type manual), so the rule chain leaves its group alone. An
    // unmarked file stays as it is. Keeps no count: the caller does.
    static DQSelectionResult manualDeselectItem(const std::shared_ptr<DQFile> &item);

    // Group operations.
    DQSelectionResult autoselect();
    DQSelectionResult forceAutoselect();
    DQSelectionResult deselectAll();
    DQSelectionResult manuallySelectAllButItem(const std::shared_ptr<DQFile> &item);
    DQSelectionResult keepAnyItem();
    DQSelectionResult keepOldestItems();
    DQSelectionResult keepMostRecentItems();
    DQSelectionResult selectAllLikePathComponent(const DQPathComponent &component);
    DQSelectionResult deselectAllFilesWithPathComponent(const DQPathComponent &component);

    // Whether one more member could be marked and leave a copy: the group has two copies or more
    // that no mark touches.
    bool selectionPossible();
    // Whether marking this member leaves a copy.
    bool selectionPossible(const std::shared_ptr<DQFile> &item);

    // Member sets, computed afresh from the members' current state, in group order.
    Items alreadySelectedItems() const;
    Items notSelectedItems() const;
    Items manuallyTouchedItems() const;
    Items manuallySelectedItems() const;
    Items autoselectedItems() const;
    Items itemsImpossibleToSelect() const;
    Items itemsPossibleToSelect() const;
    Items itemsForbiddenToSelect();
    Items itemsAllowedToSelect();

    // Rule steps: each takes the members still in play and answers those it did not mark.
    Items predicateBasedItemsSelector(const Items &items, const Predicate &predicate, Marker selector);
    Items predicateBasedItemsSelector(const Items &items, const Predicate &predicate);
    Items whiteListSelector(const Items &items, bool *allWhite);
    Items undefinedTypeItemsSelector(const Items &items);
    Items librariesItemsSelector(const Items &items);
    Items iTunesItemsFilter(const Items &items) const;
    Items iPhotoItemsFilter(const Items &items) const;
    Items apertureItemsFilter(const Items &items) const;
    Items iTunesLiraryItemsSelector(const Items &items);
    Items iPhotoLibraryItemsSelector(const Items &items);
    Items libraryItemsSelector(const Items &items, const ItemsFunction &filterFunction);
    Items smartPatternItemsSelector(const Items &items);
    Items applicationsItemsSelector(const Items &items);
    Items pathBasedItemsSelector(const Items &items, const QString &path);
    DQSelectionResult modificationDateBasedItemsSelector(const Items &items, bool keepYoungest);
    Items itemsFilter(const Items &items, const DQPathComponent &withPathComponent) const;
    Items blackListFilter(const Items &items);
    Items whiteListFilter(const Items &items);

private:
    // Which copy on disk each member is, and how many members of each copy are marked. A copy is
    // kept when it has an unmarked member and no marked one.
    struct Copies
    {
        QHash<const DQFile *, int> copyOfItem;
        std::vector<int> marked;
        std::vector<int> unmarked;
        int kept = 0;
    };

    Copies &copies();
    void forgetCopies() { m_copies.reset(); }
    bool isKept(int copy) const;
    // The copies kept after the given unmarked members were marked as well.
    int keptCopiesAfterMarking(const Items &items);
    // The guard of the rule steps: there is something to mark, and marking it all keeps a copy.
    bool passesGuard(const Items &candidates);
    void setMarked(const std::shared_ptr<DQFile> &item, bool marked);
    bool isMember(const DQFile &item) const { return m_indexOfItem.contains(&item); }
    // The members that are the same file on disk as one of the given ones (those included).
    Items sameFilesAs(const Items &items) const;

    Items m_itemsToSelect;
    QHash<const DQFile *, qsizetype> m_indexOfItem;
    std::unique_ptr<DQAutoselectSeparator> m_userDefaults;
    qint64 m_selectedItemsCount = 0;
    std::unique_ptr<Copies> m_copies;
    bool m_mayTakeLastCopy = false;
};
