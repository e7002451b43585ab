/*
 * Draws progress within a level as a row of trees and animates its growth. A growth method builds
 * a list of timed steps, which runSequence() hands to a single clock animation; as it ticks,
 * runStepsUpTo() performs the steps that are due. A step sets a tree's target, and the tree's own
 * animation moves the presented value towards it, repainting as it goes. paintEvent() draws the
 * presented values, so the screen lags behind the targets that treeOpacity() and treePosition()
 * report.
 */
#include "shell/OVAchievementProgress.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

const QString backgroundImage = QStringLiteral("AchievementsTreesBG");
const QString treeImage = QStringLiteral("AchievementsTreeGreen");
constexpr double backgroundOpacity = 0.5;
// A partly grown tree shows at its share of the level divided by this.
constexpr double partialTreeDivisor = 2.4;

// The share of the level the next tree shows faintly: the whole progress, as long as the row is
// not full.
double partialShare(double progress)
{
    // The division is between integers, so it yields 0 until ten trees are grown and 1 at a full
    // row. A progress of 0.37 therefore gives 0.37, shown at 0.37 / 2.4, about 0.15 opacity, and
    // 1.0 gives 0.
    return progress - OVAchievementProgress::grownTrees(progress) / 10;
}

} // namespace

OVAchievementProgress::OVAchievementProgress(QWidget *parent) : QWidget(parent)
{
    initVisualLayers();
}

OVAchievementProgress::OVAchievementProgress(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    initVisualLayers();
}

OVAchievementProgress::~OVAchievementProgress() = default;

void OVAchievementProgress::initVisualLayers()
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_trees.resize(kTreeCount);
    for (int index = 0; index < kTreeCount; ++index) {
        Tree &tree = m_trees[index];
        tree.position = rectForTree(index).topLeft();

        tree.opacityAnimation = new QVariantAnimation(this);
        tree.opacityAnimation->setDuration(kOpacityMilliseconds);
        connect(tree.opacityAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });

        // A moved tree springs into place, overshooting a little before it settles.
        tree.positionAnimation = new QVariantAnimation(this);
        tree.positionAnimation->setDuration(kPositionMilliseconds);
        tree.positionAnimation->setEasingCurve(DQDrawing::timingCurve(0.0, 1.0, 1.0, 1.4));
        connect(tree.positionAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    m_sequence = new QVariantAnimation(this);
    m_sequence->setStartValue(0);
    connect(m_sequence, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { runStepsUpTo(value.toInt()); });
    // Runs the steps due exactly at the end before the signal goes out. The clock has stopped by
    // now, so isGrowing() is already false when treesGrown() is sent.
    connect(m_sequence, &QVariantAnimation::finished, this, [this] {
        runStepsUpTo(m_sequence->duration());
        m_steps.clear();
        Q_EMIT treesGrown();
    });
}

// Rounds down, so 0.59 gives 5; a negative progress gives a negative count, which callers have to
// allow for.
int OVAchievementProgress::grownTrees(double progress)
{
    // With a little slack, so that a tenth stored just below its value still counts.
    return int(std::floor(progress * 10 + 1e-9));
}

// The last tree ends at 42 x 9 + 28 = 406, the design width, so a change here must be matched in
// kDesignSize.
QRect OVAchievementProgress::rectForTree(int index)
{
    return QRect(42 * index, 0, 28, 36);
}

void OVAchievementProgress::growTreeToTop(int index)
{
    setTreeOpacity(index, 1.0);
}

void OVAchievementProgress::fadeTree(int index)
{
    setTreeOpacity(index, 0.0);
}

// Starting from 7, trees 7, 8 and 9 grow at 0, 150 and 300 ms, all ten fade at 450 ms and the
// signal follows at 650 ms. m_userProgress is not touched, so a following
// growTreesOnUserLevelWithProgress() starts at the old progress's tree unless setUserProgress() is
// called first.
void OVAchievementProgress::growTreesToTheEndOfLevelStartingFrom(int start)
{
    QList<Step> steps;
    int at = 0;
    for (int index = std::max(start, 0); index < kTreeCount; ++index, at += kGrowthStepMilliseconds)
        steps.append({at, [this, index] { growTreeToTop(index); }});
    // Tree 9 is then only about 150 ms into its 250 ms growth, so its fade sets out from the
    // opacity reached, not from 1.
    steps.append({at, [this] {
                      for (int index = 0; index < kTreeCount; ++index)
                          fadeTree(index);
                  }});
    runSequence(std::move(steps), at + kLevelEndPauseMilliseconds);
}

void OVAchievementProgress::growTreesOnUserLevelWithProgress(double progress)
{
    const int from = grownTrees(m_userProgress);
    const int grown = grownTrees(progress);
    const double rest = partialShare(progress);
    m_userProgress = progress;

    QList<Step> steps;
    int at = 0;
    for (int index = std::max(from, 0); index < std::min(grown, kTreeCount); ++index, at += kGrowthStepMilliseconds)
        steps.append({at, [this, index] { growTreeToTop(index); }});
    if (grown >= 0 && grown < kTreeCount) {
        steps.append({at, [this, grown, rest] {
                          setTreePosition(grown, QPointF(rectForTree(grown).x(), 0));
                          setTreeOpacity(grown, rest / partialTreeDivisor);
                      }});
    }
    // The faint tree's step is due exactly at the duration. If no whole tree is added, that
    // duration is 0 and treesGrown() is sent before this call returns.
    runSequence(std::move(steps), at);
}

void OVAchievementProgress::showProgress(double progress)
{
    stopSequence();
    const int grown = grownTrees(progress);
    for (int index = 0; index < kTreeCount; ++index) {
        const double opacity = index < grown ? 1.0 : index == grown ? partialShare(progress) / partialTreeDivisor : 0.0;
        setTreeOpacity(index, opacity, false);
    }
    m_userProgress = progress;
}

void OVAchievementProgress::stopSequence()
{
    // Blocked so that stop() cannot reach the finished handler, which would run the remaining
    // steps and send treesGrown().
    m_sequence->blockSignals(true);
    m_sequence->stop();
    m_sequence->blockSignals(false);
    m_steps.clear();
    m_nextStep = 0;
}

void OVAchievementProgress::runSequence(QList<Step> steps, int duration)
{
    // The sequence replaced ends where it stands.
    stopSequence();
    m_steps = std::move(steps);
    m_nextStep = 0;
    runStepsUpTo(0);
    if (duration <= 0) {
        m_steps.clear();
        Q_EMIT treesGrown();
        return;
    }
    // Duration and end value are the same number, so the animated value is the elapsed time in
    // milliseconds that runStepsUpTo() expects.
    m_sequence->setDuration(duration);
    m_sequence->setEndValue(duration);
    m_sequence->start();
}

void OVAchievementProgress::runStepsUpTo(int milliseconds)
{
    while (m_nextStep < m_steps.size() && m_steps.at(m_nextStep).atMilliseconds <= milliseconds) {
        // Copied first: a step may start another sequence, which replaces the list.
        const std::function<void()> action = m_steps.at(m_nextStep).action;
        // Advanced before the call: if the action starts a new sequence, m_nextStep is reset, and
        // an increment afterwards would skip one of its steps.
        ++m_nextStep;
        action();
    }
}

bool OVAchievementProgress::isGrowing() const
{
    return m_sequence->state() == QAbstractAnimation::Running;
}

void OVAchievementProgress::setTreeOpacity(int index, double opacity, bool animated)
{
    if (index < 0 || index >= m_trees.size())
        return;
    Tree &tree = m_trees[index];
    // Read before the target is stored and the animation stopped; afterwards
    // presentedTreeOpacity() would return the new target and the tree would jump.
    const double shown = presentedTreeOpacity(index);
    tree.opacity = opacity;
    tree.opacityAnimation->stop();
    if (!animated || shown == opacity) {
        update();
        return;
    }
    tree.opacityAnimation->setStartValue(shown);
    tree.opacityAnimation->setEndValue(opacity);
    tree.opacityAnimation->start();
    update();
}

void OVAchievementProgress::setTreePosition(int index, const QPointF &position)
{
    if (index < 0 || index >= m_trees.size())
        return;
    Tree &tree = m_trees[index];
    if (tree.position == position)
        return;
    const QPointF shown = presentedTreePosition(index);
    tree.position = position;
    tree.positionAnimation->stop();
    tree.positionAnimation->setStartValue(shown);
    tree.positionAnimation->setEndValue(position);
    tree.positionAnimation->start();
    update();
}

double OVAchievementProgress::treeOpacity(int index) const
{
    return index >= 0 && index < m_trees.size() ? m_trees.at(index).opacity : 0.0;
}

double OVAchievementProgress::presentedTreeOpacity(int index) const
{
    if (index < 0 || index >= m_trees.size())
        return 0.0;
    const Tree &tree = m_trees.at(index);
    if (tree.opacityAnimation->state() == QAbstractAnimation::Running)
        return tree.opacityAnimation->currentValue().toDouble();
    return tree.opacity;
}

QPointF OVAchievementProgress::treePosition(int index) const
{
    return index >= 0 && index < m_trees.size() ? m_trees.at(index).position : QPointF();
}

QPointF OVAchievementProgress::presentedTreePosition(int index) const
{
    if (index < 0 || index >= m_trees.size())
        return {};
    const Tree &tree = m_trees.at(index);
    if (tree.positionAnimation->state() == QAbstractAnimation::Running)
        return tree.positionAnimation->currentValue().toPointF();
    return tree.position;
}

QSize OVAchievementProgress::sizeHint() const
{
    return kDesignSize;
}

// The smaller ratio keeps the whole row inside the view: at 203 x 36 the ratios are 0.5 and 1, so
// the scale is 0.5 and designOrigin() gives (0, 18).
double OVAchievementProgress::designScale() const
{
    return std::min(width() / double(kDesignSize.width()), height() / double(kDesignSize.height()));
}

QPointF OVAchievementProgress::designOrigin() const
{
    const double scale = designScale();
    return QPointF((width() - kDesignSize.width() * scale) / 2, height() - kDesignSize.height() * scale);
}

void OVAchievementProgress::paintEvent(QPaintEvent *)
{
    const double scale = designScale();
    if (scale <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double ratio = DQDrawing::devicePixelRatio(&painter);
    // The origin is in view coordinates, so it has to be applied before scaling; from here on
    // everything is drawn in design coordinates.
    painter.translate(designOrigin());
    painter.scale(scale, scale);

    // Images rendered at the size they finally cover on screen, so the scaled row stays crisp.
    const QRectF design(QPointF(0, 0), QSizeF(kDesignSize));
    painter.setOpacity(backgroundOpacity);
    DQDrawing::drawPixmapPart(&painter, design, DQNamedImages::pixmap(backgroundImage, kDesignSize, ratio * scale),
                              design);

    const QSize treeSize = rectForTree(0).size();
    const QPixmap tree = DQNamedImages::pixmap(treeImage, treeSize, ratio * scale);
    const QRectF treeSource(QPointF(0, 0), QSizeF(treeSize));
    for (int index = 0; index < m_trees.size(); ++index) {
        const double opacity = std::clamp(presentedTreeOpacity(index), 0.0, 1.0);
        if (opacity <= 0)
            continue;
        painter.setOpacity(opacity);
        DQDrawing::drawPixmapPart(&painter, QRectF(presentedTreePosition(index), QSizeF(treeSize)), tree, treeSource);
    }
}
