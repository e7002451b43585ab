#pragma once

#include "selection/DQAutoselectListItem.h"

#include <QList>
#include <QPair>

// The clashes of one batch of new always/never-select entries, carried from one question to the
// next: each kind holds pairs of (new entry, stored entry it clashes with) in the order met.
class DQConflictAutoselectItemsContainer
{
public:
    using Clashes = QList<QPair<DQAutoselectListItem, DQAutoselectListItem>>;

    // The same path is stored in the other list.
    Clashes &sameitemsInAnotherListItems() { return m_sameitemsInAnotherListItems; }
    // A stored always-select entry lies inside the new never-select folder.
    Clashes &subitemsInPrefferedListItems() { return m_subitemsInPrefferedListItems; }
    // The new path lies inside a stored never-select folder.
    Clashes &superitemsInNeverSelectListItems() { return m_superitemsInNeverSelectListItems; }

    bool isEmpty() const
    {
        return m_sameitemsInAnotherListItems.isEmpty() && m_subitemsInPrefferedListItems.isEmpty() &&
               m_superitemsInNeverSelectListItems.isEmpty();
    }

private:
    Clashes m_sameitemsInAnotherListItems;
    Clashes m_subitemsInPrefferedListItems;
    Clashes m_superitemsInNeverSelectListItems;
};
