/*
 * Keeps the text colour that suits a row's background and hands it to the path painter. Set the
 * style before applyTo, which passes the colour held then.
 */
#include "results/DQGrayTextTableCellView.h"

#include "results/DQPathControlCell.h"

void DQGrayTextTableCellView::setBackgroundStyle(BackgroundStyle style)
{
    m_backgroundStyle = style;
    if (style == Light)
        setControlsTextColor(lightStyleTextColor());
    else if (style == Dark)
        setControlsTextColor(Qt::white);
}

void DQGrayTextTableCellView::setControlsTextColor(const QColor &color)
{
    // An invalid colour leaves the previous one in place.
    if (color.isValid())
        m_textColor = color;
}

void DQGrayTextTableCellView::applyTo(DQPathControlCell &path) const
{
    path.setTextColor(m_textColor);
}
