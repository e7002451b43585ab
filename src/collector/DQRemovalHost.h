#pragma once

#include <QtGlobal>

#include <memory>

class DQFile;

// What a removal run needs from the collector's screen. The removal engine calls every member on
// the main thread; the ones marked "waited for" hold the removal's worker until they return, so
// they must not start anything that waits for the removal in turn.
class DQRemovalHost
{
public:
    virtual ~DQRemovalHost() = default;

    // The loop has started (waited for): the list sinks by `points` with the animation duration set
    // before, and the later moves use `nextMoveDuration` seconds.
    virtual void removalDidStart(double points, double nextMoveDuration) = 0;
    // A progress step (waited for): the list sinks by a twenty-first of its height, rounded up.
    virtual void removalDidStep() = 0;
    // One file is done with (not waited for): it leaves the collector's count and size either way;
    // a failed one also goes to the failed list with its size on disk.
    virtual void removalDidProcessFile(const std::shared_ptr<DQFile> &file, bool failed) = 0;
    // Every marked file was processed without a stop (not waited for): the list slides out below.
    virtual void removalWillFinish() = 0;
    // The run is over (not waited for), stopped or not; the engine has sent the end-of-run events.
    // The window state and the summary follow from here. `complete` counts every run's removals:
    // each group is down to one copy.
    virtual void removalDidEnd(quint64 removedSize, quint64 removedCount, bool complete, bool stopped) = 0;

    // The wait notice for the photo (true) or music (false) library application (waited for).
    virtual void showLibraryNotice(bool photoLibrary) = 0;
    virtual void hideLibraryNotice(bool photoLibrary) = 0;
};
