#pragma once

#include "scan-window/DQLayer.h"

#include <QImage>
#include <QPainterPath>

class DQAnimatedValue;

// The progress wedge: the fill image cut to the pie slice that runs clockwise from the start
// angle to the end angle about the centre of the frame, radius the smaller half side. Angles are
// radians counter-clockwise from three o'clock as measured with y up, so pi/2 is twelve o'clock.
// A change of either angle eases out over 0.5 s from the angle on screen, except when both
// angles were 0 (a wedge that has never been shown), which changes at once.
class DQSliceLayer : public DQLayer
{
    Q_OBJECT

public:
    explicit DQSliceLayer(const QString &name, QObject *parent = nullptr);

    qreal startAngle() const;
    void setStartAngle(qreal angle);
    qreal endAngle() const;
    void setEndAngle(qreal angle);
    qreal presentationStartAngle() const;
    qreal presentationEndAngle() const;

    // The bundled image the wedge is cut from, drawn over the whole frame.
    QString fillImage() const { return m_fillImage; }
    void setFillImage(const QString &imageName);

    // The wedge's outline inside bounds. The arc turns clockwise from start to end; an end ahead
    // of the start goes the long way round, and a turn of a whole circle or more is a full disc.
    static QPainterPath wedgePath(const QRectF &bounds, qreal startAngle, qreal endAngle);

protected:
    void drawContents(QPainter *painter, const QRectF &rect) const override;

private:
    void setAngle(DQAnimatedValue *angle, qreal value);

    // The fill as a texture, kept between frames: the wedge is repainted on every frame while
    // the rim turns behind it.
    QImage fillTexture(const QSize &size, qreal ratio) const;

    DQAnimatedValue *m_startAngle;
    DQAnimatedValue *m_endAngle;
    QString m_fillImage;
    mutable QImage m_texture;
    mutable QString m_textureKey;
};
