#pragma once

#include "scan-window/DQTerminationStatus.h"
#include "scan-window/DQWindowState.h"

class QWidget;

// What the main window needs of the objects around it: the scan window controller that owns it
// and, passed on by that controller, the application delegate's quit status and seasonal answer.
// The window keeps a non-owning pointer; the owner outlives the window or clears the pointer.
class DQMainWindowOwner
{
public:
    virtual ~DQMainWindowOwner() = default;

    // --- scan window controller ---
    virtual DQWindowState windowState() const = 0;
    // Whether any file is marked for removal.
    virtual bool collectorNotEmpty() const = 0;
    // Slides back from the results to the scan view (the window calls it once it has left full screen).
    virtual void moveViewsBackToScan() = 0;
    // Closes the collector before the window is minimised.
    virtual void prepareWindowForMiniaturize() = 0;

    // --- application delegate ---
    virtual DQTerminationStatus terminationStatus() const = 0;
    virtual void setTerminationStatus(DQTerminationStatus status) = 0;
    virtual bool shouldShowCyberMonPromos() = 0;

    // The seasonal title-bar banner, made only when shouldShowCyberMonPromos() answers YES; the
    // window sizes, places and keeps it. Nothing by default.
    virtual QWidget *makeCyberMonView(QWidget *parent)
    {
        (void)parent;
        return nullptr;
    }
};
