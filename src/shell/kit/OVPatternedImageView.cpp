/*
 * Holds the pattern either as a name or as a bitmap and resolves it to a pixmap at paint time, so
 * a named image is fetched for the pixel ratio of the screen the widget is on at that moment.
 */
#include "shell/kit/OVPatternedImageView.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QPainter>

OVPatternedImageView::OVPatternedImageView(QWidget *parent) : QWidget(parent) {}

void OVPatternedImageView::setImageName(const QString &imageName)
{
    m_imageName = imageName;
    m_image = QPixmap();
    update();
}

void OVPatternedImageView::setImage(const QPixmap &image)
{
    // A name left here would win over the bitmap in image().
    m_imageName.clear();
    m_image = image;
    update();
}

QPixmap OVPatternedImageView::image(qreal devicePixelRatio) const
{
    if (!m_imageName.isEmpty())
        return DQNamedImages::pixmap(m_imageName, QSize(), devicePixelRatio);
    return m_image;
}

void OVPatternedImageView::paintEvent(QPaintEvent *)
{
    const QPixmap tile = image(devicePixelRatioF());
    if (tile.isNull())
        return;
    // Tiles start at the view's corner, not at the repainted area's, so partial repaints line up.
    QPainter painter(this);
    DQDrawing::tilePixmap(&painter, QRectF(rect()), tile);
}
