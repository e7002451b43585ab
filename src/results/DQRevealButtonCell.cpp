/*
 * Fetches the named image at the frame's size and the painter's pixel ratio, then draws it with an
 * opacity picked from the state.
 */
#include "results/DQRevealButtonCell.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QPainter>

DQRevealButtonCell::DQRevealButtonCell(const QString &imageName) : m_imageName(imageName) {}

qreal DQRevealButtonCell::opacity(const State &state)
{
    if (!state.enabled)
        return 0.4;
    if (!state.mouseOver)
        return 0.7;
    // A press counts only under the mouse: a button held down with the mouse dragged off it gets
    // 0.7.
    return state.pressed ? 1.0 : 0.9;
}

bool DQRevealButtonCell::mouseOver(const QRectF &frame, const QPointF &mouse)
{
    return frame.contains(mouse);
}

void DQRevealButtonCell::draw(QPainter *painter, const QRectF &frame, const State &state) const
{
    if (frame.isEmpty())
        return;
    const QPixmap image =
        DQNamedImages::pixmap(m_imageName, frame.size().toSize(), DQDrawing::devicePixelRatio(painter));
    if (image.isNull())
        return;
    painter->save();
    // Multiplied in, so a painter already at 0.5 shows a resting button at 0.35.
    painter->setOpacity(painter->opacity() * opacity(state));
    painter->drawPixmap(frame, image, QRectF(QPointF(0, 0), image.size()));
    painter->restore();
}
