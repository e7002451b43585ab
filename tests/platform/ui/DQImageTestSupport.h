#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// Pixel checks of images drawn at a device pixel ratio, shared by the drawing and widget tests.
namespace dqimagetest {

// The colour at logical pixel (x, y): the centre of the block of device pixels it covers.
inline QColor sample(const QImage &image, qreal x, qreal y)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(x * ratio + ratio / 2), int(y * ratio + ratio / 2));
}

// A transparent image of `logical` size at `ratio`.
inline QImage transparentImage(const QSize &logical, qreal ratio)
{
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace dqimagetest
