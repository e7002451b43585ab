/*
 * Picks the sprite row for the pressed or normal state and scales it smoothly to the frame.
 */
#include "shell/kit/KBButtonCell.h"

#include <QPainter>

KBButtonCell::KBButtonCell(QAbstractButton *controlView) : DQButtonCell(controlView) {}

QRectF KBButtonCell::spriteSource() const
{
    // Measured from the image's bottom: pressed at y 0, normal at y 61.
    const QRectF row = isHighlighted() ? QRectF(0, 0, 58, 60) : QRectF(0, 61, 58, 60);
    // For an image 121 high the normal row lands at 121 - 61 - 60 = 0 and the pressed row at 61.
    return DQDrawing::flippedRect(row, imageSize().height());
}

void KBButtonCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    DQDrawing::drawPixmapPart(painter, frame, image(DQDrawing::devicePixelRatio(painter)), spriteSource());
    painter->restore();
}
