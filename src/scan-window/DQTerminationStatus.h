#pragma once

// What the user chose in the quit-during-scan question. The application delegate keeps it; the
// main window's own close question reads and sets it through its owner (DQMainWindowOwner).
enum DQTerminationStatus : int {
    DQTerminationStatusNone = 0,         // nothing chosen (again after a cancelled quit)
    DQTerminationStatusContinueScan = 1, // "Continue Scan": the next quit request is cancelled
    DQTerminationStatusQuit = 2,         // "Quit Dupliqa": stays until the program ends
};
