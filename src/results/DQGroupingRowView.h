#pragma once

#include "results/DQNotVibrantTableRowView.h"

#include <QtGlobal>

// The band of a grouping row in the files table (a group heading its members when several groups
// are shown): opaque grey with a faint line along its bottom edge. It never shows a selection, as
// grouping rows cannot be selected. GUI thread only.
class DQGroupingRowView : public DQNotVibrantTableRowView
{
public:
    static constexpr qreal kBandWhite = 0.81;

    void drawBackground(QPainter *painter, const QRectF &rect, bool selected, bool active,
                        const QStyleOptionViewItem &option) const override;
    // The band over `rect`, the row's full area.
    static void drawBand(QPainter *painter, const QRectF &rect);
};
