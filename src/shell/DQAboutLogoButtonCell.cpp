/*
 * Paints a button as its bare picture, scaled to fill the frame and drawn at opacity 0.8 while
 * highlighted.
 */
#include "shell/DQAboutLogoButtonCell.h"

#include <QPainter>

DQAboutLogoButtonCell::DQAboutLogoButtonCell(QAbstractButton *controlView) : DQButtonCell(controlView) {}

void DQAboutLogoButtonCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    // Without a paint device the ratio falls back to 1.0.
    const QPixmap picture = image(painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    if (picture.isNull())
        return;
    painter->save();
    painter->setOpacity(isHighlighted() ? kPressedOpacity : 1.0);
    painter->drawPixmap(frame, picture, QRectF(picture.rect()));
    painter->restore();
}
