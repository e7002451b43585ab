#pragma once

#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>

class QWidget;

// Moves a view to a new origin, sliding it there the way the title-bar controls slide (0.25 s,
// ease in and out) or at once. `running` keeps the slide of that view, so a new move first stops
// the one under way. Main thread only.
class DQViewSlide
{
public:
    DQViewSlide() = delete;

    static void moveTo(QWidget *view, const QPoint &origin, bool animated, QPointer<QPropertyAnimation> &running);
};
