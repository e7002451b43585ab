#pragma once

// What the user chose in the quit-during-scan question, kept by the application delegate and read
// and set by the main window's own close question.
enum DQTerminationStatus : int {
    DQTerminationStatusNone = 0,         // nothing chosen (again after a cancelled quit)
    DQTerminationStatusContinueScan = 1, // "Continue Scan": the next quit request is cancelled
    DQTerminationStatusQuit = 2,         // "Quit Dupliqa": stays until the program ends
};
