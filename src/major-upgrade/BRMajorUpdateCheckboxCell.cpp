/*
 * Paints a translucent rounded plate first and then lets the base cell draw over it, so the order
 * of the two calls matters.
 */
#include "major-upgrade/BRMajorUpdateCheckboxCell.h"

#include <QCheckBox>
#include <QPainter>

BRMajorUpdateCheckboxCell::BRMajorUpdateCheckboxCell(QCheckBox *controlView) : BRCheckBoxCell(controlView) {}

void BRMajorUpdateCheckboxCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    drawBackgroundWithColor(painter, plateColor(), frame);
    BRCheckBoxCell::drawWithFrame(painter, frame);
}

void BRMajorUpdateCheckboxCell::drawBackgroundWithColor(QPainter *painter, const QColor &color, const QRectF &frame)
{
    // Saved and restored so that the missing pen, the brush and the antialiasing do not carry over
    // into the base cell's drawing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(frame, cornerRadius, cornerRadius);
    painter->restore();
}
