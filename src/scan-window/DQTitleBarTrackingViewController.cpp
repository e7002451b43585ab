/*
 * Makes the tracking view once, on demand, and puts it into a window, whose child it then is; the
 * guarded pointer goes null if the window deletes it.
 */
#include "scan-window/DQTitleBarTrackingViewController.h"

#include "scan-window/DQTitleBarTrackingView.h"

DQTitleBarTrackingViewController::DQTitleBarTrackingViewController(DQTitleBarTrackingDelegate *delegate,
                                                                   QObject *parent)
    : QObject(parent), m_delegate(delegate)
{}

DQTitleBarTrackingViewController::~DQTitleBarTrackingViewController()
{
    // A view never put into a window has nobody else to delete it.
    if (m_view && !m_view->parent())
        delete m_view;
}

DQTitleBarTrackingView *DQTitleBarTrackingViewController::view()
{
    if (!m_view)
        m_view = new DQTitleBarTrackingView(this);
    return m_view;
}

void DQTitleBarTrackingViewController::attachToWindow(QWidget *window)
{
    DQTitleBarTrackingView *trackingView = view();
    // The change of parent is the event from which the view picks up its window. setParent() also
    // hides a widget, hence the show() after it.
    trackingView->setParent(window);
    trackingView->show();
}
