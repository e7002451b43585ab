/*
 * Filters the events of a view and of its current parent, and runs one callback for a new parent
 * or a resized one.
 */
#include "shell/kit/DQSuperviewTracker.h"

#include <QEvent>

DQSuperviewTracker::DQSuperviewTracker(QWidget *view, std::function<void()> superviewChanged)
    : QObject(view), m_view(view), m_superviewChanged(std::move(superviewChanged))
{
    view->installEventFilter(this);
    watchParent();
}

bool DQSuperviewTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::ParentChange) {
        // The filter moves to the new parent before the callback runs.
        watchParent();
        m_superviewChanged();
    } else if (watched == m_parent && event->type() == QEvent::Resize) {
        m_superviewChanged();
    }
    return QObject::eventFilter(watched, event);
}

void DQSuperviewTracker::watchParent()
{
    if (m_parent == m_view->parentWidget())
        return;
    // A parent destroyed in the meantime reads as null through the QPointer, so it is not touched.
    if (m_parent)
        m_parent->removeEventFilter(this);
    m_parent = m_view->parentWidget();
    if (m_parent)
        m_parent->installEventFilter(this);
}
