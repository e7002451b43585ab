#pragma once

#include "scan-window/DQCollectorSet.h"
#include "scan-window/DQResultsSet.h"

#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class DQCollectorControl;
class DQCollectorTotals;
class DQDuplicatesController;
class DQMainWindow;
class DQResultsSearch;
class DQResultsSlide;
class DQScanView;
class DQSelectingController;
class DQSelectingControllerDisplay;
class DQSelectionDisplay;
class QRect;

// The results side of the main window, for the scan window controller: one result set's browser
// with its selecting controller, the marked totals and the title bar's collector bar they show on,
// the slide between the scan view and the results, the window's size on the way there and back,
// and the search field's filter. The controller decides when (the window states, the scan's
// worker, the events); this class does the moves. Main thread only.
//
// The set owns its view: the content container holds it while it shows and lets go of it before
// the set goes, so nothing is deleted twice.
class DQResultsHandOver : public QObject
{
    Q_OBJECT

public:
    // The pause between building a browser and sliding it in.
    static constexpr int kSlideDelayAfterBuildingMs = 300;

    DQResultsHandOver(DQMainWindow *window, DQScanView *view, QObject *parent = nullptr);
    ~DQResultsHandOver() override;

    DQCollectorTotals *totals() const { return m_totals; }
    DQCollectorControl *collectorButton() const { return m_collectorButton; }
    DQResultsSet *resultsSet() const { return m_resultsSet.get(); }
    // The collector over the built browser; none until attachCollector().
    DQCollectorSet *collector() const { return m_collector.get(); }
    void attachCollector(std::unique_ptr<DQCollectorSet> collector) { m_collector = std::move(collector); }
    std::shared_ptr<DQSelectingController> selectingController() const { return m_selecting; }
    DQSelectingControllerDisplay *selectingDisplay() const;
    QString selectedMetaGroupName() const { return m_selectedMetaGroupName; }
    QSize lastScanWindowSize() const { return m_lastScanWindowSize; }
    bool resultsMovedIn() const;
    QSizeF minResultsWindowSize() const { return m_minResultsWindowSize; }
    void setMinResultsWindowSize(const QSizeF &size) { m_minResultsWindowSize = size; }

    // Builds the browser of the store through `factory`, with a selecting controller that reports
    // to the totals and the bar; the window's size now is the one to come back to. False (and
    // nothing built) when the store or the browser is missing.
    bool build(const DQResultsSetFactory &factory, const std::shared_ptr<DQDuplicatesController> &store,
               const QString &folderNames);
    // Drops the browser and its selecting controller; the totals go back to nothing marked, and
    // marks still on their way change nothing.
    void drop();

    // Brings the built browser in: a cleared search, the tables' selections cleared when no group
    // is selected, the window resizable at once, the slide after `slideDelayMs` (0: the next pass
    // of the event loop) and the window grown once the slide has ended. `shown` runs from the main
    // queue, unless moveBack() came first.
    void showResults(int slideDelayMs, std::function<void()> shown);
    // Slides the scan view back and shrinks the window about its centre to the scan size, where it
    // stays fixed.
    void moveBack();
    // The zoom button and the bounds of the window's size (see DQScanWindowController).
    void setWindowSizable(bool sizable);

    // The search field's text and search type changed.
    void filterChanged(const QString &text, int searchType);

Q_SIGNALS:
    // A slide has ended, the outgoing view hidden.
    void slideFinished(bool toResults);
    // Whether any file is marked, when that changes.
    void collectorNotEmptyChanged(bool notEmpty);
    // The bar's deselect button.
    void deselectClicked();
    // The title bar's back button.
    void backClicked(QObject *sender);
    // A search filter came due (after the typing pause, or at once for a cleared field).
    void searchApplied();

private:
    void setUpCollectorButton();
    void setUpBackButton();
    void slideViews(bool toResults);
    void didFinishSlide(bool toResults);
    void growWindowForResults();
    QRect availableScreenArea() const;

    DQMainWindow *m_window;
    DQScanView *m_view;
    DQCollectorTotals *m_totals;
    DQCollectorControl *m_collectorButton = nullptr; // in the title bar, owned by the window
    DQResultsSlide *m_slide;
    DQResultsSearch *m_search;

    std::unique_ptr<DQResultsSet> m_resultsSet;
    // Goes before the browser it lies over.
    std::unique_ptr<DQCollectorSet> m_collector;
    std::shared_ptr<DQSelectingController> m_selecting;
    std::unique_ptr<DQSelectionDisplay> m_display;
    // Counts hand-overs and trips back, so a delayed step of an earlier one does nothing.
    quint64 m_generation = 0;
    QSize m_lastScanWindowSize;
    QSizeF m_minResultsWindowSize{1050, 476};
    QString m_selectedMetaGroupName;
};
