#include "scan-window/DQDragWindowView.h"

#include <QMouseEvent>

DQDragWindowView::DQDragWindowView(QWidget *parent) : QLabel(parent) {}

void DQDragWindowView::mousePressEvent(QMouseEvent *event)
{
    // Left unhandled, the press travels up to the window, which starts the move.
    event->ignore();
}
