/*
 * Draws an icon-only button and puts the sprite behind the icon while the hover flag is set.
 * eventFilter() watches the control view's events and turns them into mouseEntered() and
 * mouseExited(); these change the flag and ask for a repaint, in which drawWithFrame() reads it.
 */
#include "shell/kit/DQHoverButtonCell.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

DQHoverButtonCell::DQHoverButtonCell(QAbstractButton *controlView) : DQButtonCell(controlView) {}

void DQHoverButtonCell::mouseEntered()
{
    m_isHovered = true;
    if (controlView())
        controlView()->update();
}

void DQHoverButtonCell::mouseExited()
{
    m_isHovered = false;
    if (controlView())
        controlView()->update();
}

bool DQHoverButtonCell::eventFilter(QObject *watched, QEvent *event)
{
    // Hover counts only in the active window, as the tracking did on the Mac.
    if (watched == controlView()) {
        switch (event->type()) {
        case QEvent::Enter:
            if (controlView()->isActiveWindow())
                mouseEntered();
            break;
        case QEvent::Leave:
            mouseExited();
            break;
        // The pointer may already rest on the button when the window becomes active, and no new
        // Enter event comes then, so the hover is picked up here.
        case QEvent::WindowActivate:
            if (controlView()->underMouse())
                mouseEntered();
            break;
        case QEvent::WindowDeactivate:
            if (m_isHovered)
                mouseExited();
            break;
        default:
            break;
        }
    }
    return DQButtonCell::eventFilter(watched, event);
}

QPointF DQHoverButtonCell::iconOrigin(const QSizeF &frameSize) const
{
    const QSizeF icon = alternateImageSize();
    // In a 30 by 20 frame a 15 by 15 icon lands at x = ceil(7.5) - 1 = 7 and y = ceil(2.5) = 3, or
    // 4 with tag 1.
    return QPointF(std::ceil((frameSize.width() - icon.width()) * 0.5) - 1,
                   std::ceil((frameSize.height() - icon.height()) * 0.5) + (tag() == 1 ? 1 : 0));
}

void DQHoverButtonCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    if (m_isHovered)
        drawSprite(painter, frame);
    const QPixmap icon = alternateImage(DQDrawing::devicePixelRatio(painter));
    if (!icon.isNull())
        painter->drawPixmap(iconOrigin(frame.size()), icon);
}
