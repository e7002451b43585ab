#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>

#include <functional>

class QWidget;

// The collector's moves: each view slides to a new origin in a given time; a new move of a view
// first stops the one under way, so the last one asked for wins. Driven by Qt's animation clock,
// so tests move time themselves. Main thread only.
class DQCollectorAnimator : public QObject
{
    Q_OBJECT

public:
    // The desktop's implicit animation length, for moves made "through the animator".
    static constexpr int kDefaultMs = 250;

    explicit DQCollectorAnimator(QObject *parent = nullptr);

    // `done` runs when the move ends (not when a later move replaces it). 0 ms moves at once.
    void moveTo(QWidget *view, const QPoint &origin, int durationMs, std::function<void()> done = {},
                QEasingCurve curve = QEasingCurve::InOutQuad);
    void stop(QWidget *view);
    // Runs `fn` after `ms` on the same animation clock as the moves, so a choreography's steps keep
    // their order with its moves whatever the load, and tests drive both together.
    void after(int ms, std::function<void()> fn);
    bool isMoving(const QWidget *view) const;
    // Where a view is going (where it is when it does not move).
    QPoint targetOf(const QWidget *view) const;

private:
    QHash<const QWidget *, QPointer<QPropertyAnimation>> m_running;
};
