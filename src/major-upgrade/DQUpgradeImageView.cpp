/*
 * Paints the pixmap stretched over the whole widget, without keeping its proportions, inside a
 * rounded clip path.
 */
#include "major-upgrade/DQUpgradeImageView.h"

#include <QMouseEvent>
#include <QPainter>

DQUpgradeImageView::DQUpgradeImageView(QWidget *parent) : QWidget(parent) {}

void DQUpgradeImageView::setImage(const QPixmap &image)
{
    m_image = image;
    update();
}

void DQUpgradeImageView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_border) {
        // Built only while no border is set: a path given to setBorder() before the first paint is
        // used as it is, and resizing does not rebuild it.
        QPainterPath border;
        border.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        m_border = border;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(*m_border);
    if (!m_image.isNull())
        painter.drawPixmap(rect(), m_image);
}

void DQUpgradeImageView::mousePressEvent(QMouseEvent *event)
{
    // Up to the window, which drags itself by its background.
    event->ignore();
}
