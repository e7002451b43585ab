/*
 * Turns the Remove / Stop command into the start or stop of a removal run and plays the engine's
 * reports on the collector's views. shreddList flips m_shredInProgress and starts or stops the
 * engine, which reports back through the DQRemovalHost methods. Those share m_listMoveMs, the
 * duration of the next list move, and the tallies of failed files, which are cleared when a run
 * starts. removalDidEnd reads the progress flag to tell a completed run from a stopped one before
 * it passes the result to the collector.
 */
#include "collector/DQCollectorRemoval.h"

#include "collector/DQCleanupSummary.h"
#include "collector/DQCollectorAnimator.h"
#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorOverlay.h"
#include "collector/DQCollectorShadowView.h"
#include "collector/DQCollectorTexts.h"
#include "collector/DQCollectorViewController.h"
#include "collector/DQJunkWindow.h"
#include "collector/DQRemovalEngine.h"
#include "collector/DQShredderButton.h"
#include "engine/DQFile.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQMainThread.h"
#include "platform/DQUserDefaults.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQWindowState.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

namespace {

const QString removeHardAnimationsKey = QStringLiteral("RemoveHardAnimations");

} // namespace

DQCollectorRemoval::DQCollectorRemoval(DQCollectorViewController *collector,
                                       std::shared_ptr<DQDuplicatesController> store)
    : QObject(collector), m_collector(collector), m_engine(std::make_unique<DQRemovalEngine>(std::move(store), this))
{}

DQCollectorRemoval::~DQCollectorRemoval()
{
    closeJunkWindow();
    // The engine goes first: its run must not report to a half-destroyed host.
    m_engine.reset();
}

DQCollectorOverlay *DQCollectorRemoval::overlay() const
{
    return m_collector->overlay();
}

void DQCollectorRemoval::setShredInProgress(bool inProgress)
{
    if (m_shredInProgress == inProgress)
        return;
    m_shredInProgress = inProgress;
    Q_EMIT shredInProgressChanged(inProgress);
}

void DQCollectorRemoval::setLibraryApplicationsLaunched(bool iPhoto, bool iTunes)
{
    m_iPhotoWasLaunched = iPhoto;
    m_iTunesWasLaunched = iTunes;
}

DQJunkWindow *DQCollectorRemoval::junkWindow() const
{
    return m_junkWindow;
}

void DQCollectorRemoval::shreddList(QObject *sender)
{
    DQCollectorTexts::track("Deletion Summary", "Remove");
    // With nothing marked there is no run: the collector gets zero totals at once, and neither the
    // flag nor the window state changes here.
    if (m_collector->count() == 0) {
        m_collector->removeFinishedWithSize(0, 0, false, false);
        return;
    }
    auto *button = qobject_cast<QAbstractButton *>(sender);
    // The button is off for kButtonReenableMs, so a quick second click cannot turn the start just
    // made into a stop. stopRemoval passes null, so there may be no button.
    if (button)
        button->setEnabled(false);
    DQShredderButton *shredd = overlay()->shreddButton();
    // The flag still holds the state from before this click, so true means Stop, and the list goes
    // back up to its resting height.
    if (m_shredInProgress) {
        const QRect listFrame = overlay()->frameOfCollectorList();
        m_collector->animator()->moveTo(overlay()->collectorList(),
                                        QPoint(overlay()->collectorList()->x(), listFrame.y()), m_listMoveMs);
        shredd->setText(DQCollectorTexts::buttonText("ButtonTitle_Remove"));
        shredd->setToolTip(DQCollectorTexts::buttonText("ButtonToolTip_Remove"));
        // When runRemoval is set it takes the engine's place, with false for stop and, further
        // down, true for start.
        if (m_collector->services().runRemoval)
            m_collector->services().runRemoval(false);
        else
            m_engine->stop();
    } else {
        if (!m_collector->services().defaults || !m_collector->services().defaults->boolForKey(removeHardAnimationsKey))
            setupJunkChildWindow();
        overlay()->shadowView()->setMouseDownAllowed(false);
        m_collector->setWindowState(DQWindowStateRemoving);
        m_collector->setWindowButtonEnabled(DQMainWindow::Miniaturizable, false);
        shredd->setText(DQCollectorTexts::buttonText("ButtonTitle_Stop"));
        shredd->setToolTip(DQCollectorTexts::buttonText("ButtonToolTip_AbortShredding"));
    }
    // The flag goes up before the engine starts, because removalDidEnd counts a run as finished
    // only while it is set.
    const bool starting = !m_shredInProgress;
    setShredInProgress(starting);
    if (starting) {
        m_cleanStartDate = QDateTime::currentDateTimeUtc();
        if (m_collector->services().runRemoval)
            m_collector->services().runRemoval(true);
        else
            m_engine->start();
    }
    if (button) {
        QPointer<QAbstractButton> guarded(button);
        DQMainThread::runAfter(this, kButtonReenableMs, [guarded] {
            if (guarded)
                guarded->setEnabled(true);
        });
    }
}

void DQCollectorRemoval::stopRemoval(std::function<void()> idle)
{
    if (m_shredInProgress)
        shreddList(nullptr);
    m_engine->whenIdle([self = QPointer<DQCollectorRemoval>(this), idle = std::move(idle)] {
        // From the event loop in every case, never inside the caller.
        DQMainThread::runAsync([self, idle] {
            if (idle)
                idle();
        });
    });
}

void DQCollectorRemoval::moveCollectorListDown(double points)
{
    QWidget *list = overlay()->collectorList();
    // Counts from the end point of a move still under way, so steps that arrive during an
    // animation add up. With the list at 90 and heading for 100, a step of 10 aims at 110.
    const QPoint from = m_collector->animator()->targetOf(list);
    m_collector->animator()->moveTo(list, from + QPoint(0, int(std::lround(points))), m_listMoveMs);
}

void DQCollectorRemoval::setupJunkChildWindow()
{
    if (!m_collector->window() || m_collector->window()->isFullScreen() || m_junkWindow)
        return;
    if (m_collector->services().junkWindowPossible && !m_collector->services().junkWindowPossible())
        return;
    QScreen *screen =
        m_collector->window()->screen() ? m_collector->window()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QPointer<DQMainWindow> window(m_collector->window());
    const bool candies = m_collector->windowController() && m_collector->windowController()->halloweenPeriod();
    m_junkWindow = new DQJunkWindow(
        screen->geometry(), [window] { return window ? window->frameGeometry() : QRect(); }, candies);
    m_junkWindow->show();
    // The main window is raised first and the shreds' window after it, so the shreds end up in
    // front.
    m_collector->window()->raise();
    m_junkWindow->raise();
}

void DQCollectorRemoval::closeJunkWindow()
{
    if (!m_junkWindow)
        return;
    m_junkWindow->closeAndStop();
    // The QPointer clears itself on this delete, which lets setupJunkChildWindow create a new
    // window for the next run.
    delete m_junkWindow;
}

void DQCollectorRemoval::layoutErrorsList()
{
    m_listMoveMs = DQCleanupSummary::kErrorsListDropMs;
    m_collector->animator()->moveTo(overlay()->errorsList(), overlay()->frameOfCollectorList().topLeft(), m_listMoveMs);
}

// --- DQRemovalHost --------------------------------------------------------------------------------

void DQCollectorRemoval::removalDidStart(double points, double nextMoveDuration)
{
    // The engine sends the run's analytics events; the screen only follows it.
    if (!m_cleanStartDate.isValid())
        m_cleanStartDate = QDateTime::currentDateTimeUtc();
    // A new run starts with an empty failed list.
    m_failedFiles.clear();
    m_collector->failedModel()->clear();
    m_errorFilesCount = 0;
    m_failedSize = 0;
    m_iPhotoWasLaunched = false;
    m_iTunesWasLaunched = false;
    // This first move still uses the previous duration; the new one applies from the next move on.
    // A nextMoveDuration of 0.2 seconds becomes 200 ms.
    moveCollectorListDown(points);
    m_listMoveMs = int(std::lround(nextMoveDuration * 1000));
}

void DQCollectorRemoval::removalDidStep()
{
    // Rounded up to whole pixels, so even a low list advances: a height of 400 gives 19.05 and
    // therefore 20.
    moveCollectorListDown(std::ceil(overlay()->collectorList()->height() / 21.0));
}

void DQCollectorRemoval::lowerTotals(quint64 size)
{
    // The size is capped at the largest qint64 before the cast, so the negated value cannot wrap
    // round to a positive delta. The count drops by one file per call.
    if (m_collector->totals())
        m_collector->totals()->addDeltas(-qint64(std::min<quint64>(size, quint64(std::numeric_limits<qint64>::max()))),
                                         -1);
}

void DQCollectorRemoval::removalDidProcessFile(const std::shared_ptr<DQFile> &file, bool failed)
{
    if (!file)
        return;
    // Failed files lower the marked totals as well; the early return below only keeps successful
    // ones out of the failure tallies.
    lowerTotals(file->sizeOnDisk());
    if (!failed)
        return;
    ++m_errorFilesCount;
    m_failedFiles.append(file);
    m_failedSize += file->sizeOnDisk();
}

void DQCollectorRemoval::removalWillFinish()
{
    overlay()->shreddButton()->setEnabled(false);
    m_listMoveMs = kFinalSlideMs;
    QWidget *list = overlay()->collectorList();
    m_collector->animator()->moveTo(list, QPoint(list->x(), overlay()->superPuperView()->height()), m_listMoveMs);
}

void DQCollectorRemoval::removalDidEnd(quint64 removedSize, quint64 removedCount, bool complete, bool stopped)
{
    // Pressing Stop has already cleared the flag, so a run that ends without `stopped` still
    // counts as stopped, both here and in the call to the collector below.
    const bool finished = m_shredInProgress && !stopped;
    m_collector->setWindowState(finished ? DQWindowStateCleanupComplete : DQWindowStateCollectorOpen);
    m_cleanStartDate = QDateTime();
    // reset() in the destructor nulls the pointer before deleting the engine, hence the check. The
    // flags are ORed so that values set earlier through setLibraryApplicationsLaunched survive.
    if (m_engine) {
        m_iPhotoWasLaunched = m_iPhotoWasLaunched || m_engine->iPhotoWasLaunched();
        m_iTunesWasLaunched = m_iTunesWasLaunched || m_engine->iTunesWasLaunched();
    }
    m_collector->removeFinishedWithSize(removedSize, removedCount, complete, stopped || !m_shredInProgress);
    Q_EMIT removalEnded();
}

void DQCollectorRemoval::fadeNotice(QWidget *notice, bool in)
{
    if (in) {
        notice->setGeometry(overlay()->centredFrame(notice));
        // The alpha is zero before show(), so the notice does not flash at full strength ahead of
        // the delayed fade-in.
        DQViewAlpha::setAlphaValue(notice, 0);
        notice->show();
        notice->raise();
        QPointer<QWidget> guarded(notice);
        m_collector->animator()->after(DQCollectorViewController::kLayoutDelayMs, [guarded] {
            if (guarded)
                DQViewAlpha::animateAlphaValue(guarded, 1);
        });
        return;
    }
    QPointer<QWidget> guarded(notice);
    // The notice stays readable for another 1.5 seconds before it fades; the guard covers its
    // deletion in the meantime.
    m_collector->animator()->after(kNoticeHideDelayMs, [guarded] {
        if (guarded)
            DQViewAlpha::animateAlphaValue(guarded, 0);
    });
}

void DQCollectorRemoval::showLibraryNotice(bool photoLibrary)
{
    fadeNotice(photoLibrary ? overlay()->iPhotoRemovePopup() : overlay()->iTunesRemovePopup(), true);
}

void DQCollectorRemoval::hideLibraryNotice(bool photoLibrary)
{
    fadeNotice(photoLibrary ? overlay()->iPhotoRemovePopup() : overlay()->iTunesRemovePopup(), false);
}
