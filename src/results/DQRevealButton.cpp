/*
 * Paints through the shared cell with a state put together afresh at each paint, so the handlers
 * here only have to schedule a repaint before passing the event on to QAbstractButton, which does
 * the clicking.
 */
#include "results/DQRevealButton.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
constexpr int kSide = 14;
}

DQRevealButton::DQRevealButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

bool DQRevealButton::mouseOver() const
{
    return DQRevealButtonCell::mouseOver(rect(), mapFromGlobal(QCursor::pos()));
}

QSize DQRevealButton::sizeHint() const
{
    return QSize(kSide, kSide);
}

bool DQRevealButton::event(QEvent *event)
{
    // The opacity depends on the mouse's place, so crossing the edge must repaint even though
    // nothing else changed.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        update();
    return QAbstractButton::event(event);
}

void DQRevealButton::mouseReleaseEvent(QMouseEvent *event)
{
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

void DQRevealButton::wheelEvent(QWheelEvent *event)
{
    update();
    QAbstractButton::wheelEvent(event);
}

void DQRevealButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.draw(&painter, rect(), {isEnabled(), mouseOver(), isDown()});
}
