#pragma once

#include <QPoint>
#include <QWidget>

// The offer window: borderless, see-through around its rounded content, dragged by its
// background. It takes keyboard focus like any window although it has no title bar.
class BRMajorUpdateWindow : public QWidget
{
    Q_OBJECT

public:
    explicit BRMajorUpdateWindow(QWidget *parent = nullptr);

    bool canBecomeKeyWindow() const { return true; }

    bool isMovableByWindowBackground() const { return m_movableByBackground; }
    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }

    // A drag of the window by its background, for presses that reach the window itself and for
    // the web overlay, which decides per press. The window's top edge never rises above the top
    // of the primary screen.
    void beginBackgroundDrag(const QPoint &globalPosition);
    void continueBackgroundDrag(const QPoint &globalPosition);
    void endBackgroundDrag() { m_dragging = false; }
    bool isDraggingByBackground() const { return m_dragging; }
    QPoint positionForDrag(const QPoint &globalPosition) const;

Q_SIGNALS:
    // Sent before the window hides because it is being closed (not when it is only ordered out).
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_movableByBackground = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
