#pragma once

class QWidget;

// What the main window needs of the objects around it: the scan window controller that owns it
// and, passed on by that controller, the application delegate's quit status and seasonal answer.
// The window keeps a non-owning pointer; the owner outlives the window or clears the pointer.
class DQMainWindowOwner
{
public:
    virtual ~DQMainWindowOwner() = default;

    // --- scan window controller ---
    // The window state: 0 drop zone, 1 scan started, 2 scanning with duplicates found, 3 duplicates
    // found, 4 nothing found or root refused, 5 scan error, 7 results shown, 8 collector open,
    // 9 removal in progress, 10 clean-up complete.
    virtual int windowState() const = 0;
    // Whether any file is marked for removal.
    virtual bool collectorNotEmpty() const = 0;
    // Slides back from the results to the scan view (the window calls it once it has left full screen).
    virtual void moveViewsBackToScan() = 0;
    // Closes the collector before the window is minimised.
    virtual void prepareWindowForMiniaturize() = 0;

    // --- application delegate ---
    // The quit status: 0 none, 1 continue scanning chosen, 2 quit chosen.
    virtual int terminationStatus() const = 0;
    virtual void setTerminationStatus(int status) = 0;
    virtual bool shouldShowCyberMonPromos() = 0;

    // The seasonal title-bar banner, made only when shouldShowCyberMonPromos() answers YES; the
    // window sizes, places and keeps it. Nothing by default.
    virtual QWidget *makeCyberMonView(QWidget *parent)
    {
        (void)parent;
        return nullptr;
    }
};
