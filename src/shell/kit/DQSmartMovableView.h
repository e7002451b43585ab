#pragma once

#include <QPoint>
#include <QRectF>
#include <QWidget>

// A view whose background drags its window: press and move, and the window follows, never
// lifting the view's top above the top of its screen. Up to four pass-through rectangles (in the
// window's coordinates, y down) let clicks there go to the widgets beneath instead. A window in
// full screen is not moved, and clicks on the background there do nothing.
class DQSmartMovableView : public QWidget
{
    Q_OBJECT

public:
    explicit DQSmartMovableView(QWidget *parent = nullptr);

    bool hasMousePassAreas() const { return m_hasMousePassAreas; }
    void setHasMousePassAreas(bool hasMousePassAreas) { m_hasMousePassAreas = hasMousePassAreas; }
    QRectF mousePassArea1() const { return m_mousePassArea1; }
    void setMousePassArea1(const QRectF &area) { m_mousePassArea1 = area; }
    QRectF mousePassArea2() const { return m_mousePassArea2; }
    void setMousePassArea2(const QRectF &area) { m_mousePassArea2 = area; }
    QRectF mousePassArea3() const { return m_mousePassArea3; }
    void setMousePassArea3(const QRectF &area) { m_mousePassArea3 = area; }
    QRectF mousePassArea4() const { return m_mousePassArea4; }
    void setMousePassArea4(const QRectF &area) { m_mousePassArea4 = area; }

    // True while a press on the background is moving the window.
    bool isDraggingWindow() const { return m_dragging; }

    // Where the window goes for the pointer at `globalPosition` during a drag that began with the
    // pointer `offset` from the window's position: the view's top is kept on the screen.
    QPoint windowPositionForPointer(const QPoint &globalPosition, const QPoint &offset) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isInPassArea(const QPointF &windowPosition) const;

    bool m_hasMousePassAreas = false;
    QRectF m_mousePassArea1;
    QRectF m_mousePassArea2;
    QRectF m_mousePassArea3;
    QRectF m_mousePassArea4;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
