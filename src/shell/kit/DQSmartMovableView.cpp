#include "shell/kit/DQSmartMovableView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

DQSmartMovableView::DQSmartMovableView(QWidget *parent) : QWidget(parent) {}

bool DQSmartMovableView::isInPassArea(const QPointF &windowPosition) const
{
    for (const QRectF &area : {m_mousePassArea1, m_mousePassArea2, m_mousePassArea3, m_mousePassArea4}) {
        if (area.contains(windowPosition))
            return true;
    }
    return false;
}

QPoint DQSmartMovableView::windowPositionForPointer(const QPoint &globalPosition, const QPoint &offset) const
{
    QPoint position = globalPosition - offset;
    const QWidget *top = window();
    const QScreen *screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return position;
    // How far the view's top lies below the window's position (the frame's top-left corner).
    const int viewTopBelowWindow = mapTo(top, QPoint(0, 0)).y() + (top->geometry().y() - top->frameGeometry().y());
    const int screenTop = screen->geometry().top();
    if (position.y() + viewTopBelowWindow < screenTop)
        position.setY(screenTop - viewTopBelowWindow);
    return position;
}

void DQSmartMovableView::mousePressEvent(QMouseEvent *event)
{
    QWidget *top = window();
    if (top->isFullScreen()) {
        // Neither moved nor passed on: the click on the background is spent.
        event->accept();
        return;
    }
    if (m_hasMousePassAreas && isInPassArea(mapTo(top, event->position()))) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Wayland lets no client place its own window; there the compositor moves it (and keeps it
    // on screen by its own rules).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && top->windowHandle() &&
        top->windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - top->pos();
}

void DQSmartMovableView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    window()->move(windowPositionForPointer(event->globalPosition().toPoint(), m_dragOffset));
}

void DQSmartMovableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_dragging = false;
}
