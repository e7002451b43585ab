#include "collector/DQAdditionalInfoController.h"

#include <QWidget>

DQAdditionalInfoController::DQAdditionalInfoController(QObject *parent) : QObject(parent) {}

QWidget *DQAdditionalInfoController::view()
{
    return nullptr;
}

void DQAdditionalInfoController::prepareInfoViewForMode(int) {}

void DQAdditionalInfoController::dontShowInfoAgain() {}

int DQAdditionalInfoController::iconOriginForMode(int) const
{
    return 0;
}

QPoint DQAdditionalInfoController::textOriginForMode(int) const
{
    return {};
}

bool DQAdditionalInfoController::currentLineModeIs4Lines() const
{
    return false;
}
