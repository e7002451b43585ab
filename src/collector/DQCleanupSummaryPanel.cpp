#include "collector/DQCleanupSummaryPanel.h"

#include "shell/OVAchievementsController.h"

DQCleanupSummaryPanel::DQCleanupSummaryPanel(OVAchievementsController *, QWidget *parent) : QWidget(parent) {}

void DQCleanupSummaryPanel::refresh() {}
