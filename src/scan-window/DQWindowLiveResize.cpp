/*
 * Places resize grips along the window's edges and corners and runs a drag in one of two ways. The
 * desktop is asked first; if it declines, the geometry is computed here from the pointer's
 * distance to where the drag began, until the manual finish. When the desktop runs the drag, its
 * end is inferred from silence: each resize event restarts a timer, and its timeout counts as the
 * end. Both ways finish by telling the window that the live resize is over.
 */
#include "scan-window/DQWindowLiveResize.h"

#include "scan-window/DQMainWindow.h"
#include "scan-window/DQWindowResizeGrip.h"

#include <QWindow>

#include <algorithm>

namespace {

// A resize the desktop runs for us counts as ended after this long without a resize event; resize
// events within the grace period after that belong to the same drag.
constexpr int kLiveResizeQuietMs = 400;
constexpr int kLiveResizeGraceMs = 2000;

} // namespace

DQWindowLiveResize::DQWindowLiveResize(DQMainWindow *window) : QObject(window), m_window(window)
{
    for (Qt::Edges edges : {Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge), Qt::Edges(Qt::LeftEdge),
                            Qt::Edges(Qt::RightEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                            Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        m_grips.push_back(new DQWindowResizeGrip(edges, window));
    m_endTimer.setSingleShot(true);
    m_endTimer.setInterval(kLiveResizeQuietMs);
    connect(&m_endTimer, &QTimer::timeout, this, [this] {
        if (!m_liveResize)
            return;
        // Cleared before the window is told, so code run from that call finds the resize over.
        // m_systemLiveResize stays set, which lets windowResized() take the drag up again after a
        // pause.
        m_liveResize = false;
        m_sinceSystemResizeEnded.start();
        m_window->windowDidEndLiveResize();
    });
}

// The edges a drag from `pos` would move, none outside the window. Corners are tested first, with
// a reach of their own, and give two edges. Opposite edges never come together: where the zones
// overlap in a tiny window, left wins over right and top over bottom.
Qt::Edges DQWindowLiveResize::edgesAt(const QSize &size, const QPoint &pos)
{
    if (!QRect(QPoint(0, 0), size).contains(pos))
        return {};
    const bool nearLeft = pos.x() < kResizeCornerSize;
    const bool nearRight = pos.x() >= size.width() - kResizeCornerSize;
    const bool nearTop = pos.y() < kResizeCornerSize;
    const bool nearBottom = pos.y() >= size.height() - kResizeCornerSize;
    Qt::Edges edges;
    if ((nearLeft || nearRight) && (nearTop || nearBottom)) {
        edges |= nearLeft ? Qt::LeftEdge : Qt::RightEdge;
        edges |= nearTop ? Qt::TopEdge : Qt::BottomEdge;
        return edges;
    }
    if (pos.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= size.width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    else if (pos.y() >= size.height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void DQWindowLiveResize::layoutGrips()
{
    const int w = m_window->width();
    const int h = m_window->height();
    const int corner = kResizeCornerSize;
    const int margin = kResizeMargin;
    for (DQWindowResizeGrip *grip : m_grips) {
        const Qt::Edges edges = grip->edges();
        const bool left = edges.testFlag(Qt::LeftEdge);
        const bool right = edges.testFlag(Qt::RightEdge);
        const bool top = edges.testFlag(Qt::TopEdge);
        const bool bottom = edges.testFlag(Qt::BottomEdge);
        // Corner grips are squares; edge grips begin after one corner and stop before the next,
        // hence the length less two corners, so the two kinds do not compete for the same pixels.
        QRect frame;
        if ((left || right) && (top || bottom))
            frame = QRect(left ? 0 : w - corner, top ? 0 : h - corner, corner, corner);
        else if (top || bottom)
            frame = QRect(corner, top ? 0 : h - margin, w - 2 * corner, margin);
        else
            frame = QRect(left ? 0 : w - margin, corner, margin, h - 2 * corner);
        grip->setGeometry(frame);
    }
}

void DQWindowLiveResize::setGripsVisible(bool visible)
{
    for (DQWindowResizeGrip *grip : m_grips)
        grip->setVisible(visible);
}

void DQWindowLiveResize::raiseGrips()
{
    for (DQWindowResizeGrip *grip : m_grips)
        grip->raise();
}

void DQWindowLiveResize::begin(Qt::Edges edges, const QPointF &globalPosition)
{
    m_liveResize = true;
    m_edges = edges;
    // There is no handle before the native window exists, and startSystemResize() returns false
    // where the platform cannot do it; both lead to the manual way.
    if (QWindow *handle = m_window->windowHandle(); handle && handle->startSystemResize(edges)) {
        m_systemLiveResize = true;
        // Started before any resize event, so a press that never changes the size still comes to
        // an end.
        m_endTimer.start();
        return;
    }
    m_systemLiveResize = false;
    m_startGlobal = globalPosition;
    m_startGeometry = m_window->geometry();
}

void DQWindowLiveResize::follow(const QPointF &globalPosition)
{
    if (!m_liveResize || m_systemLiveResize)
        return;
    // Measured from the start of the drag, not from the last move. After a pull past the minimum
    // size, the edge therefore waits until the pointer has come back to it.
    const QPoint delta = (globalPosition - m_startGlobal).toPoint();
    QRect frame = m_startGeometry;
    const QSize minimum = m_window->minimumSize();
    const QSize maximum = m_window->maximumSize();
    if (m_edges.testFlag(Qt::LeftEdge)) {
        // The width is clamped first and the left edge derived from it, so the right edge stays
        // put even at a limit. With x 100 and width 600, right() is 699; a drag of -50 gives width
        // 650 and left 699 + 1 - 650 = 50. The top edge works the same way.
        const int width = std::clamp(frame.width() - delta.x(), minimum.width(), maximum.width());
        frame.setLeft(frame.right() + 1 - width);
    } else if (m_edges.testFlag(Qt::RightEdge)) {
        frame.setWidth(std::clamp(frame.width() + delta.x(), minimum.width(), maximum.width()));
    }
    // Tested apart from the horizontal edges, so a corner drag changes both width and height.
    if (m_edges.testFlag(Qt::TopEdge)) {
        const int height = std::clamp(frame.height() - delta.y(), minimum.height(), maximum.height());
        frame.setTop(frame.bottom() + 1 - height);
    } else if (m_edges.testFlag(Qt::BottomEdge)) {
        frame.setHeight(std::clamp(frame.height() + delta.y(), minimum.height(), maximum.height()));
    }
    m_window->setGeometry(frame);
}

void DQWindowLiveResize::finishManual()
{
    // A drag run by the desktop is ended by the timer alone, so this leaves it untouched.
    if (!m_liveResize || m_systemLiveResize)
        return;
    m_liveResize = false;
    m_window->windowDidEndLiveResize();
}

void DQWindowLiveResize::windowResized()
{
    if (!m_systemLiveResize)
        return;
    // A user who holds still for a second is counted as finished after 400 ms. The next resize
    // event comes 600 ms later, within the 2000 ms grace, and reopens the drag, so the window can
    // be told of an end more than once per drag. Later resize events are not taken as part of it.
    if (m_liveResize) {
        m_endTimer.start();
    } else if (m_sinceSystemResizeEnded.isValid() && m_sinceSystemResizeEnded.elapsed() < kLiveResizeGraceMs) {
        m_liveResize = true;
        m_endTimer.start();
    }
}
