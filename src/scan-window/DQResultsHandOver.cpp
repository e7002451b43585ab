/*
 * Takes one result set from building to display and back again. build() connects a new browser to
 * a selecting controller, the totals and the collector bar; showResults() slides it in, and the
 * end of that slide makes the window grow. moveBack() reverses the trip, and drop() takes the
 * browser apart. showResults() does nothing until build() has succeeded. Both trips raise
 * m_generation, and their delayed steps compare the number they captured with the current one, so
 * a step from an earlier trip falls through.
 */
#include "scan-window/DQResultsHandOver.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "scan-window/DQCollectorControl.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQResultsSearch.h"
#include "scan-window/DQResultsSlide.h"
#include "scan-window/DQResultsWindowFrame.h"
#include "scan-window/DQScanView.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQSelectionDisplay.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQWindowFrameMemory.h"
#include "scan-window/TLTitlebarView.h"
#include "selection/DQSelectingController.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <limits>

DQResultsHandOver::DQResultsHandOver(DQMainWindow *window, DQScanView *view, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_view(view)
    , m_totals(new DQCollectorTotals(this))
    , m_slide(new DQResultsSlide(view->contentSuperview(), this))
    , m_search(new DQResultsSearch(
          [this](const DQMemberFilter &filter) {
              // The signal goes out before the browser gets the filter, and also when there is no
              // browser.
              Q_EMIT searchApplied();
              if (m_resultsSet)
                  m_resultsSet->setSearchFilter(filter);
          },
          this))
{
    connect(m_slide, &DQResultsSlide::finished, this, [this](bool toResults) { didFinishSlide(toResults); });
    connect(m_totals, &DQCollectorTotals::collectorNotEmptyChanged, this, &DQResultsHandOver::collectorNotEmptyChanged);
    setUpCollectorButton();
    setUpBackButton();
}

DQResultsHandOver::~DQResultsHandOver()
{
    // Has to happen here, because drop() still uses m_slide and m_totals, which live until the
    // QObject base destructor deletes the children.
    drop();
}

void DQResultsHandOver::setUpCollectorButton()
{
    auto *bar = new DQCollectorControl();
    m_collectorButton = bar;
    connect(m_totals, &DQCollectorTotals::sizeChanged, bar, &DQCollectorControl::setSize);
    connect(m_totals, &DQCollectorTotals::countChanged, bar, [bar](quint64 count) {
        // The count is unsigned and the bar takes a signed one; a value above 9223372036854775807
        // would turn negative without the clamp.
        bar->setCount(qint64(std::min<quint64>(count, quint64(std::numeric_limits<qint64>::max()))));
    });
    connect(bar, &DQCollectorControl::deselectClicked, this, &DQResultsHandOver::deselectClicked);
    // The bar lives in the middle of the title bar; the window fades it in with the results and
    // hides it on the way back, so until the first results it waits there unseen.
    if (TLTitlebarView *titleBar = m_window->titleBarView()) {
        bar->setParent(titleBar);
        bar->move((titleBar->width() - bar->width()) / 2,
                  (int(DQMainWindow::kShownTitleBarHeight) - DQCollectorControl::kHeight) / 2);
    }
    DQViewAlpha::setAlphaValue(bar, 0);
    // setParent() leaves a widget hidden, so it has to be shown again. The alpha is already 0 by
    // then, so the bar does not flash up.
    bar->show();
    m_window->setCollectorView(bar);
}

void DQResultsHandOver::setUpBackButton()
{
    // The window places it at the title bar's left on the first arrival of the results and fades it
    // in and out with them.
    auto *back = new QPushButton(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_BackToScan"), QStringLiteral("Buttons")));
    back->setObjectName(QStringLiteral("backToScan"));
    back->setToolTip(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonToolTip_BackToScan"), QStringLiteral("Buttons")));
    // A click on the button leaves the keyboard focus where it was.
    back->setFocusPolicy(Qt::NoFocus);
    back->adjustSize();
    connect(back, &QPushButton::clicked, this, [this, back] { Q_EMIT backClicked(back); });
    if (TLTitlebarView *titleBar = m_window->titleBarView())
        back->setParent(titleBar);
    DQViewAlpha::setAlphaValue(back, 0);
    back->hide();
    m_window->setBackButton(back);
}

DQSelectingControllerDisplay *DQResultsHandOver::selectingDisplay() const
{
    return m_display.get();
}

bool DQResultsHandOver::resultsMovedIn() const
{
    return m_slide->resultsMovedIn();
}

// --- the result set --------------------------------------------------------------------------------

bool DQResultsHandOver::build(const DQResultsSetFactory &factory, const std::shared_ptr<DQDuplicatesController> &store,
                              const QString &folderNames)
{
    if (!store || !factory) {
        DQLog::write(QStringLiteral("No results to show"));
        return false;
    }
    m_totals->reset();
    // The new parts stay in locals until the factory has delivered a view, so a failed build
    // leaves the display, controller and set members as they were. The totals have already been
    // reset by then.
    auto display = std::make_unique<DQSelectionDisplay>(m_totals, m_collectorButton);
    auto selecting = std::make_shared<DQSelectingController>();
    selecting->setDisplay(display.get());
    std::unique_ptr<DQResultsSet> set = factory(store, selecting);
    if (!set || !set->view()) {
        // The factory may have kept a share of the controller, which would otherwise point at the
        // display destroyed on return.
        selecting->setDisplay(nullptr);
        DQLog::write(QStringLiteral("The results browser could not be built"));
        return false;
    }
    m_display = std::move(display);
    m_selecting = std::move(selecting);
    m_resultsSet = std::move(set);
    m_resultsSet->view()->setContentsMargins(0, m_view->topInset(), 0, 0);
    m_resultsSet->setFolderNames(folderNames);
    // Read once here because the callback reports only later changes.
    m_selectedMetaGroupName = m_resultsSet->selectedMetaGroupName();
    QPointer<DQResultsHandOver> self(this);
    m_resultsSet->setSelectedMetaGroupNameChanged([self](const QString &name) {
        if (self)
            self->m_selectedMetaGroupName = name;
    });
    // moveBack() shrinks the window to this size, so build() has to run while the window still has
    // its scan size.
    m_lastScanWindowSize = m_window->size();
    return true;
}

void DQResultsHandOver::drop()
{
    // A second call returns here, as when the destructor follows an explicit drop.
    if (!m_resultsSet && !m_selecting && !m_collector)
        return;
    m_collector.reset();
    // From here on no mark reaches the totals, not even one already on its way to the main thread.
    if (m_selecting)
        m_selecting->setDisplay(nullptr);
    m_display.reset();
    if (m_resultsSet) {
        m_resultsSet->setSelectedMetaGroupNameChanged(nullptr);
        if (QWidget *view = m_resultsSet->view()) {
            // Stopped before the view leaves the container, so that no running slide goes on
            // moving a view that is about to be deleted.
            m_slide->stop();
            view->hide();
            view->setParent(nullptr);
        }
    }
    m_resultsSet.reset();
    m_selecting.reset();
    m_selectedMetaGroupName.clear();
    m_totals->reset();
}

// --- there and back ----------------------------------------------------------------------------------

void DQResultsHandOver::showResults(int slideDelayMs, std::function<void()> shown)
{
    if (!m_resultsSet)
        return;
    if (!m_resultsSet->hasSelectedGroups())
        m_resultsSet->clearTableSelections();
    // A filter typed just before would otherwise come due after the search was cleared and narrow
    // the new list.
    m_search->cancel();
    m_resultsSet->setSearchFilter(DQMemberFilter());
    m_view->searchField()->setStringValue(QString());

    const quint64 generation = ++m_generation;
    DQMainThread::runAfter(this, slideDelayMs, [this, generation] {
        // drop() does not raise the generation, so the set is checked as well.
        if (generation != m_generation || !m_resultsSet)
            return;
        slideViews(true);
        m_window->prepareWindowForResults(true);
    });
    setWindowSizable(true);
    // With a delay of 300 ms this runs before the slide starts, so `shown` cannot count on the
    // results being in place.
    DQMainThread::runAsync([self = QPointer<DQResultsHandOver>(this), generation, shown = std::move(shown)] {
        if (self && generation == self->m_generation && self->m_resultsSet && shown)
            shown();
    });
}

void DQResultsHandOver::slideViews(bool toResults)
{
    QWidget *results = m_resultsSet ? m_resultsSet->view() : nullptr;
    if (!results)
        return;
    // The status lines change faster while the views move.
    m_view->statusView()->setAnimationTime(0.25);
    // The incoming view is passed first and the outgoing one second.
    if (toResults)
        m_slide->slide(results, m_view->scanView(), true);
    else
        m_slide->slide(m_view->scanView(), results, false);
}

void DQResultsHandOver::didFinishSlide(bool toResults)
{
    Q_EMIT slideFinished(toResults);
    if (!toResults)
        return;
    const quint64 generation = m_generation;
    // Growing waits for a later turn of the main queue, after the handlers of the slide's end have
    // returned.
    DQMainThread::runAsync([self = QPointer<DQResultsHandOver>(this), generation] {
        if (self && generation == self->m_generation)
            self->growWindowForResults();
    });
}

QRect DQResultsHandOver::availableScreenArea() const
{
    const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    // Without any screen the area is empty, and setWindowSizable() then leaves out the screen
    // bound.
    return screen ? screen->availableGeometry() : QRect();
}

void DQResultsHandOver::growWindowForResults()
{
    const QRect frame = DQResultsWindowFrame::resultsFrame(
        m_window->geometry(), m_lastScanWindowSize, DQWindowFrameMemory::storedResultsSize(), availableScreenArea());
    const quint64 generation = m_generation;
    m_window->setFrame(frame, true, true, [self = QPointer<DQResultsHandOver>(this), generation] {
        // The minimum applies once the window has grown, so it never jumps ahead of the animation.
        if (self && generation == self->m_generation)
            self->setWindowSizable(true);
    });
}

void DQResultsHandOver::moveBack()
{
    const quint64 generation = ++m_generation;
    // The size is invalid until a first build() has succeeded; the window's frame is then left
    // alone.
    if (m_lastScanWindowSize.isValid()) {
        // The window shrinks about its centre and is fixed at the scan size once it gets there.
        m_window->setStyleMask(m_window->styleMask() & ~DQMainWindow::StyleMask(DQMainWindow::Resizable));
        // The results minimum would stop the shrinking: with 1050 x 476 in force the window could
        // not reach a scan size of 800 x 500. Bounding by the present size keeps the new minimum
        // from enlarging a window that is already smaller.
        m_window->setMinimumSize(m_lastScanWindowSize.boundedTo(m_window->size()));
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_window->setFrame(DQResultsWindowFrame::scanFrame(m_window->geometry(), m_lastScanWindowSize), true, true,
                           [self = QPointer<DQResultsHandOver>(this), generation] {
                               if (self && generation == self->m_generation)
                                   self->setWindowSizable(false);
                           });
    }
    // When the trip back comes before the delayed slide has begun, raising the generation has
    // cancelled that slide and there is nothing to slide back.
    if (m_slide->resultsMovedIn())
        slideViews(false);
    m_window->prepareWindowForResults(false);
}

void DQResultsHandOver::setWindowSizable(bool sizable)
{
    if (sizable) {
        // Never a minimum the window cannot keep: not above its size now, nor above the screen's.
        QSize minimum = m_minResultsWindowSize.toSize().boundedTo(m_window->size());
        if (const QRect area = availableScreenArea(); !area.isEmpty())
            minimum = minimum.boundedTo(area.size());
        // The bounds work on width and height separately: a wanted 1050 x 476 in a window of 800 x
        // 600 gives 800 x 476. That is why growWindowForResults() calls this again once the window
        // is larger.
        m_window->setMinimumSize(minimum);
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_window->setStyleMask(m_window->styleMask() | DQMainWindow::Resizable);
        return;
    }
    m_window->setStyleMask(m_window->styleMask() & ~DQMainWindow::StyleMask(DQMainWindow::Resizable));
    // Fixes whatever size the window has at this moment, so moveBack() calls it only when the
    // shrinking has ended.
    m_window->setFixedSize(m_window->size());
}

void DQResultsHandOver::filterChanged(const QString &text, int searchType)
{
    m_search->textChanged(text, searchType);
}
