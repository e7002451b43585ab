#pragma once

#include <functional>

// The offer to move to the next major version of the program. For now only its entry point
// exists, so the start-up can already ask for the check: it never offers anything and answers
// "not shown".
class BRMajorUpdateWindowController
{
public:
    BRMajorUpdateWindowController() = delete;

    // Runs the check and calls `completion` once with its result code: 0 store link opened,
    // 2 system too old, 3 new version already installed, 4 a check already running, 5 not shown
    // or dismissed, 6 download or unpacking failed, 7 new version launched. Main thread.
    static void checkForMajorUpdate(const std::function<void(int result)> &completion);
};
