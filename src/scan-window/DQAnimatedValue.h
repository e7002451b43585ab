#pragma once

#include <QEasingCurve>
#include <QObject>

class QVariantAnimation;

// One animatable number of a painted layer, with the two faces a layer tree gives its values:
// the value the owner last set (what the code reads back at once) and the value on screen while
// the change plays out. A change starts from whatever is on screen, so a change that arrives in
// the middle of another never jumps. Main thread only.
class DQAnimatedValue : public QObject
{
    Q_OBJECT

public:
    explicit DQAnimatedValue(qreal value = 0, QObject *parent = nullptr);

    // What was last set.
    qreal value() const { return m_value; }
    // What is on screen now.
    qreal presentationValue() const { return m_presentation; }

    // Animates from the presentation value to `value` over duration() (at once when it is 0).
    void setValue(qreal value);
    // Both faces take the value now; a running change is dropped.
    void setValueImmediately(qreal value);

    // Seconds; 0.25 unless set.
    qreal duration() const { return m_duration; }
    void setDuration(qreal seconds);
    void setEasingCurve(const QEasingCurve &curve);
    QEasingCurve easingCurve() const;

    bool isAnimating() const;

Q_SIGNALS:
    void presentationValueChanged(qreal value);

private:
    void present(qreal value);

    QVariantAnimation *m_animation;
    qreal m_value;
    qreal m_presentation;
    qreal m_duration = 0.25;
};
