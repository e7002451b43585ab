/*
 * Works out the filled rectangle from the current height at each paint: 200 high leaves the lower
 * 185 filled, exactly 50 is filled whole.
 */
#include "results/DQDiagramSuperView.h"

#include <QPainter>

DQDiagramSuperView::DQDiagramSuperView(QWidget *parent) : QWidget(parent) {}

QRect DQDiagramSuperView::filledRect() const
{
    QRect filled = rect();
    if (height() > 50)
        filled.setTop(kClearTop);
    return filled;
}

void DQDiagramSuperView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(filledRect(), QColor::fromRgbF(0.87, 0.87, 0.87));
}
