/*
 * Marks redundant members of one duplicate group for removal while a tally of on-disk copies
 * guards against marking the last one. Successful marks pass through selectItemToRemove() into
 * setMarked(), which changes the member and the tally together. Group operations drop the tally
 * first, because marks may have changed without it, and then work on filtered member lists. The
 * automatic chain hands a shrinking list from rule to rule: user lists, unknown type, media
 * libraries, then path patterns. Members are compared by object address, and file identity comes
 * in only through the tally and sameFilesAs().
 */
#include "selection/DQAutoselector.h"

#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQNodeType.h"
#include "engine/DQPathComponent.h"
#include "engine/DQSelectionType.h"
#include "engine/services/DQObjectAdditions.h"
#include "engine/services/DQWorkspaceAdditions.h"
#include "selection/DQAutoselectSeparator.h"
#include "selection/DQITunesAutoselectFilter.h"
#include "selection/DQLibraryRecordReader.h"
#include "selection/DQSmartPattern.h"
#include "selection/DQiPhotoAutoselectFilter.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

using Items = DQAutoselector::Items;

// Keeps the input order, which matters because several operations treat the first match as the one
// to keep. Items are dereferenced unchecked, so the list must hold no null; setItemsToSelect()
// filters nulls out of the member list.
Items itemsWhere(const Items &items, const DQAutoselector::Predicate &predicate)
{
    Items matching;
    for (const std::shared_ptr<DQFile> &item : items) {
        if (predicate(*item))
            matching.push_back(item);
    }
    return matching;
}

// The set holds bare pointers and owns nothing, so it is valid only while some list still holds
// the members.
QSet<const DQFile *> setOf(const Items &items)
{
    QSet<const DQFile *> set;
    set.reserve(items.size());
    for (const std::shared_ptr<DQFile> &item : items)
        set.insert(item.get());
    return set;
}

// Removal is by object address: a hard link to a removed member stays in the result unless the
// caller has widened the set with sameFilesAs().
Items without(const Items &items, const QSet<const DQFile *> &gone)
{
    return itemsWhere(items, [&gone](const DQFile &item) { return !gone.contains(&item); });
}

Items unmarkedOf(const Items &items)
{
    return itemsWhere(items, [](const DQFile &item) { return !item.needToRemove(); });
}

// The fixed conditions of the rules.
bool isMarked(const DQFile &item)
{
    return item.needToRemove();
}

bool isManuallyTouched(const DQFile &item)
{
    return item.selectionType() == DQSelectionTypeManual;
}

bool isAutoselected(const DQFile &item)
{
    return item.selectionType() == DQSelectionTypeAuto;
}

bool isForbidden(const DQFile &item)
{
    return item.removeForbidden();
}

bool hasUnknownType(const DQFile &item)
{
    return item.type() == DQNodeTypeUnknown;
}

int rootFolderType(const DQFile &item)
{
    const std::shared_ptr<DQNode> root = item.rootFolder();
    return root ? root->type() : DQNodeTypeUnknown;
}

// The root folder alone is not enough: a file inside a library folder that has no library record
// does not count as a library copy. The cheaper type test runs first, so a record is read only
// under a matching root.
bool isInLibraryOfType(const DQFile &item, int libraryType)
{
    return rootFolderType(item) == libraryType && !DQLibraryRecordReader::recordOf(item).isEmpty();
}

// This is a bare character prefix: "/a/b" also matches "/a/bc/x". A caller that means a folder
// must pass the trailing slash, as itemsFilter() does.
bool pathBeginsWith(const QString &path, const QString &prefix)
{
    return path.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

DQAutoselector::DQAutoselector(const Items &items)
{
    setItemsToSelect(items);
}

std::unique_ptr<DQAutoselector> DQAutoselector::autoselectorWithItems(const Items &items)
{
    return std::make_unique<DQAutoselector>(items);
}

// Defined here because the header only forward-declares DQAutoselectSeparator, and the unique_ptr
// member needs the complete type to destroy it.
DQAutoselector::~DQAutoselector() = default;

// Replaces the member list but leaves the running m_selectedItemsCount as it was.
void DQAutoselector::setItemsToSelect(const Items &items)
{
    m_itemsToSelect.clear();
    m_indexOfItem.clear();
    for (const std::shared_ptr<DQFile> &item : items) {
        // A member listed twice would be counted twice as a copy.
        if (!item || m_indexOfItem.contains(item.get()))
            continue;
        // The size before the append is the position the item is about to take, so this must come
        // before push_back.
        m_indexOfItem.insert(item.get(), static_cast<qsizetype>(m_itemsToSelect.size()));
        m_itemsToSelect.push_back(item);
    }
    // The list split and the copy tally both derive from the old members; keeping either would
    // answer for items that are no longer here.
    m_userDefaults.reset();
    forgetCopies();
}

// The returned reference dies when setUserDefaults() or setItemsToSelect() replaces or drops the
// object.
DQAutoselectSeparator &DQAutoselector::userDefaults()
{
    if (!m_userDefaults)
        m_userDefaults = std::make_unique<DQAutoselectSeparator>(m_itemsToSelect);
    return *m_userDefaults;
}

// Takes ownership. Passing null makes the next userDefaults() call build a separator from the
// current members.
void DQAutoselector::setUserDefaults(std::unique_ptr<DQAutoselectSeparator> separator)
{
    m_userDefaults = std::move(separator);
}

// --- copies on disk ---

DQAutoselector::Copies &DQAutoselector::copies()
{
    // Built once and then kept in step by setMarked(). Example: A and B are hard links and C is
    // another file, none marked. A and B share copy 0 (unmarked 2), C is copy 1 (unmarked 1), so
    // kept is 2.
    if (m_copies)
        return *m_copies;
    auto made = std::make_unique<Copies>();
    QHash<DQFileIdentity, int> copyOfIdentity;
    for (const std::shared_ptr<DQFile> &item : m_itemsToSelect) {
        const DQFileIdentity identity = item->fileIdentity();
        // An item without a valid identity keeps -1 here and so gets a number of its own below:
        // files that cannot be compared count as separate copies.
        int copy = -1;
        if (identity.isValid())
            copy = copyOfIdentity.value(identity, -1);
        if (copy < 0) {
            copy = static_cast<int>(made->marked.size());
            made->marked.push_back(0);
            made->unmarked.push_back(0);
            if (identity.isValid())
                copyOfIdentity.insert(identity, copy);
        }
        made->copyOfItem.insert(item.get(), copy);
        if (item->needToRemove())
            ++made->marked[copy];
        else
            ++made->unmarked[copy];
    }
    // isKept() reads m_copies, so the tally has to be in place before the loop that counts the
    // kept copies.
    m_copies = std::move(made);
    for (size_t copy = 0; copy < m_copies->marked.size(); ++copy) {
        if (isKept(static_cast<int>(copy)))
            ++m_copies->kept;
    }
    return *m_copies;
}

// Reads m_copies directly, so copies() must have run since the last forgetCopies(). One marked
// hard link is enough to make the whole copy count as lost.
bool DQAutoselector::isKept(int copy) const
{
    const auto index = static_cast<size_t>(copy);
    return m_copies->marked[index] == 0 && m_copies->unmarked[index] > 0;
}

// Lost copies are collected in a set so that two links to one file subtract only once. With A and
// B sharing copy 0, C as copy 1 and kept at 2, asking about A and B gives 2 - 1 = 1. Copies that
// are already lost and items outside the group subtract nothing.
int DQAutoselector::keptCopiesAfterMarking(const Items &items)
{
    Copies &tally = copies();
    QSet<int> lost;
    for (const std::shared_ptr<DQFile> &item : items) {
        const int copy = tally.copyOfItem.value(item.get(), -1);
        if (copy >= 0 && isKept(copy))
            lost.insert(copy);
    }
    return tally.kept - static_cast<int>(lost.size());
}

bool DQAutoselector::passesGuard(const Items &candidates)
{
    return !candidates.empty() && keptCopiesAfterMarking(candidates) > 0;
}

// The one place where a mark and the tally change together. An item unknown to the tally still
// gets its mark, but no count moves.
void DQAutoselector::setMarked(const std::shared_ptr<DQFile> &item, bool marked)
{
    if (item->needToRemove() == marked)
        return;
    // The tally must exist before the item changes: built afterwards, it would already contain the
    // new mark, and the adjustment below would count it twice. The kept state is read early for
    // the same reason.
    Copies &tally = copies();
    const int copy = tally.copyOfItem.value(item.get(), -1);
    const bool wasKept = copy >= 0 && isKept(copy);
    item->setNeedToRemove(marked);
    if (copy < 0)
        return;
    const auto index = static_cast<size_t>(copy);
    tally.marked[index] += marked ? 1 : -1;
    tally.unmarked[index] += marked ? -1 : 1;
    // Moves by -1, 0 or +1. With A and B as links to one file, marking A turns the copy from kept
    // to lost (-1); marking B afterwards changes nothing (0).
    tally.kept += (isKept(copy) ? 1 : 0) - (wasKept ? 1 : 0);
}

// Results come from the group's members in group order. An item with an invalid identity matches
// only itself, so unidentified files are not lumped together.
Items DQAutoselector::sameFilesAs(const Items &items) const
{
    QSet<DQFileIdentity> identities;
    const QSet<const DQFile *> given = setOf(items);
    for (const std::shared_ptr<DQFile> &item : items) {
        if (item->fileIdentity().isValid())
            identities.insert(item->fileIdentity());
    }
    return itemsWhere(m_itemsToSelect, [&](const DQFile &member) {
        return given.contains(&member) ||
               (member.fileIdentity().isValid() && identities.contains(member.fileIdentity()));
    });
}

// --- primitives ---

bool DQAutoselector::selectItemToRemove(const std::shared_ptr<DQFile> &item, int selectionType)
{
    if (!item || item->needToRemove() || item->removeForbidden() || !isMember(*item))
        return false;
    // Marking a further link of a file that is already lost costs nothing. With A and B linked, C
    // separate and A marked, kept is 1: B is accepted because the count stays 1, while C is
    // refused because it would fall to 0.
    if (!m_mayTakeLastCopy && keptCopiesAfterMarking({item}) < 1)
        return false;
    setMarked(item, true);
    ++m_selectedItemsCount;
    // Written only after the mark succeeded, so a refused item keeps its former type.
    item->setSelectionType(selectionType);
    return true;
}

// The permission to take the last copy lasts for this single call; it is lowered again so that
// later marks by the rules stay guarded.
DQSelectionResult DQAutoselector::manuallySelectItem(const std::shared_ptr<DQFile> &item, bool mayTakeLastCopy)
{
    m_mayTakeLastCopy = mayTakeLastCopy;
    const bool marked = selectItemToRemove(item, DQSelectionTypeManual);
    m_mayTakeLastCopy = false;
    return DQSelectionResult::selectionResultWithType(DQSelectionTypeManual, marked ? 1 : 0);
}

// This and the two wrappers below drop the result so that they fit the void Marker signature. A
// rule step that needs to know whether a mark was refused checks needToRemove() afterwards.
void DQAutoselector::autoSelectItem(const std::shared_ptr<DQFile> &item)
{
    selectItemToRemove(item, DQSelectionTypeAuto);
}

void DQAutoselector::weakSelectItem(const std::shared_ptr<DQFile> &item)
{
    selectItemToRemove(item, DQSelectionTypeWeak);
}

void DQAutoselector::strongSelectItem(const std::shared_ptr<DQFile> &item)
{
    selectItemToRemove(item, DQSelectionTypeStrong);
}

DQSelectionResult DQAutoselector::deselectItem(const std::shared_ptr<DQFile> &item)
{
    if (item && isMember(*item)) {
        // Cleared even when the item is not marked. That also wipes the manual type left by
        // manualDeselectItem(), after which the automatic chain may act on the group again.
        item->setSelectionType(DQSelectionTypeNone);
        if (item->needToRemove()) {
            setMarked(item, false);
            --m_selectedItemsCount;
        }
    }
    return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeNone);
}

// Being static, it writes to the member directly and no tally learns of it. An autoselector that
// already holds a tally has to forget it before relying on the counts.
DQSelectionResult DQAutoselector::manualDeselectItem(const std::shared_ptr<DQFile> &item)
{
    if (item && item->needToRemove()) {
        item->setSelectionType(DQSelectionTypeManual);
        item->setNeedToRemove(false);
    }
    return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeManual);
}

// --- group operations ---

DQSelectionResult DQAutoselector::autoselect()
{
    forgetCopies();
    // A group in which the user marked or unmarked anything by hand is left to the user.
    if (!manuallyTouchedItems().empty())
        return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeAuto);

    // The chain's own marks of an earlier run are redone from scratch.
    DQObjectAdditions::performSelector(this, &DQAutoselector::deselectItem, autoselectedItems());

    // Must follow the deselection above, since marked members are left out of the allowed set.
    // Marks of weak or strong type are not undone, so those members stay out of play.
    const Items allowed = itemsAllowedToSelect();
    if (!allowed.empty()) {
        bool allWhite = false;
        // On return, allWhite is true when marking the listed members would have left no kept
        // copy; in that case nothing was marked and the list comes back whole.
        Items remaining = whiteListSelector(allowed, &allWhite);
        remaining = undefinedTypeItemsSelector(remaining);
        if (!remaining.empty()) {
            const std::shared_ptr<DQGroup> group = remaining.front()->parentGroup();
            const int groupType = group ? group->type() : DQNodeTypeUnknown;
            // The library step may return an empty list, which ends the chain; hence the second
            // emptiness check before the path patterns.
            if (groupType == DQNodeTypePicture || groupType == DQNodeTypeMusic || groupType == DQNodeTypeMovie)
                remaining = librariesItemsSelector(remaining);
            if (!remaining.empty())
                remaining = smartPatternItemsSelector(remaining);
        }
        // Every unmarked copy lies on the always-select list and no other rule chose: all but the
        // first go. The first is kept together with the members that are the same file as it.
        if (allWhite && !remaining.empty() && remaining.size() == allowed.size()) {
            // Example: three separate copies are allowed and all are on the always-select list.
            // The list step marks none, and if no later rule picks either, three of three remain:
            // the first stays and the other two are marked.
            const QSet<const DQFile *> kept = setOf(sameFilesAs({remaining.front()}));
            DQObjectAdditions::performSelector(this, &DQAutoselector::autoSelectItem, without(remaining, kept));
            // The first member is unmarked already at this point, so this only clears its
            // selection type.
            deselectItem(remaining.front());
        }
    }
    // Earlier automatic types were cleared at the start, so the members of that type now are those
    // marked by this run.
    return DQSelectionResult::selectionResultWithType(DQSelectionTypeAuto, autoselectedItems().size());
}

DQSelectionResult DQAutoselector::forceAutoselect()
{
    // Clears the manual types too, which would otherwise make autoselect() return at once.
    deselectAll();
    return autoselect();
}

DQSelectionResult DQAutoselector::deselectAll()
{
    forgetCopies();
    DQObjectAdditions::performSelector(this, &DQAutoselector::deselectItem, m_itemsToSelect);
    return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeNone);
}

DQSelectionResult DQAutoselector::manuallySelectAllButItem(const std::shared_ptr<DQFile> &item)
{
    forgetCopies();
    const Items possible = itemsPossibleToSelect();
    // The members that are the same file as the one to keep are kept with it: a mark on any of
    // them would take that file all the same.
    const Items kept = item ? sameFilesAs({item}) : Items();
    // Has to come before the marking loop. If the item to keep were still marked and B were the
    // only other copy, marking B would leave no kept copy and be refused. With a null item nothing
    // is set aside, and the guard alone stops the loop at the last copy.
    DQObjectAdditions::performSelector(this, &DQAutoselector::deselectItem, kept);
    for (const std::shared_ptr<DQFile> &member : without(possible, setOf(kept)))
        manuallySelectItem(member);
    // Counts the marks standing at the end, including members that were marked before this call.
    const auto marked = std::count_if(possible.begin(), possible.end(),
                                      [](const std::shared_ptr<DQFile> &member) { return member->needToRemove(); });
    return DQSelectionResult::selectionResultWithType(DQSelectionTypeManual, static_cast<quint64>(marked));
}

DQSelectionResult DQAutoselector::keepAnyItem()
{
    forgetCopies();
    Items candidates = itemsPossibleToSelect();
    // A member forbidden to remove is the kept copy; otherwise the first candidate is. Members that
    // are the same file as the kept copy are kept with it.
    Items keep = itemsImpossibleToSelect();
    if (keep.empty() && !candidates.empty())
        keep.push_back(candidates.front());
    // Example: A is forbidden to remove, B is a hard link to A, and C and D are separate files. A
    // is the kept member, B drops out with it, and C and D are marked.
    candidates = without(candidates, setOf(sameFilesAs(keep)));

    // The kept and candidate lists depend on the removal ban and file identity, not on marks, so
    // clearing the marks here does not disturb them.
    deselectAll();
    quint64 marked = 0;
    for (const std::shared_ptr<DQFile> &candidate : candidates) {
        if (selectItemToRemove(candidate, DQSelectionTypeWeak))
            ++marked;
    }
    return DQSelectionResult::selectionResultWithType(DQSelectionTypeWeak, marked);
}

DQSelectionResult DQAutoselector::keepOldestItems()
{
    // Members forbidden to remove are left out of the comparison as well as the marking, so their
    // dates have no say in which time is kept.
    forgetCopies();
    return modificationDateBasedItemsSelector(itemsPossibleToSelect(), false);
}

DQSelectionResult DQAutoselector::keepMostRecentItems()
{
    forgetCopies();
    return modificationDateBasedItemsSelector(itemsPossibleToSelect(), true);
}

DQSelectionResult DQAutoselector::modificationDateBasedItemsSelector(const Items &items, bool keepYoungest)
{
    // Sorting puts the time to keep in front, so equal times at both ends mean that all are equal.
    // The sort is stable, leaving ties in group order.
    Items sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [keepYoungest](const std::shared_ptr<DQFile> &a, const std::shared_ptr<DQFile> &b) {
                         return keepYoungest ? a->statMTime() > b->statMTime() : a->statMTime() < b->statMTime();
                     });
    // All of one time: nothing tells the copies apart, and the marks already made stay.
    if (sorted.empty() || sorted.front()->statMTime() == sorted.back()->statMTime())
        return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeStrong);

    const qint64 keptTime = sorted.front()->statMTime();
    // Every member with the winning time is kept, not just one. For times 100, 200 and 200,
    // keeping the youngest marks the 100, and keeping the oldest marks both 200s.
    const Items keep = itemsWhere(sorted, [keptTime](const DQFile &item) { return item.statMTime() == keptTime; });
    const QSet<const DQFile *> kept = setOf(sameFilesAs(keep));
    // Done only once the times are known to differ, since it wipes all existing marks, manual ones
    // included.
    deselectAll();
    quint64 marked = 0;
    for (const std::shared_ptr<DQFile> &item : without(sorted, kept)) {
        if (selectItemToRemove(item, DQSelectionTypeStrong))
            ++marked;
    }
    return DQSelectionResult::selectionResultWithType(DQSelectionTypeStrong, marked);
}

DQSelectionResult DQAutoselector::selectAllLikePathComponent(const DQPathComponent &component)
{
    forgetCopies();
    const Items possible = itemsPossibleToSelect();
    const Items manual = manuallySelectedItems();
    const Items like = itemsFilter(possible, component);
    const QSet<const DQFile *> likeSet = setOf(like);
    // Hand-marked members are excluded so that the deselection further down cannot undo the user's
    // marks.
    const Items others = without(without(possible, likeSet), setOf(manual));

    if (like.empty())
        return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeWeak);

    // The component holds (nearly) every copy: the rule chain decides which one stays instead.
    const Items manualOther = without(manual, likeSet);
    // Hand-marked members outside the component are not available as the remaining copy, so they
    // lower the threshold: with 4 members, one of them such a mark, 3 matches are enough. The
    // subtraction cannot go below zero because manualOther is a subset of the members.
    if (like.size() >= m_itemsToSelect.size() - manualOther.size())
        return autoselect();

    // Marking the matches would leave nothing, because the copies elsewhere are themselves marked.
    // Freeing those first lets the weak marks below pass the guard.
    if (keptCopiesAfterMarking(unmarkedOf(like)) < 1) {
        if (others.empty())
            return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeWeak);
        // The copies outside the component become the kept ones.
        DQObjectAdditions::performSelector(this, &DQAutoselector::deselectItem, others);
    }
    DQObjectAdditions::performSelector(this, &DQAutoselector::weakSelectItem, like);
    return DQSelectionResult::selectionResultWithType(DQSelectionTypeWeak, like.size());
}

DQSelectionResult DQAutoselector::deselectAllFilesWithPathComponent(const DQPathComponent &component)
{
    forgetCopies();
    DQObjectAdditions::performSelector(this, &DQAutoselector::deselectItem, itemsFilter(m_itemsToSelect, component));
    return DQSelectionResult::zeroSelectionWithType(DQSelectionTypeNone);
}

bool DQAutoselector::selectionPossible()
{
    // Recounted on every question, since marks may have changed since the last one without the
    // tally being told.
    forgetCopies();
    return copies().kept >= 2;
}

bool DQAutoselector::selectionPossible(const std::shared_ptr<DQFile> &item)
{
    forgetCopies();
    if (!item || !isMember(*item))
        return false;
    // For an item whose copy is already lost, the count does not drop, so the answer is then
    // simply whether any kept copy exists.
    return keptCopiesAfterMarking({item}) >= 1;
}

// --- member sets ---

Items DQAutoselector::alreadySelectedItems() const
{
    return itemsWhere(m_itemsToSelect, isMarked);
}

Items DQAutoselector::notSelectedItems() const
{
    return itemsWhere(m_itemsToSelect, [](const DQFile &item) { return !isMarked(item); });
}

// Includes members the user unmarked, not only marked ones; that is what makes autoselect()
// respect a manual deselection.
Items DQAutoselector::manuallyTouchedItems() const
{
    return itemsWhere(m_itemsToSelect, isManuallyTouched);
}

Items DQAutoselector::manuallySelectedItems() const
{
    return itemsWhere(m_itemsToSelect, [](const DQFile &item) { return isManuallyTouched(item) && isMarked(item); });
}

Items DQAutoselector::autoselectedItems() const
{
    return itemsWhere(m_itemsToSelect, isAutoselected);
}

Items DQAutoselector::itemsImpossibleToSelect() const
{
    return itemsWhere(m_itemsToSelect, isForbidden);
}

Items DQAutoselector::itemsPossibleToSelect() const
{
    return itemsWhere(m_itemsToSelect, [](const DQFile &item) { return !isForbidden(item); });
}

// A member that is both on the never-select list and forbidden to remove appears twice, so use the
// result as a set, as itemsAllowedToSelect() does.
Items DQAutoselector::itemsForbiddenToSelect()
{
    Items forbidden = blackListFilter(m_itemsToSelect);
    const Items impossible = itemsImpossibleToSelect();
    forbidden.insert(forbidden.end(), impossible.begin(), impossible.end());
    return forbidden;
}

Items DQAutoselector::itemsAllowedToSelect()
{
    const QSet<const DQFile *> forbidden = setOf(itemsForbiddenToSelect());
    return itemsWhere(m_itemsToSelect,
                      [&forbidden](const DQFile &item) { return !forbidden.contains(&item) && !isMarked(item); });
}

// --- rule steps ---

Items DQAutoselector::predicateBasedItemsSelector(const Items &items, const Predicate &predicate, Marker selector)
{
    const Items matching = itemsWhere(items, predicate);
    // All or nothing: with three separate unmarked copies, two matches are marked and one member
    // is returned, but three matches would leave none, so nothing is marked and the input comes
    // back unchanged.
    if (!passesGuard(matching))
        return items;
    DQObjectAdditions::performSelector(this, selector, matching);
    // Only members that really carry a mark leave play; a single mark can still be refused, for
    // example for a forbidden member.
    return without(items, setOf(itemsWhere(matching, isMarked)));
}

Items DQAutoselector::predicateBasedItemsSelector(const Items &items, const Predicate &predicate)
{
    return predicateBasedItemsSelector(items, predicate, &DQAutoselector::autoSelectItem);
}

Items DQAutoselector::whiteListSelector(const Items &items, bool *allWhite)
{
    const Items white = whiteListFilter(items);
    // An empty match is tested separately because passesGuard() answers false for it, which would
    // wrongly report that the list covers all remaining copies.
    if (white.empty() || passesGuard(white)) {
        DQObjectAdditions::performSelector(this, &DQAutoselector::autoSelectItem, white);
        if (allWhite)
            *allWhite = false;
        return without(items, setOf(itemsWhere(white, isMarked)));
    }
    if (allWhite)
        *allWhite = true;
    return items;
}

Items DQAutoselector::undefinedTypeItemsSelector(const Items &items)
{
    return predicateBasedItemsSelector(items, hasUnknownType);
}

Items DQAutoselector::librariesItemsSelector(const Items &items)
{
    const Items music = iTunesItemsFilter(items);
    const Items photos = iPhotoItemsFilter(items);
    // Searched among all members rather than those still in play, since a copy that may not be
    // removed is absent from items yet still decides the outcome.
    const Items aperture = apertureItemsFilter(m_itemsToSelect);

    if (music.empty() && photos.empty()) {
        if (aperture.empty())
            return items;
        // The Aperture copies are the kept ones (the walk forbids removing them).
        DQObjectAdditions::performSelector(this, &DQAutoselector::autoSelectItem, without(items, setOf(aperture)));
        // The empty answer ends the chain in autoselect(), so the path patterns do not get to
        // choose among the Aperture copies.
        return {};
    }

    // The library copies are kept; the copies outside the libraries go.
    QSet<const DQFile *> inLibraries = setOf(music);
    inLibraries.unite(setOf(photos));
    DQObjectAdditions::performSelector(this, &DQAutoselector::autoSelectItem, without(items, inLibraries));
    // Only now are the library copies compared with each other. Music copies left unmarked go on
    // to the path patterns.
    const Items musicLeft = iTunesLiraryItemsSelector(music);
    // The photo filter has applied the copy-name analysis itself: none of its copies goes back.
    iPhotoLibraryItemsSelector(photos);
    return musicLeft;
}

Items DQAutoselector::iTunesItemsFilter(const Items &items) const
{
    return itemsWhere(items,
                      [](const DQFile &item) { return isInLibraryOfType(item, DQNodeTypeCurrentITunesLibrary); });
}

Items DQAutoselector::iPhotoItemsFilter(const Items &items) const
{
    return itemsWhere(items,
                      [](const DQFile &item) { return isInLibraryOfType(item, DQNodeTypeCurrentIPhotoLibrary); });
}

// Judged by the root folder alone; unlike the two filters above, it asks for no library record.
Items DQAutoselector::apertureItemsFilter(const Items &items) const
{
    return itemsWhere(items, [](const DQFile &item) { return rootFolderType(item) == DQNodeTypeApertureLibrary; });
}

Items DQAutoselector::iTunesLiraryItemsSelector(const Items &items)
{
    return libraryItemsSelector(
        items, [](const Items &tracks) { return DQITunesAutoselectFilter(tracks).getItemsToSelect(); });
}

Items DQAutoselector::iPhotoLibraryItemsSelector(const Items &items)
{
    return libraryItemsSelector(
        items, [](const Items &photos) { return DQiPhotoAutoselectFilter(photos).getItemsToFilter(); });
}

// Has no check for the picked set as a whole. Each mark is guarded singly in selectItemToRemove(),
// so picks are marked in order until one would take the last copy.
Items DQAutoselector::libraryItemsSelector(const Items &items, const ItemsFunction &filterFunction)
{
    const Items picked = filterFunction(items);
    DQObjectAdditions::performSelector(this, &DQAutoselector::autoSelectItem, picked);
    return without(items, setOf(itemsWhere(picked, isMarked)));
}

Items DQAutoselector::smartPatternItemsSelector(const Items &items)
{
    // Path to member, in group order; a second member with the same path takes the first's place.
    QStringList paths;
    QHash<QString, std::shared_ptr<DQFile>> memberOfPath;
    for (const std::shared_ptr<DQFile> &item : items) {
        const QString path = item->path();
        if (!memberOfPath.contains(path))
            paths.append(path);
        // Runs for repeated paths too and so overwrites the earlier member, while the path itself
        // stays listed once in its first position.
        memberOfPath.insert(path, item);
    }

    const QStringList picked = DQSmartPattern(paths).getDuplicatePathStrings();
    if (picked.isEmpty())
        return items;
    Items candidates;
    // Picked paths that belong to no member give a null pointer and are skipped.
    for (const QString &path : picked) {
        if (const std::shared_ptr<DQFile> member = memberOfPath.value(path))
            candidates.push_back(member);
    }
    if (passesGuard(candidates))
        DQObjectAdditions::performSelector(this, &DQAutoselector::autoSelectItem, candidates);

    // Rebuilt from the paths, so the group order holds. Each path was entered in the hash above,
    // which is why the lookup needs no null check.
    Items left;
    for (const QString &path : paths) {
        const std::shared_ptr<DQFile> member = memberOfPath.value(path);
        if (!member->needToRemove())
            left.push_back(member);
    }
    return left;
}

// Targets the copies outside the application folders, so those inside are the ones to stay. The
// empty check is needed because a path counts as starting with an empty string, and then no member
// would ever match.
Items DQAutoselector::applicationsItemsSelector(const Items &items)
{
    const QString userApplications = DQWorkspaceAdditions::userApplicationsFolderPath();
    return predicateBasedItemsSelector(items, [&userApplications](const DQFile &item) {
        const QString path = item.path();
        return !path.startsWith(QStringLiteral("/Application")) &&
               (userApplications.isEmpty() || !path.startsWith(userApplications));
    });
}

// The prefix is used as given: without a trailing slash it also takes in sibling names that begin
// with the same characters.
Items DQAutoselector::pathBasedItemsSelector(const Items &items, const QString &path)
{
    return predicateBasedItemsSelector(items,
                                       [&path](const DQFile &item) { return pathBeginsWith(item.path(), path); });
}

Items DQAutoselector::itemsFilter(const Items &items, const DQPathComponent &withPathComponent) const
{
    const QString source = withPathComponent.source();
    // A null key means the component is a folder path; any other key names the library record
    // field to compare with the source.
    const QString key = DQPathComponent::parserKeyForPathComponentKind(withPathComponent.kind());
    if (!key.isNull()) {
        return itemsWhere(items, [&key, &source](const DQFile &item) {
            const QVariantMap record = DQLibraryRecordReader::recordOf(item);
            // Looked up with constFind so that a missing field is no match; a default value would
            // turn into an empty string and equal an empty source.
            const auto value = record.constFind(key);
            return value != record.constEnd() && value->toString() == source;
        });
    }
    // A folder holds what lies below it on a whole name: /a/b holds /a/b/x, not /a/bc/x.
    if (source.isEmpty())
        return {};
    // Avoids a doubled slash: "/" stays "/" instead of becoming "//", which would match no
    // ordinary path. The early return for an empty source matters here too, as it would otherwise
    // become "/" and match every absolute path.
    const QString folder = source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/');
    return itemsWhere(items, [&folder](const DQFile &item) { return pathBeginsWith(item.path(), folder); });
}

// Cannot be const, nor can whiteListFilter(), because the first call may create the separator
// through userDefaults(). The order of items is preserved.
Items DQAutoselector::blackListFilter(const Items &items)
{
    const QSet<const DQFile *> never = setOf(userDefaults().neverSelect());
    return itemsWhere(items, [&never](const DQFile &item) { return never.contains(&item); });
}

Items DQAutoselector::whiteListFilter(const Items &items)
{
    const QSet<const DQFile *> always = setOf(userDefaults().alwaysSelect());
    return itemsWhere(items, [&always](const DQFile &item) { return always.contains(&item); });
}
