#pragma once

#include "results/DQResultsRowDelegate.h"

// The groups table's row: the type's icon, the group's name over its size, and the count badge at
// the right end, which takes the title's room digit by digit. GUI thread only.
class DQGroupRowDelegate : public DQResultsRowDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 38;
    static constexpr qreal kIconSide = 32;
    static constexpr qreal kBadgeHeight = 16;
    // The room a one-digit badge takes at the right, with its margin.
    static constexpr qreal kOneDigitBadgeRoom = 34;

    using DQResultsRowDelegate::DQResultsRowDelegate;

    int rowHeight(const QModelIndex &) const override { return kRowHeight; }
    // The title's width in a row `rowWidth` wide beside the badge of these counts.
    static qreal titleWidth(qreal rowWidth, qint64 totalCount, qint64 deletedCount);

protected:
    void paintContent(QPainter *painter, const QRectF &rect, const QModelIndex &index,
                      const DQGrayTextTableCellView &colours) const override;
};
