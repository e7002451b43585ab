#pragma once

#include "results/DQResultsRowDelegate.h"

// The categories table's row: the category's coloured dot, its name and its size. "All files" (row
// 0) starts at the left and the categories sit indented under it. GUI thread only.
class DQMetaGroupRowDelegate : public DQResultsRowDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 24;
    static constexpr qreal kAllFilesIndent = 13;
    static constexpr qreal kCategoryIndent = 35;
    static constexpr qreal kDotSide = 10;

    using DQResultsRowDelegate::DQResultsRowDelegate;

    int rowHeight(const QModelIndex &) const override { return kRowHeight; }
    // Where the dot starts: 13 for the all-files row, 35 for the others.
    static qreal indentation(int row) { return row == 0 ? kAllFilesIndent : kCategoryIndent; }

protected:
    void paintContent(QPainter *painter, const QRectF &rect, const QModelIndex &index,
                      const DQGrayTextTableCellView &colours) const override;
};
