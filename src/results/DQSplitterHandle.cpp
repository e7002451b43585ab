/*
 * Turns a left-button drag into a divider position that the splitter's delegate accepts. A press
 * records where in the handle the pointer took hold, each move subtracts that offset from the
 * pointer's place in the splitter and passes the result through the splitter's limits, and the
 * release ends the drag.
 */
#include "results/DQSplitterHandle.h"

#include "results/DQSplitter.h"

#include <QMouseEvent>

DQSplitterHandle::DQSplitterHandle(Qt::Orientation orientation, DQSplitter *parent)
    : QSplitterHandle(orientation, parent)
{}

DQSplitter *DQSplitterHandle::dqSplitter() const
{
    return qobject_cast<DQSplitter *>(splitter());
}

QSize DQSplitterHandle::sizeHint() const
{
    // The style may pad a handle; the splitter's thickness is what its panes are laid out by.
    const DQSplitter *owner = dqSplitter();
    const int thickness = owner ? owner->dividerThickness() : QSplitterHandle::sizeHint().width();
    return QSize(thickness, thickness);
}

int DQSplitterHandle::dividerIndex() const
{
    // Handle i stands before pane i; the first handle is never shown.
    return splitter()->indexOf(const_cast<DQSplitterHandle *>(this)) - 1;
}

void DQSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        m_grabOffset = orientation() == Qt::Horizontal ? at.x() : at.y();
    }
    QSplitterHandle::mousePressEvent(event);
}

void DQSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    DQSplitter *owner = dqSplitter();
    if (m_grabOffset < 0 || !owner || !(event->buttons() & Qt::LeftButton)) {
        QSplitterHandle::mouseMoveEvent(event);
        return;
    }
    // Read through global coordinates because the handle itself moves during the drag, which
    // shifts its local ones under a still pointer.
    const QPoint inSplitter = owner->mapFromGlobal(event->globalPosition().toPoint());
    // A pointer at 305 that took hold 5 into the handle asks for a leading edge at 300; without
    // the offset the divider would jump on the first move.
    const int wanted = (orientation() == Qt::Horizontal ? inSplitter.x() : inSplitter.y()) - m_grabOffset;
    moveSplitter(owner->constrainedDividerPosition(wanted, dividerIndex()));
}

void DQSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_grabOffset = -1;
    QSplitterHandle::mouseReleaseEvent(event);
}
