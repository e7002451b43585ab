/*
 * Checks the pixels and geometry of two small diagram widgets: the toggle button, which picks one
 * of two tiles by its state and draws it stronger while pressed, and the backdrop, whose filled
 * area depends on its height.
 */
#include "results/DQPieChartButtonCell.h"

#include "results/DQDiagramSuperView.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(DQPieChartButtonCell, drawsTheTileOfItsStateFainterUnlessPressed)
{
    QWidget bar;
    auto *button = new DQPieChartButtonCell(&bar);
    EXPECT_EQ(button->size(), DQPieChartButtonCell::kTileSize);

    // The tiles lie one above the other: the second starts at y 13, right where the first ends.
    EXPECT_EQ(DQPieChartButtonCell::tileRect(true), QRect(0, 0, 14, 13));
    EXPECT_EQ(DQPieChartButtonCell::tileRect(false), QRect(0, 13, 14, 13));
    EXPECT_DOUBLE_EQ(button->drawnOpacity(), 0.8);
    button->setDown(true);
    EXPECT_DOUBLE_EQ(button->drawnOpacity(), 1.0);
    button->setDown(false);

    // The two states draw different pictures.
    bar.show();
    button->setChecked(true);
    const QImage on = button->grab().toImage();
    button->setChecked(false);
    const QImage off = button->grab().toImage();
    EXPECT_NE(on, off);
}

TEST(DQDiagramSuperView, fillsItsBoundsLeavingTheTopStripClearOnceTallerThan50)
{
    DQDiagramSuperView view;
    view.resize(200, 40);
    EXPECT_EQ(view.filledRect(), QRect(0, 0, 200, 40));
    view.resize(200, 250);
    // Above 50 the fill starts at 15, which leaves 250 - 15 = 235 of the height.
    EXPECT_EQ(view.filledRect(), QRect(0, 15, 200, 235));
    const QImage image = view.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(100, 100)).rgb(), QColor::fromRgbF(0.87, 0.87, 0.87).rgb());
}
