#include "shell/kit/PVColoredView.h"

#include "platform/DQFrameworkVersion.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

PVColoredView::PVColoredView(QWidget *parent) : QWidget(parent)
{
    updateOpacity();
}

void PVColoredView::setSolidColor(const QColor &solidColor)
{
    m_solidColor = solidColor;
    updateOpacity();
    update();
}

void PVColoredView::setCornerRadius(double cornerRadius)
{
    // Rounded layers came with the newer framework; the older one ignored the setting.
    if (std::floor(DQFrameworkVersion::appKitVersionNumber()) <= 1265)
        return;
    m_cornerRadius = cornerRadius;
    updateOpacity();
    update();
}

void PVColoredView::setWantsLayer(bool wantsLayer)
{
    m_wantsLayer = wantsLayer;
    updateOpacity();
    update();
}

bool PVColoredView::isOpaque() const
{
    return m_solidColor.isValid() && m_solidColor.alphaF() == 1.0 && (m_wantsLayer || m_cornerRadius == 0);
}

void PVColoredView::updateOpacity()
{
    // An opaque panel covers everything beneath it, so Qt need not paint the parent first. A
    // rounded layer counts as opaque, yet its corners must show what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, isOpaque() && !(m_wantsLayer && m_cornerRadius > 0));
}

void PVColoredView::paintEvent(QPaintEvent *event)
{
    const QColor color = m_solidColor.isValid() ? m_solidColor : QColor(Qt::transparent);
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    if (m_wantsLayer && m_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.fillPath(path, color);
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(event->rect(), color);
}
