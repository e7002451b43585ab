#pragma once

// The scan window's state. The application's menus and quit handling, the main window and the
// collector read it; the scan window controller and the collector set it. 6 has never been used.
enum DQWindowState : int {
    DQWindowStateDropZone = 0,          // ready for folders; plus button in, drops taken
    DQWindowStateScanStarted = 1,       // scanning, nothing found yet
    DQWindowStateScanningWithFound = 2, // scanning; duplicates found so far can be shown
    DQWindowStateDuplicatesFound = 3,   // after a scan with duplicates, also after coming back from the results
    DQWindowStateNothingFound = 4,      // nothing found, or a root was refused
    DQWindowStateScanError = 5,
    DQWindowStateUnused = 6,
    DQWindowStateResultsShown = 7,  // results browser, collector closed
    DQWindowStateCollectorOpen = 8, // also after a stopped removal
    DQWindowStateRemoving = 9,
    DQWindowStateCleanupComplete = 10,
};

// A scan runs (1, 2): a quit asks first, and folders dropped on the icon are not taken.
constexpr bool isScanningWindowState(DQWindowState state)
{
    return state == DQWindowStateScanStarted || state == DQWindowStateScanningWithFound;
}

// The results browser shows, or what follows it (7 to 10).
constexpr bool isResultsWindowState(DQWindowState state)
{
    return state >= DQWindowStateResultsShown && state <= DQWindowStateCleanupComplete;
}

// The collector is open, or what follows it (8 to 10).
constexpr bool isCollectorWindowState(DQWindowState state)
{
    return state >= DQWindowStateCollectorOpen && state <= DQWindowStateCleanupComplete;
}
