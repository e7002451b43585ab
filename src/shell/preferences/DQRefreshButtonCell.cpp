/*
 * Paints the icon centred over the whole area, with the disabled look taking precedence over the
 * pressed one, and asks layouts for exactly the icon's size.
 */
#include "shell/preferences/DQRefreshButtonCell.h"

#include <QPainter>

DQRefreshButtonCell::DQRefreshButtonCell(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize DQRefreshButtonCell::sizeHint() const
{
    return iconSize();
}

void DQRefreshButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : (isDown() ? QIcon::Selected : QIcon::Normal);
    icon().paint(&painter, rect(), Qt::AlignCenter, mode);
}
