#pragma once

#include <QString>

#include <memory>
#include <vector>

class DQFile;

// Chooses which copies of one track inside the current music library to mark: it keeps the best
// rated, fully tagged, most (and most recently) played copy, judging by each copy's library record.
// It never names every copy it was given.
//
// Made, used and dropped by one step of the rule chain, on that operation's thread.
class DQITunesAutoselectFilter
{
public:
    using Items = std::vector<std::shared_ptr<DQFile>>;

    // Copies of one track that lie in the current music library and have a record.
    explicit DQITunesAutoselectFilter(const Items &items);

    // The copies to mark, in the order they were picked.
    Items getItemsToSelect() const;

    // The copies whose value under the key is missing or lower than the highest one, highest first;
    // none with fewer than two copies or when no copy has a value. Values read as unsigned integers.
    static Items lessRatedItemsFilter(const Items &items, const QString &withKey);
    // Moves the answer of lessRatedItemsFilter from items to the end of picked.
    static void filterAndRemoveLessRatedItems(Items &items, const QString &withKey, Items &addToArray);

    const Items &items() const { return m_items; }
    void setItems(const Items &items) { m_items = items; }

private:
    Items m_items;
};
