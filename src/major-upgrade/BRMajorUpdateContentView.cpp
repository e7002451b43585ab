#include "major-upgrade/BRMajorUpdateContentView.h"

#include <QPainterPath>
#include <QRegion>

BRMajorUpdateContentView::BRMajorUpdateContentView(QWidget *parent) : QWidget(parent) {}

void BRMajorUpdateContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A mask clips child widgets too, which painting alone would not.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}
