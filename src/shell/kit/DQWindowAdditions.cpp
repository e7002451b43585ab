#include "shell/kit/DQWindowAdditions.h"

#include <QWidget>

void DQWindowAdditions::centerRelativeToWindow(QWidget *window, const QWidget *other)
{
    if (!window || !other)
        return;
    const QRect frame = window->frameGeometry();
    const QRect otherFrame = other->frameGeometry();
    const QPoint origin(otherFrame.x() + (otherFrame.width() - frame.width()) / 2,
                        otherFrame.y() + (otherFrame.height() - frame.height()) / 2);
    // move() places the frame's corner, so decorations are accounted for.
    window->move(origin);
}
