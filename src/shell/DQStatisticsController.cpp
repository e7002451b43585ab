#include "shell/DQStatisticsController.h"

DQStatisticsController &DQStatisticsController::sharedInstance()
{
    static DQStatisticsController controller;
    return controller;
}

void DQStatisticsController::addScanWithFoldersCount(qint64) {}

void DQStatisticsController::scanFinishedWithSize(quint64, qint64) {}

void DQStatisticsController::removalFinishedWithSize(quint64, qint64) {}
