/*
 * Keeps a target value and a displayed value, and moves the second towards the first along an
 * easing curve. Both setters record the target and stop any running animation before they go on.
 * Later changes of the displayed value pass through present(), which signals only real changes.
 */
#include "scan-window/DQAnimatedValue.h"

#include "platform/ui/DQDrawing.h"

#include <QVariantAnimation>

#include <cmath>

DQAnimatedValue::DQAnimatedValue(qreal value, QObject *parent)
    : QObject(parent), m_animation(new QVariantAnimation(this)), m_value(value), m_presentation(value)
{
    m_animation->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::Default));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &current) { present(current.toReal()); });
    // The curve may end a hair off the target; the model value is what must stay on screen.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { present(m_value); });
}

void DQAnimatedValue::setValue(qreal value)
{
    m_value = value;
    m_animation->stop();
    // A duration under half a millisecond rounds to 0 and the value is shown at once.
    const int milliseconds = int(std::lround(m_duration * 1000.0));
    if (milliseconds <= 0 || value == m_presentation) {
        present(value);
        return;
    }
    // Starting from what is displayed avoids a jump when the target changes midway: a run from 0
    // to 1 sent back to 0 at 0.4 goes from 0.4 to 0, over the full duration.
    m_animation->setStartValue(m_presentation);
    m_animation->setEndValue(value);
    m_animation->setDuration(milliseconds);
    m_animation->start();
}

void DQAnimatedValue::setValueImmediately(qreal value)
{
    m_value = value;
    m_animation->stop();
    present(value);
}

void DQAnimatedValue::setDuration(qreal seconds)
{
    // Takes effect at the next setValue(); a running animation keeps the duration it started with.
    m_duration = std::max<qreal>(0, seconds);
}

void DQAnimatedValue::setEasingCurve(const QEasingCurve &curve)
{
    m_animation->setEasingCurve(curve);
}

QEasingCurve DQAnimatedValue::easingCurve() const
{
    return m_animation->easingCurve();
}

bool DQAnimatedValue::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void DQAnimatedValue::present(qreal value)
{
    if (value == m_presentation)
        return;
    // Stored before the signal, so a slot that calls setValue() starts from the new value.
    m_presentation = value;
    Q_EMIT presentationValueChanged(value);
}
