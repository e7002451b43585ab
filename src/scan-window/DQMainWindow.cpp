/*
 * Supplies for a frameless window what a desktop frame would otherwise do: title bar, buttons,
 * sheets, closing, full screen, moving and sizing. Qt's events come in through the overrides near
 * the end, which keep the common bookkeeping and call hooks that a subclass can replace; controls,
 * seasonal extras, edge resizing and stored positions are delegated to helpers. Two conversations
 * span several calls. A close during a scan opens a sheet whose answer sets the owner's
 * termination status and may close again, and a full-screen change runs a will-step, the state
 * change, then a deferred did-step. Flags carry the progress of both between calls.
 */
#include "scan-window/DQMainWindow.h"

#include "platform/DQFrameworkVersion.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/ui/DQDrawing.h"
#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQFullSizeWindow.h"
#include "scan-window/DQMainWindowOwner.h"
#include "scan-window/DQQuitQuestion.h"
#include "scan-window/DQTallTitleBarWindow.h"
#include "scan-window/DQWindowButton.h"
#include "scan-window/DQWindowFrameMemory.h"
#include "scan-window/DQWindowLiveResize.h"
#include "scan-window/TLTitlebarView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

const QString kAutoCollectStateChanged = QStringLiteral("com.orvane.Dupliqa.autoCollectStateChanged");

constexpr int kNewerWindowVersion = 1265;
constexpr int kStandardButtonsX = 14;
constexpr int kFrameAnimationMs = 200;
// The quit question's return codes: the alternate button (Quit) and the default one (Continue).
constexpr int kAlternateReturn = 0;
constexpr int kDefaultReturn = 1;

// Desktops on which a window's mask shapes what is seen of it. Elsewhere (Wayland takes a mask for
// the input region only) the corners outside a rounded outline would still show, so none is drawn.
bool platformShapesWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("offscreen");
}

} // namespace

// The two helpers in the initialiser list belong to the window through Qt's parent-child
// ownership, so the destructor has nothing to delete.
DQMainWindow::DQMainWindow(const QSize &size, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_controls(new DQTitleBarControls(this))
    , m_seasonal(new DQSeasonalDecorations(this))
{
    resize(size);
    m_standardButtons = new BRTrafficLightsView(this);
    m_liveResize = new DQWindowLiveResize(this);
    // Comes last because it reaches into the buttons and the grips, which must exist by now. A
    // virtual call from a constructor runs this class's version, so a subclass override does not
    // see this first call.
    setStyleMask(m_styleMask);
}

DQMainWindow::~DQMainWindow() = default;

DQMainWindow *DQMainWindow::create(const QSize &size, QWidget *parent)
{
    // The fraction is dropped before comparing: 1265.9 becomes 1265, which is not above 1265, and
    // gets the older layout; 1266 gets the newer one.
    if (std::floor(DQFrameworkVersion::appKitVersionNumber()) > kNewerWindowVersion)
        return new DQFullSizeWindow(size, parent);
    return new DQTallTitleBarWindow(size, parent);
}

// --- set-up --------------------------------------------------------------------------------------

void DQMainWindow::positionWindowAtStart()
{
    // With no start position to offer, the window is left where it is.
    if (const std::optional<QPoint> topLeft = DQWindowFrameMemory::startPosition(size(), int(kShownTitleBarHeight)))
        move(*topLeft);
}

void DQMainWindow::observeApplicationAndNotifications()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { displayWindowAndTitlebar(); });
    // The inner lambda may run after the notification has been delivered, when the window could
    // already be gone. The QPointer turns null in that case, and the update is skipped.
    QPointer<DQMainWindow> self(this);
    DQNotificationCenter::defaultCenter().addObserver(kAutoCollectStateChanged, nullptr, this,
                                                      [self](const DQNotification &) {
                                                          DQMainThread::runNowOrAsync([self] {
                                                              if (self)
                                                                  self->updateAutocollectState();
                                                          });
                                                      });
}

void DQMainWindow::createTitlebarView()
{
    setTitleBarView(new TLTitlebarView());
}

void DQMainWindow::finishInitialSetup()
{
    // Taken as the reference size: windowDidEndLiveResize() hands it over with the new size, so
    // this must run after the window has its starting size.
    m_initialSize = size();
    m_toggleFullScreen = false;
    m_sharingIsActive = false;
    raiseWindowChrome();
    m_liveResize->layoutGrips();
    updateGripsVisibility();
    updateWindowShape();
}

// --- title bar -----------------------------------------------------------------------------------

void DQMainWindow::setTitleBarHeight(double height)
{
    // Requests below the subclass's minimum are raised to it, so the comparison below is made with
    // the height that will really be used. Repeating the same height skips the layout but still
    // reaches the seasonal check and the title artwork.
    const double newHeight = std::max(height, minimumTitlebarHeight());
    if (newHeight != m_titleBarHeight) {
        m_titleBarHeight = newHeight;
        recalculateFrameForTitleBarView();
        layoutTrafficLightsAndContent();
        displayWindowAndTitlebar();
    }
    // A reference, not a copy: setting it to true writes the subclass's own flag, so later calls,
    // and other windows sharing that flag, skip the set-up.
    bool &seasonalDone = seasonalSetupDone();
    if (!seasonalDone) {
        seasonalDone = true;
        m_seasonal->setUp();
    }
    m_controls->placeWindowTitleImage();
}

void DQMainWindow::setTitleBarView(TLTitlebarView *view)
{
    // Null is ignored, so a title bar can be replaced but not removed here. Passing the current
    // one must return early too, or it would be deleted below and then used.
    if (!view || view == m_titleBarView)
        return;
    delete m_titleBarView;
    m_titleBarView = view;
    recalculateFrameForTitleBarView();
    insertTitleBarView(view);
    view->show();
    // Inserting the new bar can put it above its siblings, so the buttons and grips are lifted
    // again; otherwise the bar could cover them and take their clicks.
    raiseWindowChrome();
    layoutTrafficLightsAndContent();
    updateWindowShape();
    displayWindowAndTitlebar();
}

void DQMainWindow::recalculateFrameForTitleBarView()
{
    // Puts the bar at y 0. windowDidResize() differs in keeping the bar's present y, so a bar that
    // a subclass has moved down stays there while the window is resized.
    if (m_titleBarView)
        m_titleBarView->setGeometry(0, 0, width(), qRound(m_titleBarHeight));
}

void DQMainWindow::displayWindowAndTitlebar()
{
    if (m_titleBarView)
        m_titleBarView->update();
}

void DQMainWindow::setupTrafficLightsTrackingArea()
{
    m_standardButtons->updateTrackingAreas();
}

void DQMainWindow::placeStandardButtons()
{
    // The buttons are centred on the bar the way the design measures it, from the bar's bottom:
    // y = floor(bar height / 2 - button height / 2).
    const int barHeight = qRound(m_titleBarHeight);
    // Rounding down here puts an odd spare point above the button: with a 55-point bar and a
    // button leaving 11 points free, the bottom gap is floor(5.5) = 5 and the top gap 6.
    const int buttonBottom = int(std::floor(barHeight / 2.0 - DQWindowButton::kHeight / 2.0));
    const int buttonTop = barHeight - buttonBottom - DQWindowButton::kHeight;
    const int barTop = m_titleBarView ? m_titleBarView->y() : 0;
    // The group's buttons reach 2 points above the group itself.
    const int groupTop = barTop + buttonTop + (DQWindowButton::kHeight - BRTrafficLightsView::kHeight);
    m_standardButtons->move(kStandardButtonsX, groupTop);
}

void DQMainWindow::raiseWindowChrome()
{
    // The order matters: the grips are raised after the buttons and so end up on top of them.
    m_standardButtons->raise();
    m_liveResize->raiseGrips();
}

void DQMainWindow::setTitle(const QString &title)
{
    m_windowMenuTitle = title;
    // Nothing draws it in our own title bar; the desktop shows it in its window lists.
    setWindowTitle(title);
}

// --- showing -------------------------------------------------------------------------------------

void DQMainWindow::makeKeyAndOrderFront()
{
    // Set before show(), so the window first appears with its bar and content already laid out.
    setTitleBarHeight(kShownTitleBarHeight);
    show();
    raise();
    activateWindow();
}

void DQMainWindow::orderFront()
{
    show();
    raise();
}

void DQMainWindow::orderOut()
{
    hide();
}

void DQMainWindow::miniaturize()
{
    // The owner is told while the window is still on screen, before the minimise is requested.
    if (m_owner)
        m_owner->prepareWindowForMiniaturize();
    showMinimized();
}

// Each step of an animated change is an ordinary geometry change, so the move and resize handlers
// run throughout, not just at the end.
void DQMainWindow::setFrame(const QRect &frame, bool display, bool animate, std::function<void()> reached)
{
    Q_UNUSED(display);
    // Leaves before anything is touched: a running animation goes on, and `reached` is dropped
    // without being called.
    if (m_sharingIsActive)
        return;
    m_liveResize->frameSetByProgram();
    // Stopping an animation midway does not emit finished(), so the callback of the interrupted
    // change stays silent. It also keeps two animations from driving the geometry at once.
    if (m_frameAnimation)
        m_frameAnimation->stop();
    // A hidden window takes the frame directly even when animation was asked for, and `reached`
    // then runs before this method returns.
    if (!animate || !isVisible()) {
        setGeometry(frame);
        if (reached)
            reached();
        return;
    }
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setEndValue(frame);
    animation->setDuration(kFrameAnimationMs);
    animation->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
    if (reached)
        connect(animation, &QAbstractAnimation::finished, this, std::move(reached));
    m_frameAnimation = animation;
    // The animation deletes itself when it stops. m_frameAnimation is a QPointer and turns null
    // with it, so the next setFrame() cannot stop a dead object.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DQMainWindow::setStyleMask(StyleMask mask)
{
    // Stored first because updateGripsVisibility() reads it below. While a sheet is up, the new
    // close-button setting goes into the saved value, and windowDidEndSheet() applies it; enabling
    // the button at once would undo what windowWillBeginSheet() did.
    m_styleMask = mask;
    // Like the desktop's own buttons, ours follow the style; the close button stays off while a
    // sheet is up.
    if (!m_attachedSheet)
        m_standardButtons->closeButton()->setEnabled(mask.testFlag(Closable));
    else
        m_closeButtonEnabledBeforeSheet = mask.testFlag(Closable);
    m_standardButtons->minimizeButton()->setEnabled(mask.testFlag(Miniaturizable) && !isFullScreen());
    m_standardButtons->zoomButton()->setEnabled(mask.testFlag(Resizable));
    updateGripsVisibility();
}

// --- results and collector -----------------------------------------------------------------------

void DQMainWindow::prepareWindowForResults(bool results)
{
    // Without an owner the collector counts as empty.
    m_controls->prepareForResults(results, searchViewPlacement(), m_owner && m_owner->collectorNotEmpty());
    m_seasonal->prepareForResults(results);
    // Going back to the scan view withdraws permission to enter full screen, but
    // toggleFullScreen() can still leave it, since it tests for leaving first.
    m_canEnterFullScreen = results;
    layoutTrafficLightsAndContent();
}

void DQMainWindow::toggleFullScreenPerformed()
{
    // Only records the request and changes no window state. windowDidExitFullScreen() reads the
    // flag to tell this exit from one where the results should stay, and clears it once the views
    // are moved.
    m_toggleFullScreen = true;
}

// --- closing -------------------------------------------------------------------------------------

bool DQMainWindow::windowShouldClose()
{
    // With no owner there is no scan to ask about, so the window may close.
    if (!m_owner)
        return true;
    // The termination status keeps the question from repeating. The first close during a scan
    // finds None, opens the sheet and answers false; choosing Quit changes the status, so the
    // close() made by sheetDidEnd() gets true although the scan state may be unchanged.
    if (isScanningWindowState(m_owner->windowState()) && m_owner->terminationStatus() == DQTerminationStatusNone) {
        beginQuitDuringScanSheet();
        return false;
    }
    return true;
}

void DQMainWindow::beginQuitDuringScanSheet()
{
    beginQuitQuestion(QStringLiteral("QuitDuringScanSheet"),
                      [this](bool quit) { sheetDidEnd(quit ? kAlternateReturn : kDefaultReturn); });
}

bool DQMainWindow::beginQuitQuestion(const QString &objectName, std::function<void(bool quit)> done)
{
    QMessageBox *box = DQQuitQuestion::create(this, objectName);
    const bool begun = beginSheet(box, [box, done = std::move(done)](int) {
        // The choice is read before the box is given up. deleteLater() is needed because this runs
        // inside the box's own finished() signal, where deleting it directly would destroy the
        // sender in mid-emission.
        const bool quitChosen = DQQuitQuestion::quitChosen(box);
        box->deleteLater();
        done(quitChosen);
    });
    // A refused sheet never finishes, so its completion would not free the box; it is deleted here
    // instead.
    if (!begun)
        delete box;
    return begun;
}

void DQMainWindow::sheetDidEnd(int returnCode)
{
    if (!m_owner)
        return;
    if (returnCode == kAlternateReturn) {
        // Must come before close(), which asks windowShouldClose() again and would otherwise open
        // the same question.
        m_owner->setTerminationStatus(DQTerminationStatusQuit);
        // Asked again, the window now answers YES; the application ends with its last window.
        close();
        return;
    }
    // Back to None, so that another close during the scan asks again.
    m_owner->setTerminationStatus(DQTerminationStatusNone);
}

bool DQMainWindow::beginSheet(QDialog *sheet, std::function<void(int)> completion)
{
    if (!sheet || m_attachedSheet)
        return false;
    // A dialog made for another parent is moved to this window, so that window modality blocks
    // this one. The Dialog flag keeps it a top-level window; without it the reparented widget
    // would be embedded as a child.
    if (sheet->parentWidget() != this)
        sheet->setParent(this, sheet->windowFlags() | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    // Set before windowWillBeginSheet() and open(), so a close, a second sheet or a style change
    // arriving from here on already finds the window occupied.
    m_attachedSheet = sheet;
    windowWillBeginSheet();
    QPointer<QDialog> guarded(sheet);
    connect(
        sheet, &QDialog::finished, this,
        [this, guarded, completion = std::move(completion)](int result) {
            // Cleared before the completion runs, because the completion may call close() or open
            // another sheet, and both are refused while m_attachedSheet is set. The close button
            // is restored first for the same reason.
            if (m_attachedSheet == guarded)
                m_attachedSheet = nullptr;
            windowDidEndSheet();
            if (completion)
                completion(result);
        },
        Qt::SingleShotConnection);
    sheet->open();
    // Placed once it knows its size: centred, its top just below the title bar.
    const QRect proposed(0, contentRectForFrameRect(rect()).top(), width(), 0);
    // The subclass decides the height at which the sheet hangs; only the top of its answer is
    // used. The sheet is centred here: 800 points of window and 420 of sheet give x = 190, then
    // mapped to global coordinates because a dialog is positioned on the screen.
    const QRect placed = windowWillPositionSheet(sheet, proposed);
    sheet->move(mapToGlobal(QPoint((width() - sheet->width()) / 2, placed.top())));
    return true;
}

void DQMainWindow::windowWillBeginSheet()
{
    DQWindowButton *close = m_standardButtons->closeButton();
    // Remembers the state instead of assuming it was enabled, so a window whose style lacks
    // Closable does not gain a working close button when the sheet ends.
    m_closeButtonEnabledBeforeSheet = close->isEnabled();
    close->setEnabled(false);
}

void DQMainWindow::windowDidEndSheet()
{
    m_standardButtons->closeButton()->setEnabled(m_closeButtonEnabledBeforeSheet);
}

void DQMainWindow::closeEvent(QCloseEvent *event)
{
    // While a sheet is up the window answers it first; a second question never stacks up.
    if (m_attachedSheet || !windowShouldClose()) {
        // Ignoring the event is what keeps the window open; the sheet's answer may bring a new
        // close later.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// --- full screen ---------------------------------------------------------------------------------

void DQMainWindow::toggleFullScreen()
{
    if (isFullScreen()) {
        // Set before the state change because changeEvent() may arrive during the call below. It
        // tells changeEvent() that the will-step has run, so it is not run twice.
        m_fullScreenWillStepDone = true;
        windowWillExitFullScreen();
        showNormal();
        return;
    }
    if (!m_canEnterFullScreen)
        return;
    m_fullScreenWillStepDone = true;
    windowWillEnterFullScreen();
    showFullScreen();
}

void DQMainWindow::windowWillEnterFullScreen()
{
    moveBackButtonX(kBackButtonFullScreenX, false);
}

void DQMainWindow::windowDidEnterFullScreen() {}

void DQMainWindow::windowWillExitFullScreen()
{
    moveBackButtonX(kBackButtonX, false);
}

void DQMainWindow::windowDidExitFullScreen()
{
    if (!m_toggleFullScreen)
        return;
    // The views are moved in a later call, guarded in case the window is destroyed first. The flag
    // is lowered after the owner's work, so isReturningFromFullScreen() still answers true during
    // it.
    DQMainThread::runAsync([self = QPointer<DQMainWindow>(this)] {
        if (!self)
            return;
        if (self->m_owner)
            self->m_owner->moveViewsBackToScan();
        self->m_toggleFullScreen = false;
    });
}

void DQMainWindow::startFullScreenTransition()
{
    m_shouldUpdateContentView = true;
}

void DQMainWindow::endFullScreenTransition()
{
    m_shouldUpdateContentView = false;
}

QWidget *DQMainWindow::replaceContentView(QPointer<QWidget> &current, QWidget *view, QWidget *container,
                                          const QRect &frame)
{
    // Null is returned both when the view is already current and when there was nothing before it,
    // so a caller cannot tell these apart by the result.
    QWidget *previous = current;
    if (view == previous)
        return nullptr;
    if (previous) {
        previous->hide();
        // Without a parent, the old view is no longer deleted along with the window; whoever
        // receives it must keep or delete it.
        previous->setParent(nullptr);
    }
    current = view;
    // A null view empties the window: the old content is detached and nothing takes its place.
    if (!view)
        return previous;
    view->setParent(container);
    view->setGeometry(frame);
    // The title bar lies on top of the content's first points, so the controls in it stay usable.
    if (m_titleBarView && m_titleBarView->parentWidget() == container)
        view->stackUnder(m_titleBarView);
    // Needed even in a visible window, since changing a widget's parent hides it.
    view->show();
    raiseWindowChrome();
    return previous;
}

// --- position and size memory --------------------------------------------------------------------

void DQMainWindow::windowDidMove()
{
    DQWindowFrameMemory::storeCenter(QRect(pos(), size()));
}

void DQMainWindow::windowDidEndLiveResize()
{
    // The centre is stored in any state, the size only in the results, so resizing the scan view
    // does not alter the remembered results size.
    DQWindowFrameMemory::storeCenter(QRect(pos(), size()));
    if (m_owner && isResultsWindowState(m_owner->windowState()))
        DQWindowFrameMemory::storeResultsSize(size(), m_initialSize);
}

// --- resizing at the edges -----------------------------------------------------------------------

Qt::Edges DQMainWindow::resizeEdgesAt(const QSize &size, const QPoint &pos)
{
    return DQWindowLiveResize::edgesAt(size, pos);
}

Qt::Edges DQMainWindow::resizeEdgesAt(const QPoint &pos) const
{
    // The same three conditions as in updateGripsVisibility(); keep them in step, or grips could
    // show where no edge answers.
    if (!m_styleMask.testFlag(Resizable) || isFullScreen() || isMaximized())
        return {};
    return resizeEdgesAt(size(), pos);
}

void DQMainWindow::updateGripsVisibility()
{
    m_liveResize->setGripsVisible(m_styleMask.testFlag(Resizable) && !isFullScreen() && !isMaximized());
}

void DQMainWindow::updateWindowShape()
{
    // The title bar's rounded top corners are the window's own: outside them the desktop shows.
    const bool rounded = platformShapesWindows() && !isFullScreen() && !isMaximized();
    if (rounded) {
        const QPainterPath outline =
            TLTitlebarView::clippingPathWithRect(QRectF(rect()), TLTitlebarView::kCornerRadius);
        // The mask is a fixed region that does not grow with the window, so resizeEvent() rebuilds
        // it for each new size; a stale one would cut off the added area.
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
    // The bar gets the same answer as the mask, so it does not draw rounded corners on a window
    // whose outline is square.
    if (m_titleBarView)
        m_titleBarView->setRoundedCorners(rounded);
}

bool DQMainWindow::isInLiveResize() const
{
    return m_liveResize->isInLiveResize();
}

void DQMainWindow::beginLiveResize(Qt::Edges edges, const QPointF &globalPosition)
{
    if (!m_styleMask.testFlag(Resizable) || isFullScreen() || edges == Qt::Edges())
        return;
    m_liveResize->begin(edges, globalPosition);
}

void DQMainWindow::continueLiveResize(const QPointF &globalPosition)
{
    m_liveResize->follow(globalPosition);
}

void DQMainWindow::finishManualLiveResize()
{
    m_liveResize->finishManual();
}

// --- events --------------------------------------------------------------------------------------

void DQMainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    windowDidMoveExtra();
    windowDidMove();
}

void DQMainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Title bar, controls and content are laid out before the grips and the mask, and the resize
    // helper is told last, when the window is complete at its new size.
    windowDidResize();
    m_liveResize->layoutGrips();
    updateWindowShape();
    m_liveResize->windowResized();
}

void DQMainWindow::windowDidResize()
{
    if (m_titleBarView)
        m_titleBarView->setGeometry(0, m_titleBarView->y(), width(), qRound(m_titleBarHeight));
    m_controls->layoutForWidth();
    layoutTrafficLightsAndContent();
}

void DQMainWindow::windowDidChangeActivation()
{
    displayWindowAndTitlebar();
}

void DQMainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        windowDidChangeActivation();
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    updateGripsVisibility();
    updateWindowShape();
    m_standardButtons->minimizeButton()->setEnabled(m_styleMask.testFlag(Miniaturizable) && !isFullScreen());
    const bool fullScreen = isFullScreen();
    // Minimising and maximising also arrive as state changes. They have refreshed the grips, shape
    // and button above, but stop here because full screen itself did not change.
    if (fullScreen == m_fullScreenReported)
        return;
    // The desktop (a keyboard shortcut, say) may change the state without asking us first.
    if (!m_fullScreenWillStepDone) {
        // Gives such a change the same will-step that toggleFullScreen() would have run, so the
        // back button moves to x 20 on entering and to x 80 on leaving.
        if (fullScreen)
            windowWillEnterFullScreen();
        else
            windowWillExitFullScreen();
    }
    // Used up by this change, so the next one, if it comes from the desktop, runs its own
    // will-step.
    m_fullScreenWillStepDone = false;
    m_fullScreenReported = fullScreen;
    // As on the desktops whose transitions animate, the did-step comes after the call that asked
    // for it has returned, so a controller can still say why it left full screen.
    QTimer::singleShot(0, this, [this, fullScreen] {
        if (fullScreen)
            windowDidEnterFullScreen();
        else
            windowDidExitFullScreen();
    });
}

void DQMainWindow::mousePressEvent(QMouseEvent *event)
{
    // Presses that no view took (the background, the title bar, labels) move the window.
    if (event->button() != Qt::LeftButton || !m_movableByWindowBackground || isFullScreen()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The native window may not exist, and the desktop may decline the move. In either case the
    // window follows the pointer itself, from the two positions saved below.
    if (QWindow *handle = windowHandle(); handle && handle->startSystemMove())
        return;
    m_manualMove = true;
    m_moveStartGlobal = event->globalPosition();
    m_moveStartPosition = pos();
}

void DQMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_manualMove) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Measured from the press, not from the previous event, so rounding does not add up. A window
    // at (100, 80) pressed at (500, 300) goes to (120, 70) when the pointer reaches (520, 290).
    move(m_moveStartPosition + (event->globalPosition() - m_moveStartGlobal).toPoint());
}

void DQMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a manual move does not end it; only the left button, which
    // started it, does.
    if (!m_manualMove || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_manualMove = false;
}
