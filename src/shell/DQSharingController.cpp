#include "shell/DQSharingController.h"

DQSharingController &DQSharingController::sharedInstance()
{
    static DQSharingController controller;
    return controller;
}

void DQSharingController::shareRecoveredSpace(QObject *, quint64, bool, bool) {}
