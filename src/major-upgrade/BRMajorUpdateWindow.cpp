/*
 * Lets the user move a window that has no title bar: a left press records how far the pointer is
 * from the window's corner, moves keep that distance, and the release ends the drag. Only the
 * press handler asks whether the background is movable; a caller of beginBackgroundDrag() decides
 * that itself.
 */
#include "major-upgrade/BRMajorUpdateWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

BRMajorUpdateWindow::BRMajorUpdateWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void BRMajorUpdateWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT windowWillClose();
    QWidget::closeEvent(event);
}

void BRMajorUpdateWindow::beginBackgroundDrag(const QPoint &globalPosition)
{
    m_dragging = true;
    m_dragOffset = globalPosition - pos();
}

QPoint BRMajorUpdateWindow::positionForDrag(const QPoint &globalPosition) const
{
    QPoint origin = globalPosition - m_dragOffset;
    // With y growing downwards, a pointer at 105 and an offset of 120 give -15, which becomes 0 on
    // a screen whose top is 0.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        origin.setY(std::max(origin.y(), screen->geometry().top()));
    return origin;
}

void BRMajorUpdateWindow::continueBackgroundDrag(const QPoint &globalPosition)
{
    if (m_dragging)
        move(positionForDrag(globalPosition));
}

void BRMajorUpdateWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_movableByBackground) {
        event->ignore();
        return;
    }
    beginBackgroundDrag(event->globalPosition().toPoint());
    event->accept();
}

void BRMajorUpdateWindow::mouseMoveEvent(QMouseEvent *event)
{
    continueBackgroundDrag(event->globalPosition().toPoint());
}

void BRMajorUpdateWindow::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    endBackgroundDrag();
}
