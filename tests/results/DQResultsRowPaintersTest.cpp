/*
 * Checks what the results tables paint and where, without opening the browser. Backgrounds are
 * drawn into a small image and sampled by pixel, text colours are read back from the cells, and
 * the parts of a file row are compared as plain rectangles. Only the test of the path cell scans a
 * tree, because it needs a real file to show first.
 */
#include "DQResultsModelsTestSupport.h"
#include "engine/DQFile.h"
#include "results/DQFileRowDelegate.h"
#include "results/DQFilesModel.h"
#include "results/DQGrayTextTableCellView.h"
#include "results/DQGroupingRowView.h"
#include "results/DQMetaGroupRowDelegate.h"
#include "results/DQNotVibrantTableRowView.h"
#include "results/DQPathControlCell.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

// The image starts white, so a translucent fill blends to a colour that can be worked out. The
// highlight is pure blue, which sets it apart from any grey.
QImage background(const DQNotVibrantTableRowView &view, bool selected, bool active)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 255));
    view.drawBackground(&painter, QRectF(0, 0, 40, 20), selected, active, option);
    return image;
}

TEST(ResultsRowPaintersTest, ASelectedRowIsHighlightedOnlyInTheFocusedTable)
{
    const DQNotVibrantTableRowView row;
    EXPECT_EQ(background(row, false, true).pixel(20, 10), qRgb(255, 255, 255));
    EXPECT_EQ(background(row, true, true).pixel(20, 10), qRgb(0, 0, 255));
    // Black at 10% over white.
    const QRgb faint = background(row, true, false).pixel(20, 10);
    // 255 x 0.9 is 229.5, so rounding either way passes.
    EXPECT_NEAR(qRed(faint), 230, 1);
    // Equal red and blue mean a grey, not a weakened highlight.
    EXPECT_EQ(qRed(faint), qBlue(faint));
}

TEST(ResultsRowPaintersTest, AGroupingRowIsABandWithALineAndNeverASelection)
{
    const DQGroupingRowView row;
    for (const bool selected : {false, true}) {
        // White 0.81 is 0.81 x 255 = 206.55, rounded to 207. Grey 0.6 is 153, so the bottom line
        // comes to 180.
        const QImage image = background(row, selected, true);
        EXPECT_EQ(image.pixel(20, 5), qRgb(207, 207, 207)) << selected; // white 0.81
        // Grey 0.6 at half over the band along the bottom edge.
        EXPECT_NEAR(qRed(image.pixel(20, 19)), (207 + 153) / 2, 1) << selected;
    }
}

TEST(ResultsRowPaintersTest, TextIsDarkGreyOnAPlainRowAndWhiteOnAHighlightedOne)
{
    DQGrayTextTableCellView cell;
    const struct
    {
        DQGrayTextTableCellView::BackgroundStyle style;
        QColor colour;
    } steps[] = {
        {DQGrayTextTableCellView::Dark, Qt::white},
        {DQGrayTextTableCellView::Raised, Qt::white}, // kept
        {DQGrayTextTableCellView::Light, QColor::fromRgbF(0.24, 0.24, 0.24)},
        {DQGrayTextTableCellView::Lowered, QColor::fromRgbF(0.24, 0.24, 0.24)},
    };
    // One cell goes through the steps in order, and the order matters: Raised expects the white
    // that Dark has just set.
    for (const auto &step : steps) {
        cell.setBackgroundStyle(step.style);
        EXPECT_EQ(cell.controlsTextColor(), step.colour) << step.style;
    }
    // An invalid colour brings back the dark grey.
    cell.setControlsTextColor(QColor());
    EXPECT_EQ(cell.controlsTextColor(), QColor::fromRgbF(0.24, 0.24, 0.24));
    DQPathControlCell path;
    cell.applyTo(path);
    EXPECT_EQ(path.textColor(), cell.controlsTextColor());
}

TEST(ResultsRowPaintersTest, CategoriesSitIndentedUnderAllFiles)
{
    // The indentation stops growing after the first level: level 5 gets the same 35 as level 1.
    EXPECT_EQ(DQMetaGroupRowDelegate::indentation(0), 13);
    EXPECT_EQ(DQMetaGroupRowDelegate::indentation(1), 35);
    EXPECT_EQ(DQMetaGroupRowDelegate::indentation(5), 35);
}

class FileRowDelegateTest : public dqresultstest::ScannedTreeTest
{
};

TEST_F(FileRowDelegateTest, ARowWithoutAFileShowsNoPathOfAnEarlierRow)
{
    ASSERT_NO_FATAL_FAILURE(scan(dqresultstest::writeSortTree, 4));
    DQMenuTableView table(QStringLiteral("filesTable"));
    DQFileRowDelegate delegate(&table);
    const std::shared_ptr<DQFile> file = groupNamed(QStringLiteral("apple"))->childrenSnapshot().front();
    // The file goes first, so that the null row after it has an earlier path to get rid of.
    EXPECT_FALSE(delegate.pathCell(file).pathComponentCells().isEmpty());
    EXPECT_EQ(delegate.pathCell(file).objectValue(), file);
    EXPECT_TRUE(delegate.pathCell(nullptr).pathComponentCells().isEmpty());
    EXPECT_EQ(delegate.pathCell(nullptr).objectValue(), nullptr);
}

TEST(FileRowLayoutTest, KeepsTheRowsPartsApart)
{
    // The row starts at y = 37, so a rectangle measured from 0 instead of the row's top would fall
    // outside it.
    const QRectF row(0, 37, 600, 37);
    const QRectF parts[] = {DQFileRowDelegate::checkBoxRect(row), DQFileRowDelegate::iconRect(row),
                            DQFileRowDelegate::titleRect(row), DQFileRowDelegate::sizeRect(row),
                            DQFileRowDelegate::revealRect(row)};
    for (const QRectF &part : parts)
        EXPECT_TRUE(row.contains(part)) << int(&part - parts);
    // Compares each pair once: five parts make ten pairs.
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b)
            EXPECT_FALSE(parts[a].intersects(parts[b])) << a << " " << b;
    }
    // The path is kept out of the pairs above and is compared with the title alone.
    EXPECT_TRUE(row.contains(DQFileRowDelegate::pathRect(row)));
    EXPECT_FALSE(DQFileRowDelegate::pathRect(row).intersects(DQFileRowDelegate::titleRect(row)));
}

} // namespace
