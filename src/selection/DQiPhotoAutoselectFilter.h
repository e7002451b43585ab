#pragma once

#include <functional>
#include <memory>
#include <vector>

class DQFile;

// Chooses which copies of one picture or movie inside the current photo library to mark. Only
// copies in the same event are compared: of those, the ones whose file names carry copy marks are
// picked, and of copies with the same file name only the newest one stays. Copies that share no
// event with another are never picked, so at least one copy of the given ones stays.
//
// Made, used and dropped by one step of the rule chain, on that operation's thread.
class DQiPhotoAutoselectFilter
{
public:
    using Items = std::vector<std::shared_ptr<DQFile>>;
    using Groups = std::vector<Items>;
    using GroupFunction = std::function<Items(const Items &group)>;

    // Copies that lie in the current photo library and have a record.
    explicit DQiPhotoAutoselectFilter(const Items &items);
    static std::unique_ptr<DQiPhotoAutoselectFilter> autoselectFilterWithItems(const Items &items);

    // The copies to mark, in the order they were picked. Refills the event and name groups.
    Items getItemsToFilter();

    // Fills equalEventGroups: groups of two or more copies with the same event name, in the order
    // of their first copy. A copy without an event name is in no group.
    void reseparateEventGroups();
    // The copies whose names the copy-name analysis picks within each event group; they leave it.
    Items smartPatternFilter();
    // Fills equalEventNameGroups: within each event group, groups of two or more copies with the
    // same file name (extension included, compared exactly).
    void reseparateEventNameGroups(const Groups &eventGroups);
    // Of each name group, the copies older than its newest one, or all but the first when all share
    // one time; they leave the group.
    Items dateFilter();
    // Calls the function on each group in order, collects its answers and takes them out of the
    // group (the groups change in place).
    static Items groupsFilter(Groups &groups, const GroupFunction &function);

    const Items &items() const { return m_items; }
    void setItems(const Items &items) { m_items = items; }
    const Groups &equalEventGroups() const { return m_equalEventGroups; }
    void setEqualEventGroups(const Groups &groups) { m_equalEventGroups = groups; }
    const Groups &equalEventNameGroups() const { return m_equalEventNameGroups; }
    void setEqualEventNameGroups(const Groups &groups) { m_equalEventNameGroups = groups; }

private:
    Items m_items;
    Groups m_equalEventGroups;
    Groups m_equalEventNameGroups;
};
