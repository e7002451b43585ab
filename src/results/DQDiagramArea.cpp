/*
 * Shows or hides a diagram by animating one number, the shown height. Each animation step goes
 * through setShownHeight(), which fixes the widget's height and moves the diagram to match;
 * resizeEvent() does the same for width changes.
 */
#include "results/DQDiagramArea.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

DQDiagramArea::DQDiagramArea(QWidget *parent)
    : QWidget(parent), m_slide(new QPropertyAnimation(this, "shownHeight", this))
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.61, 0), QPointF(0.61, 1), QPointF(1, 1));
    m_slide->setEasingCurve(curve);
    m_slide->setDuration(kSlideMilliseconds);
    setFixedHeight(m_shownHeight);
}

void DQDiagramArea::setDiagram(QWidget *diagram)
{
    m_diagram = diagram;
    if (diagram) {
        diagram->setParent(this);
        diagram->show();
    }
    placeDiagram();
}

void DQDiagramArea::setCollapsed(bool collapsed, bool animated)
{
    m_collapsed = collapsed;
    // Stopped first, or a slide still running would overwrite the height set below.
    m_slide->stop();
    const int target = collapsed ? 0 : kDiagramHeight;
    if (!animated) {
        setShownHeight(target);
        return;
    }
    // Starting from the present height lets a slide be reversed halfway without a jump.
    m_slide->setStartValue(m_shownHeight);
    m_slide->setEndValue(target);
    m_slide->start();
}

bool DQDiagramArea::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void DQDiagramArea::setShownHeight(int height)
{
    m_shownHeight = height;
    setFixedHeight(height);
    placeDiagram();
}

QSize DQDiagramArea::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), m_shownHeight);
}

void DQDiagramArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDiagram();
}

void DQDiagramArea::placeDiagram()
{
    // The diagram keeps its full height and moves up instead of shrinking: at a shown height of
    // 100 its top is at -150.
    if (m_diagram)
        m_diagram->setGeometry(0, m_shownHeight - kDiagramHeight, width(), kDiagramHeight);
}
