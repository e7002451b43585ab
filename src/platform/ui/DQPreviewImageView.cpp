/*
 * Paints one image centred inside the margin, shrinking it when it is too large; each new image
 * triggers a repaint, and the placement is worked out afresh from the current widget size.
 */
#include "platform/ui/DQPreviewImageView.h"

#include <QPainter>

DQPreviewImageView::DQPreviewImageView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void DQPreviewImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QRect DQPreviewImageView::fittedRect(const QSize &imageSize, const QRect &bounds)
{
    if (imageSize.isEmpty() || bounds.isEmpty())
        return {};
    QSize size = imageSize;
    // Shrinks only: 800x400 in 400x300 bounds becomes 400x200 and sits 50 down, while 100x100
    // keeps its size.
    if (size.width() > bounds.width() || size.height() > bounds.height())
        size = size.scaled(bounds.size(), Qt::KeepAspectRatio);
    const QPoint origin(bounds.x() + (bounds.width() - size.width()) / 2,
                        bounds.y() + (bounds.height() - size.height()) / 2);
    return {origin, size};
}

void DQPreviewImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fitting works in logical pixels, so an 800-pixel-wide image with ratio 2 counts as 400 wide.
    const QSize logical = (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
    const QRect target = fittedRect(logical, rect().adjusted(Margin, Margin, -Margin, -Margin));
    painter.drawImage(target, m_image);
    // A hairline edge, so that a page or picture as pale as the window keeps its outline.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRectF(target).adjusted(-0.5, -0.5, 0.5, 0.5));
}
