/*
 * Fills a results row's background by its selection state: nothing, the palette's highlight or a
 * translucent grey.
 */
#include "results/DQNotVibrantTableRowView.h"

#include <QPainter>
#include <QStyleOptionViewItem>
#include <QWidget>

bool DQNotVibrantTableRowView::isSelectionActive(const QWidget *table)
{
    return table && table->hasFocus() && table->isActiveWindow();
}

void DQNotVibrantTableRowView::drawBackground(QPainter *painter, const QRectF &rect, bool selected, bool active,
                                              const QStyleOptionViewItem &option) const
{
    if (!selected)
        return;
    // The Active group is named outright, so the colour does not depend on the option's own state.
    if (active)
        painter->fillRect(rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
    else
        drawInactiveSelection(painter, rect);
}

void DQNotVibrantTableRowView::drawInactiveSelection(QPainter *painter, const QRectF &rect)
{
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Black at 0.1 over white 255 gives about 230.
    painter->fillRect(rect, QColor::fromRgbF(0, 0, 0, 0.1));
    painter->restore();
}
