#include "shell/OVAchievementsController.h"

OVAchievementsController::OVAchievementsController(QObject *parent) : QObject(parent) {}

void OVAchievementsController::shreddingFinishedAndRemoved(quint64 bytes, bool, bool)
{
    m_lastTimeSize = bytes;
    m_userTotalSize += bytes;
}
