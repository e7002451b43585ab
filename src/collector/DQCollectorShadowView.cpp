/*
 * Paints a black layer of variable opacity and swallows the mouse input that lands on it. The
 * opacity is a property, so an animation can drive it, each step asking for a repaint. A left
 * press either posts the notification that closes the collector or is merely counted, depending on
 * one flag set from outside.
 */
#include "collector/DQCollectorShadowView.h"

#include "platform/DQNotificationCenter.h"
#include "scan-window/DQScanWindowAnalytics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

DQCollectorShadowView::DQCollectorShadowView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void DQCollectorShadowView::setLayerOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void DQCollectorShadowView::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    QColor black(Qt::black);
    // Only the upper end needs a clamp here, since zero and below returned earlier.
    black.setAlphaF(float(std::min<qreal>(m_opacity, 1)));
    painter.fillRect(rect(), black);
}

void DQCollectorShadowView::mousePressEvent(QMouseEvent *event)
{
    // An ignored mouse event would travel on to the parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mouseDownAllowed) {
        DQNotificationCenter::defaultCenter().post(hideCollectorNotification());
        DQScanWindowAnalytics::trackEvent(QStringLiteral("Deletion Summary"), QStringLiteral("Click Outside of List"),
                                          QString());
    } else {
        DQScanWindowAnalytics::trackEvent(QStringLiteral("Cleanup Complete"), QStringLiteral("Click Outside of Dialog"),
                                          QString());
    }
}

void DQCollectorShadowView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void DQCollectorShadowView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void DQCollectorShadowView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
