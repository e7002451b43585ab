#include "major-upgrade/BRMajorUpdateWindowController.h"

void BRMajorUpdateWindowController::checkForMajorUpdate(const std::function<void(int result)> &completion)
{
    // No offer is configured in this version of the program: "not shown".
    constexpr int notShown = 5;
    if (completion)
        completion(notShown);
}
