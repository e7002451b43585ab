#include "shell/OVAchievementProgress.h"

#include "scan-window/SWTestAnimationClock.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <vector>

namespace {

using Progress = OVAchievementProgress;

class OVAchievementProgressTest : public ::testing::Test
{
protected:
    // The opacities as set, tree by tree.
    std::vector<double> opacities() const
    {
        std::vector<double> values;
        for (int index = 0; index < Progress::kTreeCount; ++index)
            values.push_back(view.treeOpacity(index));
        return values;
    }

    static std::vector<double> row(int grown, double partial = 0)
    {
        std::vector<double> values(Progress::kTreeCount, 0.0);
        for (int index = 0; index < grown; ++index)
            values[index] = 1.0;
        if (grown < Progress::kTreeCount)
            values[grown] = partial;
        return values;
    }

    SWTestAnimationClock clock;
    Progress view{QRect(0, 0, 406, 36), nullptr};
};

TEST(OVAchievementProgressLayout, treesStandFortyTwoPointsApartOnTheBottom)
{
    for (int index = 0; index < Progress::kTreeCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Progress::rectForTree(index), QRect(42 * index, 0, 28, 36));
    }
    // The row fills the design exactly: the last tree ends on its right edge.
    EXPECT_EQ(Progress::rectForTree(Progress::kTreeCount - 1).right() + 1, Progress::kDesignSize.width());
}

TEST_F(OVAchievementProgressTest, treesStartHiddenAndSingleTreesGrowAndFadeWithinTheRow)
{
    EXPECT_EQ(opacities(), row(0));
    view.growTreeToTop(4);
    view.growTreeToTop(10);
    view.growTreeToTop(-1);
    EXPECT_EQ(view.treeOpacity(4), 1.0);
    // The change shows gradually.
    EXPECT_EQ(view.presentedTreeOpacity(4), 0.0);
    clock.advanceBy(Progress::kOpacityMilliseconds / 2);
    EXPECT_GT(view.presentedTreeOpacity(4), 0.2);
    EXPECT_LT(view.presentedTreeOpacity(4), 0.8);
    clock.advanceBy(Progress::kOpacityMilliseconds);
    EXPECT_EQ(view.presentedTreeOpacity(4), 1.0);

    view.fadeTree(4);
    view.fadeTree(99);
    EXPECT_EQ(opacities(), row(0));
}

TEST_F(OVAchievementProgressTest, progressGrowsOneTreeEveryStepAndShowsThePartOfTheNextFaintly)
{
    QSignalSpy grown(&view, &Progress::treesGrown);
    view.growTreesOnUserLevelWithProgress(0.35);
    EXPECT_DOUBLE_EQ(view.userProgress(), 0.35);
    EXPECT_EQ(opacities(), row(1));
    EXPECT_TRUE(view.isGrowing());

    // Looked at halfway between the steps, so a frame more or less of the clock does not matter.
    constexpr int step = Progress::kGrowthStepMilliseconds;
    clock.advanceBy(step / 2);
    EXPECT_EQ(opacities(), row(1));
    clock.advanceBy(step);
    EXPECT_EQ(opacities(), row(2));
    clock.advanceBy(step);
    EXPECT_EQ(opacities(), row(3));
    EXPECT_EQ(grown.count(), 0);
    clock.advanceBy(step);
    EXPECT_EQ(opacities(), row(3, 0.35 / 2.4));
    EXPECT_EQ(grown.count(), 1);
    EXPECT_FALSE(view.isGrowing());
    EXPECT_EQ(view.treePosition(3), QPointF(126, 0));

    // More progress grows on from the tree that was begun.
    view.growTreesOnUserLevelWithProgress(0.62);
    clock.advanceBy(3 * step + step / 2);
    EXPECT_EQ(opacities(), row(6, 0.62 / 2.4));
    EXPECT_EQ(grown.count(), 2);
}

TEST_F(OVAchievementProgressTest, aFullLevelShowsAllTenWithoutAPartialTree)
{
    view.growTreesOnUserLevelWithProgress(1.0);
    clock.advanceBy(10 * Progress::kGrowthStepMilliseconds);
    EXPECT_EQ(opacities(), row(10));

    // Tenths held as the nearest binary fraction still count whole.
    Progress other(QRect(0, 0, 406, 36), nullptr);
    other.showProgress(0.3);
    EXPECT_EQ(other.treeOpacity(2), 1.0);
    EXPECT_DOUBLE_EQ(other.treeOpacity(3), 0.3 / 2.4);
}

TEST_F(OVAchievementProgressTest, theEndOfALevelGrowsTheRestThenEmptiesTheRowAndPauses)
{
    view.showProgress(0.7);
    QSignalSpy grown(&view, &Progress::treesGrown);
    view.growTreesToTheEndOfLevelStartingFrom(7);
    EXPECT_EQ(opacities(), row(8));
    // Halfway between the steps, as above.
    constexpr int step = Progress::kGrowthStepMilliseconds;
    clock.advanceBy(2 * step - step / 2);
    EXPECT_EQ(opacities(), row(9));
    clock.advanceBy(step);
    EXPECT_EQ(opacities(), row(10));
    clock.advanceBy(step);
    // Emptied at 450 ms; the pause runs to 650 ms.
    EXPECT_EQ(opacities(), row(0));
    EXPECT_EQ(grown.count(), 0);
    clock.advanceBy(Progress::kLevelEndPauseMilliseconds);
    EXPECT_EQ(grown.count(), 1);
}

TEST_F(OVAchievementProgressTest, aNewGrowthReplacesTheOneUnderWay)
{
    QSignalSpy grown(&view, &Progress::treesGrown);
    view.growTreesToTheEndOfLevelStartingFrom(0);
    clock.advanceBy(Progress::kGrowthStepMilliseconds);
    view.showProgress(0.15);
    clock.advanceBy(20 * Progress::kGrowthStepMilliseconds);
    // The replaced sequence neither grew further nor emptied the row nor reported.
    EXPECT_EQ(opacities(), row(1, 0.15 / 2.4));
    EXPECT_EQ(grown.count(), 0);
}

TEST_F(OVAchievementProgressTest, aNarrowViewDrawsTheWholeRowScaledDown)
{
    view.resize(203, 36);
    view.showProgress(0.25);
    clock.advanceBy(Progress::kOpacityMilliseconds);
    const QImage image = view.grab().toImage();
    // Half the design's size, standing on the bottom edge: the first tree is green, the
    // fourth (not grown) shows only its faint place.
    const auto greenAt = [&](int treeIndex) {
        const QRect tree = Progress::rectForTree(treeIndex);
        const QColor colour = image.pixelColor(tree.x() / 2 + 7, 36 - 18 + 10);
        return colour.green() > colour.red() + 40 && colour.alpha() > 200;
    };
    EXPECT_TRUE(greenAt(0));
    EXPECT_TRUE(greenAt(1));
    EXPECT_FALSE(greenAt(3));
    EXPECT_FALSE(greenAt(9));
    view.showProgress(1.0);
    EXPECT_TRUE(view.grab().toImage().pixelColor(Progress::rectForTree(9).x() / 2 + 7, 28).green() > 100);

    // At full size, with four trees grown and the fifth begun.
    view.resize(Progress::kDesignSize);
    view.showProgress(0.45);
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty())
        view.grab().save(QDir(folder).filePath(QStringLiteral("achievement-progress.png")));
}

} // namespace
