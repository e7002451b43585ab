/*
 * Runs a frameless, fixed-size window that reports two window-system events, its activation and a
 * close request from outside the program, as signals.
 */
#include "shell/DQTutorialWindow.h"

#include <QCloseEvent>
#include <QEvent>

DQTutorialWindow::DQTutorialWindow(const QRect &contentRect) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFixedSize(contentRect.size());
    move(contentRect.topLeft());
}

DQTutorialWindow::~DQTutorialWindow() = default;

void DQTutorialWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT didBecomeKey();
}

void DQTutorialWindow::closeEvent(QCloseEvent *event)
{
    // Our own close() calls go through; only the desktop's request becomes the close command.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open; a close() the program makes later is not
    // spontaneous and takes the branch above.
    event->ignore();
    Q_EMIT closeRequested();
}
