/*
 * Moves two views of a container past each other with one position animation each, run as a group,
 * and keeps the view at rest as large as the container. slide() places the incoming view just
 * outside the container, starts the group and remembers both. The event filter sizes the
 * remembered view while no group is running. A group deletes itself after it stops, and the
 * guarded pointer then turns null, so slide() and stop() test it first.
 */
#include "scan-window/DQResultsSlide.h"

#include "platform/ui/DQDrawing.h"

#include <QEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

DQResultsSlide::DQResultsSlide(QWidget *container, QObject *parent) : QObject(parent), m_container(container)
{
    m_container->installEventFilter(this);
}

bool DQResultsSlide::isSliding() const
{
    // The state is tested too, because a stopped group is deleted later by the event loop and the
    // pointer stays set until then.
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void DQResultsSlide::stop()
{
    if (m_animation)
        m_animation->stop();
}

void DQResultsSlide::slide(QWidget *incoming, QWidget *outgoing, bool toResults)
{
    if (!incoming)
        return;
    if (m_animation)
        m_animation->stop();
    const int width = m_container->width();
    // In a container 600 wide the results start at x = 600 and the scan view leaves to -600; going
    // back swaps the signs.
    const int offset = toResults ? width : -width;

    if (incoming->parentWidget() != m_container)
        incoming->setParent(m_container);
    incoming->setGeometry(offset, 0, width, m_container->height());
    incoming->show();
    incoming->raise();

    auto *group = new QParallelAnimationGroup(this);
    const auto addMove = [group](QWidget *view, const QPoint &to) {
        auto *move = new QPropertyAnimation(view, "pos", group);
        move->setDuration(kSlideMs);
        move->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
        move->setEndValue(to);
        group->addAnimation(move);
    };
    if (outgoing && outgoing != incoming)
        addMove(outgoing, QPoint(-offset, 0));
    addMove(incoming, QPoint(0, 0));
    // Guarded, since the outgoing view may be deleted before the slide ends. It is null when both
    // arguments are the same view, which would otherwise be hidden right after moving in.
    QPointer<QWidget> leaving(outgoing != incoming ? outgoing : nullptr);
    connect(group, &QAbstractAnimation::finished, this, [this, leaving, toResults] {
        if (leaving)
            leaving->hide();
        Q_EMIT finished(toResults, leaving);
    });
    m_incoming = incoming;
    m_animation = group;
    m_resultsMovedIn = toResults;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool DQResultsSlide::eventFilter(QObject *watched, QEvent *event)
{
    // During a slide the animation owns the view's position, so a resize is not applied then.
    if (watched == m_container && event->type() == QEvent::Resize && m_incoming && !isSliding() &&
        m_incoming->parentWidget() == m_container)
        m_incoming->setGeometry(m_container->rect());
    return QObject::eventFilter(watched, event);
}
