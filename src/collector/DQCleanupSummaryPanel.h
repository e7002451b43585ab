#pragma once

#include <QWidget>

class OVAchievementsController;

// The clean-up summary's panel: what the last removal and all removals so far saved, the level
// they reached, and the Share and Done buttons.
class DQCleanupSummaryPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DQCleanupSummaryPanel(OVAchievementsController *achievements, QWidget *parent = nullptr);

    // Reads the achievements again (after a removal).
    void refresh();

Q_SIGNALS:
    void shareClicked();
    void doneClicked();
};
