#pragma once

// How a file got marked for removal. Stored in files and selection results as a plain int, so
// the numbers are fixed.
enum DQSelectionType : int {
    DQSelectionTypeNone = 0,   // not marked, or unmarked
    DQSelectionTypeManual = 1, // marked or unmarked by the user by hand
    DQSelectionTypeWeak = 2,   // keep-any-one, or select-like-this-path-component
    DQSelectionTypeStrong = 3, // keep-oldest or keep-most-recent
    DQSelectionTypeAuto = 4,   // the auto-selection rule chain
};
