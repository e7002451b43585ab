#pragma once

#include <QRect>

class DQTitleBarTrackingViewController;

// Told where the desktop's full-screen title bar is, so the main window's own title bar can follow it.
class DQTitleBarTrackingDelegate
{
public:
    virtual ~DQTitleBarTrackingDelegate() = default;

    // `trackedFrame`: the frame, in global coordinates, of the bar that holds the tracking view.
    virtual void titleBarTrackingViewController(DQTitleBarTrackingViewController *controller,
                                                const QRect &trackedFrame) = 0;
};
