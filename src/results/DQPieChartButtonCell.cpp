/*
 * Draws a checkable button entirely by itself, without the style's frame or text. Each paint
 * builds a strip of two chevrons for the current device pixel ratio, picks the half that matches
 * the checked state and copies it at an opacity that depends on the pressed state. tileStrip and
 * tileRect must agree on the layout: the first tile at the top, the second one tile height below
 * it.
 */
#include "results/DQPieChartButtonCell.h"

#include <QPainter>
#include <QPainterPath>

DQPieChartButtonCell::DQPieChartButtonCell(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    setFixedSize(kTileSize);
    setCursor(Qt::PointingHandCursor);
    // In front of its siblings, which keep their order.
    raise();
}

QPixmap DQPieChartButtonCell::tileStrip(qreal devicePixelRatio)
{
    // No bundled picture for the strip: two chevrons, pointing down (show) above one pointing up
    // (hide), in the grey of the results' texts.
    QPixmap strip(QSize(kTileSize.width(), kTileSize.height() * 2) * devicePixelRatio);
    // From here painting is in points, 14 x 26 for the strip, while the pixmap holds 28 x 52
    // pixels at ratio 2.
    strip.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it has to be cleared before drawing.
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgbF(0.24, 0.24, 0.24), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const qreal w = kTileSize.width();
    const qreal h = kTileSize.height();
    QPainterPath down;
    down.moveTo(3.5, 4.5);
    down.lineTo(w / 2, h - 4.5);
    down.lineTo(w - 3.5, 4.5);
    painter.drawPath(down);
    QPainterPath up;
    // With h = 13 this chevron runs from (3.5, 21.5) up to (7, 17.5) and back down, wholly inside
    // the lower tile.
    up.moveTo(3.5, h + h - 4.5);
    up.lineTo(w / 2, h + 4.5);
    up.lineTo(w - 3.5, h + h - 4.5);
    painter.drawPath(up);
    return strip;
}

QRect DQPieChartButtonCell::tileRect(bool on)
{
    return QRect(QPoint(0, on ? 0 : kTileSize.height()), kTileSize);
}

qreal DQPieChartButtonCell::drawnOpacity() const
{
    return isDown() ? 1.0 : 0.8;
}

void DQPieChartButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QPixmap strip = tileStrip(ratio);
    const QRect tile = tileRect(isChecked());
    painter.setOpacity(drawnOpacity());
    // The source rectangle counts in the pixmap's pixels, the target in points, hence the scaling:
    // at ratio 2 the off tile is read from (0, 26), 28 x 26 pixels.
    painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(kTileSize)), strip,
                       QRectF(QPointF(tile.topLeft()) * ratio, QSizeF(tile.size()) * ratio));
}
