#pragma once

#include <QObject>

#include <functional>
#include <memory>

class DQCollectorTotals;
class DQDuplicatesController;
class DQMainWindow;
class DQResultsSet;
class DQScanWindowController;
class DQSelectingController;

// One shown result set's collector, as the scan window holds it: the overlay of the marked files
// over the results with the removal behind its Remove button. The collector lives in a layer above
// the scan window, which builds it through DQScanWindowServices::makeCollector together with the
// results browser and speaks to it only through this face. Main thread only.
class DQCollectorSet
{
public:
    virtual ~DQCollectorSet() = default;

    // Opens the overlay when it is closed, closes it when it is open; dropped while it moves.
    virtual void showHideCollector(QObject *sender) = 0;
    // Asks whether to put every marked file back, and does so on OK.
    virtual void putBack(QObject *sender) = 0;
    virtual bool collectorExpanded() const = 0;
    // Called whenever collectorExpanded() changes.
    virtual void setCollectorExpandedChanged(std::function<void(bool expanded)> callback) = 0;
    // True while a removal run goes on (from Remove until its end reached the summary).
    virtual bool removalRunning() const = 0;
    // Asks a running removal to stop after the file in hand; `idle` runs on the main thread once the
    // run has let go of the result store (from the event loop, also when none was running). Never
    // waits.
    virtual void stopRemoval(std::function<void()> idle) = 0;
};

// What the collector is built over: the result store and its selecting controller, the results
// browser it lies over (its view is the collector's host), the marked totals it shows and lowers,
// and the main window with its controller, whose states it sets.
struct DQCollectorContext
{
    std::shared_ptr<DQDuplicatesController> store;
    std::shared_ptr<DQSelectingController> selecting;
    DQResultsSet *results = nullptr;
    DQCollectorTotals *totals = nullptr;
    DQMainWindow *window = nullptr;
    DQScanWindowController *controller = nullptr;
};

using DQCollectorSetFactory = std::function<std::unique_ptr<DQCollectorSet>(const DQCollectorContext &context)>;
