#pragma once

#include "results/DQPieChartView.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

// Points on a diagram and the pointer events a person makes there.
namespace dqpiecharttest {

// A point halfway out along the middle of entry k's wedge.
inline QPointF inWedge(const DQPieChartView &view, int k)
{
    const auto wedge = DQPieChartView::wedges(view.metaGroups())[k];
    const qreal mid = wedge->offset + wedge->angle / 2;
    const qreal r = (view.discRadius() + view.wedgeRadius()) / 2;
    return view.chartCenter() + QPointF(r * std::sin(mid), -r * std::cos(mid));
}

inline void sendMouse(DQPieChartView &view, QEvent::Type type, const QPointF &point, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, view.mapToGlobal(point), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// Press at one point, drag to the other and let go there.
inline void click(DQPieChartView &view, const QPointF &press, const QPointF &release)
{
    sendMouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, release, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, release, Qt::NoButton);
}

} // namespace dqpiecharttest
