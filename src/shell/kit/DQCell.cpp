/*
 * Takes over a widget's painting by filtering its paint events.
 */
#include "shell/kit/DQCell.h"

#include <QEvent>
#include <QPainter>

DQCell::DQCell(QWidget *controlView) : QObject(controlView), m_controlView(controlView)
{
    if (controlView) {
        controlView->installEventFilter(this);
        // update() only queues a paint, so the pure virtual drawWithFrame() is not reached before
        // the derived constructor has run.
        controlView->update();
    }
}

void DQCell::setTag(int tag)
{
    m_tag = tag;
    if (m_controlView)
        m_controlView->update();
}

bool DQCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_controlView && event->type() == QEvent::Paint) {
        QPainter painter(m_controlView);
        drawWithFrame(&painter, QRectF(m_controlView->rect()));
        // Stops the event, so the widget's own paintEvent() does not draw over the cell.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
