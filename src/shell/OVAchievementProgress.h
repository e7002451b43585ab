#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// Progress within the user's level as a row of ten trees over their faint places: a tree grows
// (fades in) for every tenth of the level, and the next one shows faintly for the part begun.
//
// The row is designed 406 x 36 (rectForTree); the view draws that design scaled to fit its own
// size, keeping its shape, centred and standing on the view's bottom edge, so a narrower place
// still shows all ten trees.
//
// The growth sequences run on the main thread's animation clock, one at a time: a new one
// replaces the one running, which leaves its trees as they are. Main thread only.
class OVAchievementProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTreeCount = 10;
    static constexpr int kGrowthStepMilliseconds = 150;
    static constexpr int kLevelEndPauseMilliseconds = 200;
    // Opacity changes ease in over this long, position changes over kPositionMilliseconds.
    static constexpr int kOpacityMilliseconds = 250;
    static constexpr int kPositionMilliseconds = 1500;
    static constexpr QSize kDesignSize{406, 36};

    explicit OVAchievementProgress(QWidget *parent = nullptr);
    OVAchievementProgress(const QRect &frame, QWidget *parent);
    ~OVAchievementProgress() override;

    // Shows tree `index` fully, or hides it; indexes outside the row do nothing.
    void growTreeToTop(int index);
    void fadeTree(int index);
    // Grows trees start to 9, one every 0.15 s, then hides all ten and pauses 0.2 s before
    // treesGrown(): the level is full.
    void growTreesToTheEndOfLevelStartingFrom(int start);
    // Grows the trees from the old progress's tree up to the last whole tenth of `progress`, one
    // every 0.15 s, then shows the next tree faintly (progress / 2.4). userProgress() becomes
    // `progress` at once.
    void growTreesOnUserLevelWithProgress(double progress);

    // Shows the row for `progress` at once, as growTreesOnUserLevelWithProgress() leaves it, after
    // stopping any growth under way; userProgress() becomes `progress`.
    void showProgress(double progress);

    // The whole tenths of a progress: the trees it grows fully.
    static int grownTrees(double progress);

    // Tree `index`'s place in the design: (42 x index, 0), 28 x 36.
    static QRect rectForTree(int index);

    double userProgress() const { return m_userProgress; }
    void setUserProgress(double progress) { m_userProgress = progress; }

    // The opacity and position (top-left, design coordinates) last set for a tree, and the opacity
    // on screen now, which follows the set value over kOpacityMilliseconds.
    double treeOpacity(int index) const;
    double presentedTreeOpacity(int index) const;
    QPointF treePosition(int index) const;
    QPointF presentedTreePosition(int index) const;
    // A growth sequence is under way.
    bool isGrowing() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A growth sequence has run to its end (not sent for one replaced by another).
    void treesGrown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Tree
    {
        double opacity = 0;
        QPointF position;
        QVariantAnimation *opacityAnimation = nullptr;
        QVariantAnimation *positionAnimation = nullptr;
    };
    struct Step
    {
        int atMilliseconds;
        std::function<void()> action;
    };

    void initVisualLayers();
    void setTreeOpacity(int index, double opacity, bool animated = true);
    void setTreePosition(int index, const QPointF &position);
    // Stops the sequence under way, without its signal.
    void stopSequence();
    // Runs the steps at their times, then sends treesGrown() at `duration`.
    void runSequence(QList<Step> steps, int duration);
    void runStepsUpTo(int milliseconds);
    // The design's scale and top-left corner in the view.
    double designScale() const;
    QPointF designOrigin() const;

    QList<Tree> m_trees;
    double m_userProgress = 0;
    QVariantAnimation *m_sequence = nullptr;
    QList<Step> m_steps;
    qsizetype m_nextStep = 0;
};
