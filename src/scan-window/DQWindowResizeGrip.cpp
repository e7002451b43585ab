/*
 * Turns left-button presses, moves and releases on one edge strip into the begin, continue and
 * finish calls of the window's live resize, with m_pressed marking the drag between them.
 */
#include "scan-window/DQWindowResizeGrip.h"

#include "scan-window/DQMainWindow.h"

#include <QMouseEvent>

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Opposite corners share a diagonal: top-left and bottom-right get the falling pointer,
        // while top and right together fail both tests and get the rising one.
        const bool falling = (edges.testFlag(Qt::LeftEdge) && edges.testFlag(Qt::TopEdge)) ||
                             (edges.testFlag(Qt::RightEdge) && edges.testFlag(Qt::BottomEdge));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

DQWindowResizeGrip::DQWindowResizeGrip(Qt::Edges edges, DQMainWindow *window)
    : QWidget(window), m_edges(edges), m_window(window)
{
    setCursor(cursorFor(edges));
    // Paints nothing: what lies under the strip shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

void DQWindowResizeGrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // Global coordinates, because the grip moves with the edge it drags and local ones would shift
    // under the pointer.
    m_window->beginLiveResize(m_edges, event->globalPosition());
    event->accept();
}

void DQWindowResizeGrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        m_window->continueLiveResize(event->globalPosition());
    event->accept();
}

void DQWindowResizeGrip::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button mid-drag leaves m_pressed set, so the resize goes on.
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        m_window->finishManualLiveResize();
    }
    event->accept();
}
