#include "shell/DQInnerShadowView.h"

#include <QPainter>
#include <QPainterPath>

DQInnerShadowView::DQInnerShadowView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DQInnerShadowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rim sits half a point inside the owner's edge; half of the line falls outside this view
    // and is cut off, which leaves a soft inner edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setClipRect(bounds);
    QPainterPath rim;
    rim.addRoundedRect(bounds, CornerRadius, CornerRadius);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3), LineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rim);
}
