/*
 * Places a view at a point, at once or by animating its position, with the caller's pointer as the
 * only record of the slide.
 */
#include "scan-window/DQViewSlide.h"

#include "platform/ui/DQDrawing.h"
#include "scan-window/DQViewAlpha.h"

#include <QWidget>

void DQViewSlide::moveTo(QWidget *view, const QPoint &origin, bool animated, QPointer<QPropertyAnimation> &running)
{
    if (!view)
        return;
    // An unanimated move needs this too, as a slide left running would overwrite the new position.
    if (running)
        running->stop();
    if (!animated || view->pos() == origin) {
        view->move(origin);
        return;
    }
    auto *animation = new QPropertyAnimation(view, "pos", view);
    animation->setEndValue(origin);
    animation->setDuration(DQViewAlpha::kDefaultDurationMs);
    animation->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
