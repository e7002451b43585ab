#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class DQAnimatedValue;
class QAbstractAnimation;
class QEasingCurve;
class QPainter;

// One drawn part of a control that paints itself: an image (or whatever a subclass or a draw
// delegate puts there) in a frame, with an opacity, a vertical offset and a rotation about the
// frame's centre. Opacity, offset and contents changes animate the way a layer tree animates
// them implicitly; rotations and bounces are functions of the layer's own time, which runs at the
// layer's speed (0 stops it where it stands, 0.25 runs it at a quarter of the wall clock), so a
// speed change never makes a moving part jump.
//
// The owning widget calls paint() for every layer, bottom first, and repaints dirtyRect()
// whenever changed() fires. Geometry is in the widget's coordinates (y down); angles are radians
// counter-clockwise as the artwork is measured (y up). Main thread only.
class DQLayer : public QObject
{
    Q_OBJECT

public:
    enum class Gravity {
        Resize,       // the image fills the frame
        ResizeAspect, // the image keeps its shape, centred in the frame
    };
    using TimeFunction = std::function<qreal(qreal seconds)>;
    using DrawDelegate = std::function<void(QPainter *painter, const QRectF &rect)>;

    explicit DQLayer(const QString &name, QObject *parent = nullptr);
    ~DQLayer() override;

    QString name() const { return objectName(); }

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    // The bundled image shown (DQNamedImages); a change cross-fades over the contents duration.
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName);
    Gravity contentsGravity() const { return m_gravity; }
    void setContentsGravity(Gravity gravity);
    // Draws the contents instead of the image; asked at every paint. setNeedsDisplay() tells the
    // widget that what the delegate draws has changed.
    void setDrawDelegate(DrawDelegate delegate);
    void setNeedsDisplay();

    // Contents changes (image, text) cross-fade over this many seconds; 0.25 unless set.
    void setContentsTransition(qreal seconds, const QEasingCurve &curve);
    qreal contentsTransitionDuration() const;

    qreal opacity() const;
    qreal presentationOpacity() const;
    // Values above 1 are kept but painted as 1, so a fade towards 3 is fully opaque a third of
    // the way through.
    void setOpacity(qreal opacity);
    void setOpacityImmediately(qreal opacity);
    void setOpacityDuration(qreal seconds);
    qreal opacityDuration() const;

    // Pixels below the frame's place (negative: above).
    qreal offsetY() const;
    qreal presentationOffsetY() const;
    void setOffsetY(qreal offset);
    void setOffsetDuration(qreal seconds);
    qreal offsetDuration() const;

    qreal speed() const { return m_speed; }
    void setSpeed(qreal speed);
    // Seconds the layer has lived through at its own speed.
    qreal layerTime() const { return m_time; }

    // The angle as a function of the seconds of layer time since the rotation was added.
    void setRotationAnimation(TimeFunction angleAtTime);
    void removeRotationAnimation();
    bool hasRotationAnimation() const { return bool(m_rotation); }
    qreal presentationRotation() const;

    // An offset added to the presentation offset, as a function of layer time since it was added.
    void setBounceAnimation(TimeFunction offsetAtTime);
    bool hasBounceAnimation() const { return bool(m_bounce); }

    // True while an opacity, offset or contents change is playing (rotations and bounces, which
    // never end, are not counted).
    bool isTransitioning() const;

    void paint(QPainter *painter) const;
    // What must be repainted for the last change: where the layer was painted and where it is now.
    QRectF dirtyRect() const;

    // Device pixels per logical pixel of whatever the painter draws into (a 2x screen, or an
    // image with a device pixel ratio of 2), so pixmaps can be made at the size they end up.
    static qreal pixelRatio(const QPainter *painter);
    // Draws the bundled image into rect, crisp at the painter's pixel ratio.
    static void drawNamedImage(QPainter *painter, const QString &imageName, const QRectF &rect, Gravity gravity);

Q_SIGNALS:
    void changed();

protected:
    // Paints the contents into rect; the painter already carries the opacity and rotation.
    virtual void drawContents(QPainter *painter, const QRectF &rect) const;
    // Subclasses call this when their contents change; progress runs from 0 to 1.
    void beginContentsTransition();
    qreal contentsTransitionProgress() const;
    bool isContentsTransitionRunning() const;

private:
    QRectF currentPaintRect() const;
    void updateClock();
    void advanceTime(qreal seconds);

    QRectF m_frame;
    QString m_imageName;
    QString m_previousImageName;
    Gravity m_gravity = Gravity::Resize;
    DrawDelegate m_delegate;
    DQAnimatedValue *m_opacity;
    DQAnimatedValue *m_offset;
    DQAnimatedValue *m_contentsFade;
    qreal m_speed = 1;
    qreal m_time = 0;
    TimeFunction m_rotation;
    qreal m_rotationBegin = 0;
    TimeFunction m_bounce;
    qreal m_bounceBegin = 0;
    QAbstractAnimation *m_clock;
    mutable QRectF m_lastPaintedRect;
};
