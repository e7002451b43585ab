#pragma once

#include <QWidget>

class DQMainWindow;

// An invisible strip along one edge (or a square at one corner) of the frameless main window that
// shows the resize pointer and starts a live resize of its window when pressed. The window keeps
// the grips on top of its other views and sizes them.
class DQWindowResizeGrip : public QWidget
{
    Q_OBJECT

public:
    DQWindowResizeGrip(Qt::Edges edges, DQMainWindow *window);

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Edges m_edges;
    DQMainWindow *m_window;
    bool m_pressed = false;
};
