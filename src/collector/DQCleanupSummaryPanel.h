#pragma once

#include <QPointer>
#include <QWidget>

class OVAchievementProgress;
class OVAchievementsController;
class QAbstractButton;
class QLabel;

// The clean-up summary's panel: what the last removal and all removals so far saved, the level
// and rank they reached with the level's row of trees, and the Share and Done buttons.
//
// Laid out for kWidth x kHeight; the collector makes it kHeightWithStrip tall when the
// information strip joins it at the foot, and the panel then draws the strip's tray there.
class DQCleanupSummaryPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 353;
    static constexpr int kHeight = 333;
    static constexpr int kHeightWithStrip = 417;

    explicit DQCleanupSummaryPanel(OVAchievementsController *achievements, QWidget *parent = nullptr);
    ~DQCleanupSummaryPanel() override;

    // Reads the achievements again (after a removal): the size texts, the level and rank, and the
    // trees, which grow from where the total stood before the removal to where it stands now,
    // filling up and starting over for each level passed.
    void refresh();

    // The parts, for tests and the collector's wiring.
    QLabel *scanSavedField() const { return m_scanSavedField; }
    QLabel *totallySavedField() const { return m_totallySavedField; }
    QLabel *rankField() const { return m_rankField; }
    QLabel *levelField() const { return m_levelField; }
    OVAchievementProgress *progressView() const { return m_progress; }
    QAbstractButton *shareButton() const { return m_shareButton; }
    QAbstractButton *doneButton() const { return m_doneButton; }

Q_SIGNALS:
    void shareClicked();
    void doneClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addLabel(const QRect &frame, int pixelSize, QFont::Weight weight, const QColor &color);
    QAbstractButton *addButton(const QRect &frame, const QString &titleKey, const QString &identifier);
    // Grows the trees of the levels after `fromLevel` in turn, ending at `level` with `progress`.
    void growLevels(qint64 fromLevel, qint64 level, double progress);

    QPointer<OVAchievementsController> m_achievements;
    QLabel *m_titleField = nullptr;
    QLabel *m_scanSavedCaption = nullptr;
    QLabel *m_scanSavedField = nullptr;
    QLabel *m_totallySavedField = nullptr;
    QLabel *m_rankField = nullptr;
    QLabel *m_levelField = nullptr;
    OVAchievementProgress *m_progress = nullptr;
    QAbstractButton *m_shareButton = nullptr;
    QAbstractButton *m_doneButton = nullptr;
    QMetaObject::Connection m_levelChain;
};
