#pragma once

// How a new list entry relates to the stored ones; the preferences editor warns about the clashes.
enum DQAutoselectRelation : int {
    DQAutoselectRelationNone = 0,                   // no clash: the entry is simply added
    DQAutoselectRelationInAnotherList = 1,          // the same path is stored in the other list
    DQAutoselectRelationSubpathInPreferred = 2,     // a never-select entry holding a stored always-select one
    DQAutoselectRelationSuperpathInNeverSelect = 3, // an always-select entry inside a stored never-select one
    DQAutoselectRelationSameList = 4,               // the same path is already in this list (it gets replaced)
};
