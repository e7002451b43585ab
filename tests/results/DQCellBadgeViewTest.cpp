#include "results/DQCellBadgeView.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(CellBadgeViewTest, CountsDecimalDigits)
{
    const struct
    {
        qint64 value;
        int digits;
    } cases[] = {{0, 0},
                 {1, 1},
                 {9, 1},
                 {10, 2},
                 {99, 2},
                 {100, 3},
                 {-1, 2},
                 {-10, 3},
                 {std::numeric_limits<qint64>::max(), 19},
                 {std::numeric_limits<qint64>::min(), 20}};
    for (const auto &c : cases)
        EXPECT_EQ(DQCellBadgeView::countDigits(c.value), c.digits) << c.value;
}

TEST(CellBadgeViewTest, TakesBothCountsDigitsButOneCapsulesAlone)
{
    EXPECT_EQ(DQCellBadgeView::digits(12, 0), 2);  // grey capsule
    EXPECT_EQ(DQCellBadgeView::digits(12, 3), 3);  // two segments
    EXPECT_EQ(DQCellBadgeView::digits(12, 12), 2); // red capsule
    EXPECT_EQ(DQCellBadgeView::digits(0, 0), 0);
}

TEST(CellBadgeViewTest, GivesTheTitleSixPointsPerDigit)
{
    struct Step
    {
        qint64 total;
        qint64 deleted;
        qreal width; // of the title after the change
    };
    // From the one digit the title is laid out for.
    const Step steps[] = {
        {9, 0, 100},  // one digit: as laid out
        {10, 0, 94},  // one digit more
        {12, 3, 88},  // three digits
        {12, 12, 94}, // every file marked: one capsule of two digits
        {12, 12, 94}, // no change
        {5, 0, 100},  //
        {0, 0, 106},  // no digits at all
    };
    DQCellBadgeView badge;
    qreal width = 100;
    for (const Step &step : steps) {
        SCOPED_TRACE(int(&step - steps));
        badge.setTotalCount(step.total);
        badge.setDeletedCount(step.deleted);
        width = badge.updateViewWidths(width);
        EXPECT_EQ(width, step.width);
        EXPECT_EQ(badge.currentDigits(), DQCellBadgeView::digits(step.total, step.deleted));
        // A row painted alone gets the same width, whatever row came before.
        EXPECT_EQ(DQCellBadgeView::titleWidth(100, step.total, step.deleted), step.width);
    }
}

TEST(CellBadgeViewTest, ReportsWhetherACountChanged)
{
    DQCellBadgeView badge;
    EXPECT_TRUE(badge.setTotalCount(3));
    EXPECT_FALSE(badge.setTotalCount(3));
    EXPECT_TRUE(badge.setDeletedCount(1));
    EXPECT_FALSE(badge.setDeletedCount(1));
}

// The colour at a point of a badge drawn into a white image 80 x 16.
class BadgeDrawingTest : public ::testing::Test
{
protected:
    QImage draw(qint64 total, qint64 deleted) const
    {
        QImage image(80, 16, QImage::Format_ARGB32);
        image.fill(Qt::white);
        DQCellBadgeView badge;
        badge.setTotalCount(total);
        badge.setDeletedCount(deleted);
        QPainter painter(&image);
        badge.draw(&painter, QRectF(0, 0, 80, 16));
        return image;
    }
    static bool reddish(QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 40; }
    static bool greyish(QRgb pixel) { return qAbs(qRed(pixel) - qGreen(pixel)) < 15 && qRed(pixel) < 200; }
};

TEST_F(BadgeDrawingTest, DrawsOneGreyCapsuleOneRedCapsuleOrARedSegmentBeforeAGreyOne)
{
    const QImage unmarked = draw(12, 0);
    EXPECT_TRUE(greyish(unmarked.pixel(76, 8)));
    EXPECT_EQ(unmarked.pixel(2, 8), qRgb(255, 255, 255)); // the badge sits at the right end

    const QImage allMarked = draw(12, 12);
    EXPECT_TRUE(reddish(allMarked.pixel(76, 2)));

    const QImage some = draw(12, 3);
    EXPECT_TRUE(greyish(some.pixel(76, 2)));
    // Left of the grey segment (10 points and the total's width from the right), the red one.
    bool redLeftOfGrey = false;
    for (int x = 40; x < 66; ++x)
        redLeftOfGrey = redLeftOfGrey || reddish(some.pixel(x, 2));
    EXPECT_TRUE(redLeftOfGrey);
}

} // namespace
