/*
 * Slides widgets by animating their pos property, with m_running holding the animation under way
 * for each view. moveTo() enters an animation there, its finished handler takes it out, and stop()
 * takes it out early; isMoving() and targetOf() only read the table. Each animation is a child of
 * its view, so a destroyed view takes its move with it and the entry's QPointer reads as null.
 */
#include "collector/DQCollectorAnimator.h"

#include <QVariantAnimation>
#include <QWidget>

DQCollectorAnimator::DQCollectorAnimator(QObject *parent) : QObject(parent) {}

void DQCollectorAnimator::moveTo(QWidget *view, const QPoint &origin, int durationMs, std::function<void()> done,
                                 QEasingCurve curve)
{
    if (!view)
        return;
    // Needed for an immediate move too, or the old animation would go on and overwrite the new
    // position.
    stop(view);
    if (durationMs <= 0) {
        view->move(origin);
        if (done)
            done();
        return;
    }
    auto *animation = new QPropertyAnimation(view, "pos", view);
    animation->setDuration(durationMs);
    animation->setStartValue(view->pos());
    animation->setEndValue(origin);
    animation->setEasingCurve(curve);
    m_running.insert(view, animation);
    connect(animation, &QAbstractAnimation::finished, this, [this, view, animation, done = std::move(done)] {
        // The entry goes before done() runs, so the follow-up can start a new move of the same
        // view and have it recorded.
        if (m_running.value(view) == animation)
            m_running.remove(view);
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DQCollectorAnimator::stop(QWidget *view)
{
    if (QPointer<QPropertyAnimation> running = m_running.take(view)) {
        // Stopping deletes it without its finished() signal, so its follow-up never runs.
        running->disconnect(this);
        running->stop();
    }
}

bool DQCollectorAnimator::isMoving(const QWidget *view) const
{
    const QPointer<QPropertyAnimation> running = m_running.value(view);
    return running && running->state() == QAbstractAnimation::Running;
}

QPoint DQCollectorAnimator::targetOf(const QWidget *view) const
{
    const QPointer<QPropertyAnimation> running = m_running.value(view);
    if (running && running->state() == QAbstractAnimation::Running)
        return running->endValue().toPoint();
    return view ? view->pos() : QPoint();
}

void DQCollectorAnimator::after(int ms, std::function<void()> fn)
{
    // A value animation rather than a pause: Qt times a lone pause with a plain timer, off the
    // animation clock.
    auto *wait = new QVariantAnimation(this);
    wait->setStartValue(0);
    wait->setEndValue(1);
    // A wait of 0 would end inside start() and run fn before after() returns; 1 ms puts it off to
    // a later tick.
    wait->setDuration(std::max(ms, 1));
    connect(wait, &QAbstractAnimation::finished, this, [fn = std::move(fn)] {
        if (fn)
            fn();
    });
    wait->start(QAbstractAnimation::DeleteWhenStopped);
}
