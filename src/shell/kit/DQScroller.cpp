/*
 * Paints a scroll bar through the widget's style with only the slider asked for, and paints
 * nothing when there is no range to scroll.
 */
#include "shell/kit/DQScroller.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

DQScroller::DQScroller(QWidget *parent) : QScrollBar(parent) {}

DQScroller::DQScroller(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

void DQScroller::drawKnobSlotInRect(QPainter *, const QRectF &, bool) {}

void DQScroller::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (option.maximum == option.minimum)
        return;
    // Only the slider: no groove, no page areas, no arrows.
    option.subControls = QStyle::SC_ScrollBarSlider;
    // An active part other than the slider is cleared, so the style is not told to highlight
    // something that is not drawn.
    if (option.activeSubControls != QStyle::SC_ScrollBarSlider)
        option.activeSubControls = QStyle::SC_None;
    QPainter painter(this);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}
