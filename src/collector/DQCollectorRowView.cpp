/*
 * Draws the two selection marks of a row, a filled pill with a rim and a bare outline, restoring
 * the painter's state after each.
 */
#include "collector/DQCollectorRowView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QPainterPath pill(const QRectF &rect)
{
    // Half the height makes the ends fully round; it is rounded up, so a height of 19 gives 10.
    const qreal radius = std::ceil(rect.height() / 2);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void DQCollectorRowView::drawSelectionInRect(QPainter *painter, const QRectF &bounds, bool windowIsKey)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = bounds.adjusted(0, 0, 0, -1);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    const float top = windowIsKey ? 0.54f : 0.64f;
    gradient.setColorAt(0, QColor::fromRgbF(top, top, top));
    gradient.setColorAt(1, QColor::fromRgbF(top + 0.09f, top + 0.09f, top + 0.09f));
    painter->fillPath(pill(rect), gradient);
    QColor rim = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.5f);
    painter->setPen(QPen(rim, 1));
    // A pen one pixel wide on a path inset by 1.5 paints between 1 and 2 pixels inside the pill's
    // edge.
    painter->drawPath(pill(rect.adjusted(1.5, 1.5, -1.5, -1.5)));
    painter->restore();
}

void DQCollectorRowView::drawMenuSelectionInRect(QPainter *painter, const QRectF &rect, bool selected)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The pen is 2 wide and centred on the path, so the stroke stays inside the row, 1 pixel clear
    // of the edges and 2 at the bottom.
    const QRectF outline = rect.adjusted(2, 2, -2, -3);
    const float white = selected ? 1.0f : 0.58f;
    painter->setPen(QPen(QColor::fromRgbF(white, white, white), 2));
    painter->drawPath(pill(outline));
    painter->restore();
}
