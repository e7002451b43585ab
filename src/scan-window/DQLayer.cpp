/*
 * Keeps the state of one drawn layer, animates it and paints it. Opacity, offset and contents fade
 * are animated values with a target and a presentation value, and painting uses the presentation
 * side. Rotation and bounce are functions of m_time, which a clock advances at the layer's speed
 * while the layer has such a function and can be seen. Value changes and clock ticks end in
 * changed(), upon which the owner repaints dirtyRect(); paint() then records the area it used for
 * the next round.
 */
#include "scan-window/DQLayer.h"

#include "platform/ui/DQNamedImages.h"
#include "scan-window/DQAnimatedValue.h"

#include <QAbstractAnimation>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Ticks on the application's animation clock for as long as it runs and reports the wall-clock
// seconds between ticks; the layer turns them into layer time at its speed.
class LayerClock : public QAbstractAnimation
{
public:
    LayerClock(std::function<void(qreal)> tick, QObject *parent) : QAbstractAnimation(parent), m_tick(std::move(tick))
    {}

    // In Qt a duration of -1 means undefined: the animation runs until it is stopped.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override
    {
        // Qt passes the time since the start, not since the last tick, so the step is the
        // difference: 16 and then 33 gives 17 ms, reported as 0.017 s.
        const int elapsed = currentTime - m_last;
        m_last = currentTime;
        if (elapsed > 0)
            m_tick(elapsed / 1000.0);
    }

    void updateState(State newState, State oldState) override
    {
        // After a stop, Qt counts from 0 again. With the old m_last the first steps would be
        // negative and be dropped, and the layer would stand still until the count caught up.
        if (oldState == Stopped && newState == Running)
            m_last = 0;
    }

private:
    std::function<void(qreal)> m_tick;
    int m_last = 0;
};

constexpr qreal kDefaultTransition = 0.25;

} // namespace

DQLayer::DQLayer(const QString &name, QObject *parent)
    : QObject(parent)
    , m_opacity(new DQAnimatedValue(1, this))
    , m_offset(new DQAnimatedValue(0, this))
    , m_contentsFade(new DQAnimatedValue(1, this))
    , m_clock(new LayerClock([this](qreal seconds) { advanceTime(seconds); }, this))
{
    setObjectName(name);
    m_opacity->setDuration(kDefaultTransition);
    m_offset->setDuration(kDefaultTransition);
    m_contentsFade->setDuration(kDefaultTransition);
    // Opacity also drives the clock: when a fade-out reaches 0 there is nothing left to turn or
    // bounce, and the clock can stop.
    connect(m_opacity, &DQAnimatedValue::presentationValueChanged, this, [this] {
        updateClock();
        Q_EMIT changed();
    });
    connect(m_offset, &DQAnimatedValue::presentationValueChanged, this, &DQLayer::changed);
    connect(m_contentsFade, &DQAnimatedValue::presentationValueChanged, this, &DQLayer::changed);
}

DQLayer::~DQLayer() = default;

void DQLayer::setFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    Q_EMIT changed();
}

void DQLayer::setImageName(const QString &imageName)
{
    if (imageName == m_imageName)
        return;
    // Only one outgoing picture is kept. Going from A to B and, in mid-fade, on to C fades from B
    // to C, and A is gone at once.
    m_previousImageName = m_imageName;
    m_imageName = imageName;
    // A layer's first picture is simply there; only a change of picture cross-fades.
    if (m_previousImageName.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    beginContentsTransition();
}

void DQLayer::setContentsGravity(Gravity gravity)
{
    m_gravity = gravity;
    Q_EMIT changed();
}

void DQLayer::setDrawDelegate(DrawDelegate delegate)
{
    m_delegate = std::move(delegate);
    Q_EMIT changed();
}

void DQLayer::setNeedsDisplay()
{
    Q_EMIT changed();
}

void DQLayer::setContentsTransition(qreal seconds, const QEasingCurve &curve)
{
    m_contentsFade->setDuration(seconds);
    m_contentsFade->setEasingCurve(curve);
}

qreal DQLayer::contentsTransitionDuration() const
{
    return m_contentsFade->duration();
}

qreal DQLayer::opacity() const
{
    return m_opacity->value();
}

qreal DQLayer::presentationOpacity() const
{
    return m_opacity->presentationValue();
}

void DQLayer::setOpacity(qreal opacity)
{
    m_opacity->setValue(opacity);
    updateClock();
}

void DQLayer::setOpacityImmediately(qreal opacity)
{
    m_opacity->setValueImmediately(opacity);
    updateClock();
}

void DQLayer::setOpacityDuration(qreal seconds)
{
    m_opacity->setDuration(seconds);
}

qreal DQLayer::opacityDuration() const
{
    return m_opacity->duration();
}

qreal DQLayer::offsetY() const
{
    return m_offset->value();
}

qreal DQLayer::presentationOffsetY() const
{
    qreal offset = m_offset->presentationValue();
    // The bounce is added to the animated offset, so a layer can bounce while it is still sliding
    // to a new place.
    if (m_bounce)
        offset += m_bounce(m_time - m_bounceBegin);
    return offset;
}

void DQLayer::setOffsetY(qreal offset)
{
    m_offset->setValue(offset);
}

void DQLayer::setOffsetDuration(qreal seconds)
{
    m_offset->setDuration(seconds);
}

qreal DQLayer::offsetDuration() const
{
    return m_offset->duration();
}

// The speed scales later ticks only. A layer at time 2 s that is set to 0.25 goes on from 2 s, so
// its angle and bounce continue without a jump; 0 stops the clock.
void DQLayer::setSpeed(qreal speed)
{
    m_speed = speed;
    updateClock();
}

void DQLayer::setRotationAnimation(TimeFunction angleAtTime)
{
    m_rotation = std::move(angleAtTime);
    // The function receives time since this moment: added at layer time 5 s, it is asked for 0
    // first and for 1.5 at layer time 6.5 s.
    m_rotationBegin = m_time;
    updateClock();
    Q_EMIT changed();
}

// The layer returns to angle 0 at the next paint; there is no turn back.
void DQLayer::removeRotationAnimation()
{
    m_rotation = nullptr;
    updateClock();
    Q_EMIT changed();
}

qreal DQLayer::presentationRotation() const
{
    return m_rotation ? m_rotation(m_time - m_rotationBegin) : 0;
}

void DQLayer::setBounceAnimation(TimeFunction offsetAtTime)
{
    m_bounce = std::move(offsetAtTime);
    m_bounceBegin = m_time;
    updateClock();
    Q_EMIT changed();
}

bool DQLayer::isTransitioning() const
{
    return m_opacity->isAnimating() || m_offset->isAnimating() || m_contentsFade->isAnimating();
}

void DQLayer::beginContentsTransition()
{
    // Nothing to fade while the layer cannot be seen; a fade then would only let the old contents
    // shine through when the layer fades in.
    m_contentsFade->setValueImmediately(presentationOpacity() > 0 ? 0 : 1);
    // The fade restarts from 0 even when another one was running; a layer that cannot be seen
    // already stands at 1.
    m_contentsFade->setValue(1);
    Q_EMIT changed();
}

qreal DQLayer::contentsTransitionProgress() const
{
    return m_contentsFade->presentationValue();
}

bool DQLayer::isContentsTransitionRunning() const
{
    return m_contentsFade->isAnimating();
}

// The upright box around the layer as it is now, offset and rotation included. A 100 by 100 frame
// turned by 45 degrees needs a box about 141 wide, so the bare frame would leave the corners
// unpainted. The turn must match the one in paint().
QRectF DQLayer::currentPaintRect() const
{
    const QRectF rect = m_frame.translated(0, presentationOffsetY());
    const qreal angle = presentationRotation();
    if (angle == 0)
        return rect;
    const QPointF centre = rect.center();
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotateRadians(-angle);
    transform.translate(-centre.x(), -centre.y());
    return transform.mapRect(rect);
}

QRectF DQLayer::dirtyRect() const
{
    // Without the previous area, a moving layer would leave its old picture behind.
    return m_lastPaintedRect.united(currentPaintRect());
}

void DQLayer::paint(QPainter *painter) const
{
    // Recorded before the early return, so a layer that has faded out also updates its last area.
    m_lastPaintedRect = currentPaintRect();
    const qreal opacity = std::clamp<qreal>(presentationOpacity(), 0, 1);
    if (opacity <= 0 || m_frame.isEmpty())
        return;
    const QRectF rect = m_frame.translated(0, presentationOffsetY());
    painter->save();
    // Multiplied with the painter's own opacity, so a fade applied by the caller still counts.
    painter->setOpacity(painter->opacity() * opacity);
    if (const qreal angle = presentationRotation(); angle != 0) {
        // The artwork measures angles counter-clockwise with y up; on our y-down canvas that is a
        // negative turn.
        const QPointF centre = rect.center();
        painter->translate(centre);
        painter->rotate(-angle * 180.0 / std::numbers::pi);
        painter->translate(-centre);
    }
    drawContents(painter, rect);
    painter->restore();
}

void DQLayer::drawContents(QPainter *painter, const QRectF &rect) const
{
    // A delegate replaces the image entirely and gets no cross-fade from here.
    if (m_delegate) {
        m_delegate(painter, rect);
        return;
    }
    // With no fade running, progress counts as 1 and only the current image is drawn.
    const qreal progress = isContentsTransitionRunning() ? std::clamp<qreal>(contentsTransitionProgress(), 0, 1) : 1;
    if (progress < 1 && !m_previousImageName.isEmpty()) {
        const qreal opacity = painter->opacity();
        // The two shares add up to the layer's opacity: at 0.8 and a progress of 0.25 the old
        // image is drawn at 0.6 and the new one at 0.2.
        painter->setOpacity(opacity * (1 - progress));
        drawNamedImage(painter, m_previousImageName, rect, m_gravity);
        painter->setOpacity(opacity * progress);
        drawNamedImage(painter, m_imageName, rect, m_gravity);
        painter->setOpacity(opacity);
        return;
    }
    drawNamedImage(painter, m_imageName, rect, m_gravity);
}

qreal DQLayer::pixelRatio(const QPainter *painter)
{
    // QWidget::render() into an image reports the widget as the painter's device; the engine
    // knows the real target, whose ratio is the one that counts.
    if (const QPaintEngine *engine = painter->paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    return painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
}

void DQLayer::drawNamedImage(QPainter *painter, const QString &imageName, const QRectF &rect, Gravity gravity)
{
    if (imageName.isEmpty() || rect.isEmpty())
        return;
    QRectF target = rect;
    if (gravity == Gravity::ResizeAspect) {
        const QSizeF natural = DQNamedImages::naturalSize(imageName);
        if (natural.isEmpty())
            return;
        // A 200 by 100 image in a 50 by 50 frame becomes 50 by 25 and is centred, leaving 12.5
        // free above and below.
        const QSizeF fitted = natural.scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), fitted);
        target.moveCenter(rect.center());
    }
    // The size is asked for in logical pixels, rounded, with the ratio passed separately. The
    // source rectangle below is in the pixmap's own pixels, so the whole pixmap lands in the
    // target whatever its ratio.
    const QPixmap pixmap = DQNamedImages::pixmap(imageName, target.size().toSize(), pixelRatio(painter));
    if (!pixmap.isNull())
        painter->drawPixmap(target, pixmap, QRectF(QPointF(), pixmap.size()));
}

void DQLayer::updateClock()
{
    // Both values count: at the start of a fade-in only the target is above 0, and during a
    // fade-out only the presentation value is. Testing one alone would freeze the motion in one of
    // the two.
    const bool visible = m_opacity->value() > 0 || m_opacity->presentationValue() > 0;
    const bool needed = m_speed != 0 && (m_rotation || m_bounce) && visible;
    if (needed && m_clock->state() != QAbstractAnimation::Running)
        m_clock->start();
    else if (!needed && m_clock->state() == QAbstractAnimation::Running)
        m_clock->stop();
}

void DQLayer::advanceTime(qreal seconds)
{
    // A tick of 0.016 s at speed 0.25 adds 0.004 s. While the clock is stopped m_time stands
    // still, so a layer that is shown again resumes where it left off.
    m_time += seconds * m_speed;
    Q_EMIT changed();
}
