/*
 * Keeps the alpha asked for in a dynamic property of the widget and the opacity shown in its
 * graphics effect. Setting and fading both end an earlier fade, record the new alpha and then
 * write the opacity, clamped to 0 to 1. A fade is a child of the widget found by its object name,
 * so all state lives on the widget itself and goes with it.
 */
#include "scan-window/DQViewAlpha.h"

#include "platform/ui/DQDrawing.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace {

const char *const kAlphaProperty = "dqAlphaValue";
const char *const kAnimationName = "dqAlphaAnimation";

QGraphicsOpacityEffect *opacityEffect(QWidget *widget)
{
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
        return effect;
    if (widget->graphicsEffect())
        return nullptr; // someone else's effect: leave it, the alpha is then only recorded
    auto *effect = new QGraphicsOpacityEffect(widget);
    // Qt's opacity effect starts at 0.7, so without this a widget would turn pale as soon as it
    // got one.
    effect->setOpacity(1.0);
    widget->setGraphicsEffect(effect);
    return effect;
}

void show(QWidget *widget, qreal alpha)
{
    if (QGraphicsOpacityEffect *effect = opacityEffect(widget))
        effect->setOpacity(qBound(0.0, alpha, 1.0));
}

QVariantAnimation *fadeOf(const QWidget *widget)
{
    return widget->findChild<QVariantAnimation *>(QLatin1String(kAnimationName), Qt::FindDirectChildrenOnly);
}

void stopAnimation(QWidget *widget)
{
    // The animation is deleted at once, not with deleteLater(): it would stay a child, fadeOf()
    // would find it again and the loop would not end.
    while (QVariantAnimation *animation = fadeOf(widget)) {
        animation->stop();
        delete animation;
    }
}

} // namespace

qreal DQViewAlpha::alphaValue(const QWidget *widget)
{
    const QVariant value = widget->property(kAlphaProperty);
    return value.isValid() ? value.toDouble() : 1.0;
}

qreal DQViewAlpha::displayedAlphaValue(const QWidget *widget)
{
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
        return effect->opacity();
    return qBound(0.0, alphaValue(widget), 1.0);
}

bool DQViewAlpha::isAnimating(const QWidget *widget)
{
    const QVariantAnimation *animation = fadeOf(widget);
    // A finished fade remains a child until its deferred deletion, so finding one is not enough.
    return animation && animation->state() == QAbstractAnimation::Running;
}

void DQViewAlpha::setAlphaValue(QWidget *widget, qreal alpha)
{
    if (!widget)
        return;
    stopAnimation(widget);
    widget->setProperty(kAlphaProperty, alpha);
    show(widget, alpha);
}

void DQViewAlpha::animateAlphaValue(QWidget *widget, qreal alpha, int durationMs)
{
    if (!widget)
        return;
    stopAnimation(widget);
    widget->setProperty(kAlphaProperty, alpha);
    const qreal from = displayedAlphaValue(widget);
    // The target is clamped for the comparison: going from 1 to 3 changes nothing on screen and
    // needs no animation.
    if (durationMs <= 0 || qAbs(from - qBound(0.0, alpha, 1.0)) < 1e-6) {
        show(widget, alpha);
        return;
    }
    auto *animation = new QVariantAnimation(widget);
    animation->setObjectName(QLatin1String(kAnimationName));
    animation->setStartValue(from);
    // The end value stays unclamped and show() cuts it off. From 0 to 3, the widget is fully
    // opaque once the eased progress reaches one third.
    animation->setEndValue(alpha);
    animation->setDuration(durationMs);
    animation->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
    QPointer<QWidget> target(widget);
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget, [target](const QVariant &value) {
        if (target)
            show(target, value.toDouble());
    });
    // This covers a fade that runs to its end; one stopped midway does not emit finished() and is
    // deleted by stopAnimation().
    QObject::connect(animation, &QVariantAnimation::finished, widget, [animation] { animation->deleteLater(); });
    animation->start();
}
