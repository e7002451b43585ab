/*
 * Fills a grouping row with one band, whatever the selected and active flags say, so that
 * drawBackground and direct callers of drawBand get the same picture.
 */
#include "results/DQGroupingRowView.h"

#include <QPainter>

void DQGroupingRowView::drawBackground(QPainter *painter, const QRectF &rect, bool, bool,
                                       const QStyleOptionViewItem &) const
{
    drawBand(painter, rect);
}

void DQGroupingRowView::drawBand(QPainter *painter, const QRectF &rect)
{
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(rect, QColor::fromRgbF(kBandWhite, kBandWhite, kBandWhite, 1));
    // QRectF's bottom is top + height, so the line covers the last unit inside the band.
    painter->fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), QColor::fromRgbF(0.6, 0.6, 0.6, 0.5));
    painter->restore();
}
