#include "scan-window/DQWindowButton.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QPainter>

namespace {

QString kindName(DQWindowButton::Kind kind)
{
    switch (kind) {
    case DQWindowButton::Kind::Close:
        return QStringLiteral("Close");
    case DQWindowButton::Kind::Minimize:
        return QStringLiteral("Minimize");
    case DQWindowButton::Kind::Zoom:
        break;
    }
    return QStringLiteral("Zoom");
}

} // namespace

DQWindowButton::DQWindowButton(Kind kind, QWidget *parent) : QAbstractButton(parent), m_kind(kind)
{
    // Window buttons never take the keyboard focus, as on every desktop.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    setAccessibleName(kindName(kind));
}

void DQWindowButton::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QString DQWindowButton::currentImageName() const
{
    if (!isEnabled())
        return QStringLiteral("TitleBarButtonDisabled");
    const QString base = QStringLiteral("TitleBar%1Button").arg(kindName(m_kind));
    if (isDown())
        return base + QStringLiteral("Pressed");
    if (m_highlighted)
        return base + QStringLiteral("Hover");
    return base;
}

void DQWindowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Ask for the ratio of what we paint on, not of the screen: a 2x grab gets 2x pixels.
    const qreal ratio = DQDrawing::devicePixelRatio(&painter);
    const QPixmap image = DQNamedImages::pixmap(currentImageName(), size(), ratio);
    if (!image.isNull())
        painter.drawPixmap(QPointF(0, 0), image);
}
