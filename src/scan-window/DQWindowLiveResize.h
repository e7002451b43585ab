#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QTimer>

#include <vector>

class DQMainWindow;
class DQWindowResizeGrip;

// Resizing the frameless main window at its edges: the eight grips along its edges and corners,
// and the live resize they start, run by the desktop where it can (which tells us nothing when it
// ends, so that end is taken from a quiet spell in the resize events) or else by following the
// pointer. The end of each live resize is reported to the window (windowDidEndLiveResize).
// Main thread only.
class DQWindowLiveResize : public QObject
{
    Q_OBJECT

public:
    // Presses this close to an edge resize the window; within this distance of two edges, both.
    static constexpr int kResizeMargin = 4;
    static constexpr int kResizeCornerSize = 8;

    // Makes the grips as children of the window.
    explicit DQWindowLiveResize(DQMainWindow *window);

    // The edges a press at `pos` resizes in a window of `size`.
    static Qt::Edges edgesAt(const QSize &size, const QPoint &pos);

    // Sizes the grips to the window, shows them while the window may be resized, keeps them on top.
    void layoutGrips();
    void setGripsVisible(bool visible);
    void raiseGrips();

    bool isInLiveResize() const { return m_liveResize; }
    // A press of a grip, the pointer's moves and its release; the window has checked that it may
    // be resized.
    void begin(Qt::Edges edges, const QPointF &globalPosition);
    void follow(const QPointF &globalPosition);
    void finishManual();
    // Every resize of the window: during a resize the desktop runs, each one pushes its end back.
    void windowResized();
    // The program set a frame: no part of a drag the desktop may still be reporting.
    void frameSetByProgram() { m_sinceSystemResizeEnded.invalidate(); }

private:
    DQMainWindow *m_window;
    std::vector<DQWindowResizeGrip *> m_grips;
    bool m_liveResize = false;
    bool m_systemLiveResize = false;
    Qt::Edges m_edges;
    QPointF m_startGlobal;
    QRect m_startGeometry;
    QTimer m_endTimer;
    QElapsedTimer m_sinceSystemResizeEnded;
};
