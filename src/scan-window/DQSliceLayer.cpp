/*
 * Draws a pie wedge textured with a named image. Two animated values hold the start and end
 * angles; each step of either one emits the layer's changed signal, so the wedge is drawn again
 * with the angles of the moment. Painting builds the outline from the presentation angles, then
 * fetches the fill from a one-entry cache and paints the outline with it as a brush.
 */
#include "scan-window/DQSliceLayer.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "scan-window/DQAnimatedValue.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qreal kAngleDuration = 0.5;
constexpr qreal kFullTurn = 2 * std::numbers::pi;

} // namespace

DQSliceLayer::DQSliceLayer(const QString &name, QObject *parent)
    : DQLayer(name, parent), m_startAngle(new DQAnimatedValue(0, this)), m_endAngle(new DQAnimatedValue(0, this))
{
    for (DQAnimatedValue *angle : {m_startAngle, m_endAngle}) {
        angle->setDuration(kAngleDuration);
        angle->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseOut));
        connect(angle, &DQAnimatedValue::presentationValueChanged, this, &DQLayer::changed);
    }
}

qreal DQSliceLayer::startAngle() const
{
    return m_startAngle->value();
}

qreal DQSliceLayer::endAngle() const
{
    return m_endAngle->value();
}

qreal DQSliceLayer::presentationStartAngle() const
{
    return m_startAngle->presentationValue();
}

qreal DQSliceLayer::presentationEndAngle() const
{
    return m_endAngle->presentationValue();
}

void DQSliceLayer::setStartAngle(qreal angle)
{
    setAngle(m_startAngle, angle);
}

void DQSliceLayer::setEndAngle(qreal angle)
{
    setAngle(m_endAngle, angle);
}

void DQSliceLayer::setAngle(DQAnimatedValue *angle, qreal value)
{
    // The test reads the set values, not those on screen, and is made afresh on each call: once
    // one angle is non-zero, setting the other goes through setValue.
    if (m_startAngle->value() == 0 && m_endAngle->value() == 0)
        angle->setValueImmediately(value);
    else
        angle->setValue(value);
}

void DQSliceLayer::setFillImage(const QString &imageName)
{
    // The cached texture needs no clearing here, because the image name is part of its key.
    m_fillImage = imageName;
    setNeedsDisplay();
}

QPainterPath DQSliceLayer::wedgePath(const QRectF &bounds, qreal startAngle, qreal endAngle)
{
    QPainterPath path;
    qreal turn = startAngle - endAngle; // clockwise, in radians
    // A negative turn is brought into the range above 0 up to a full circle. From pi/2 to pi the
    // turn is -pi/2, which becomes 3pi/2, the long way round. Equal angles give 0 and an empty
    // path.
    if (turn < 0)
        turn = std::fmod(turn, kFullTurn) + kFullTurn;
    turn = std::min(turn, kFullTurn);
    if (turn <= 0 || bounds.isEmpty())
        return path;
    const QPointF centre = bounds.center();
    // The circle is the largest that fits: bounds of 100 x 60 give radius 30 about the centre.
    const qreal radius = std::min(bounds.width(), bounds.height()) / 2;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    path.moveTo(centre);
    // arcTo measures counter-clockwise as seen on screen, like the artwork; clockwise is negative.
    path.arcTo(circle, startAngle * 180.0 / std::numbers::pi, -turn * 180.0 / std::numbers::pi);
    path.closeSubpath();
    return path;
}

QImage DQSliceLayer::fillTexture(const QSize &size, qreal ratio) const
{
    const QString key = QStringLiteral("%1|%2x%3|%4").arg(m_fillImage).arg(size.width()).arg(size.height()).arg(ratio);
    if (key != m_textureKey) {
        // A null result is kept under its key too, so a failed image is asked for again only when
        // name, size or ratio changes.
        m_texture = DQNamedImages::pixmap(m_fillImage, size, ratio).toImage();
        m_texture.setDevicePixelRatio(1);
        m_textureKey = key;
    }
    return m_texture;
}

void DQSliceLayer::drawContents(QPainter *painter, const QRectF &rect) const
{
    const QPainterPath wedge = wedgePath(rect, presentationStartAngle(), presentationEndAngle());
    if (wedge.isEmpty() || m_fillImage.isEmpty())
        return;
    const qreal ratio = pixelRatio(painter);
    const QImage fill = fillTexture(rect.size().toSize(), ratio);
    if (fill.isNull())
        return;
    // Filling the outline with the image as a texture keeps the wedge's edges antialiased, which
    // a clip path would not. The texture is in device pixels, so it is scaled back to our units.
    QBrush brush(fill);
    // The scale must come first: at ratio 2 a texture pixel p lands at p/2 plus the corner of
    // rect. The other order would halve the corner's offset as well.
    brush.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio) * QTransform::fromTranslate(rect.x(), rect.y()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPath(wedge);
}
