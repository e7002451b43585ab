/*
 * Lays out a main window whose content fills the whole frame with the title bar stacked above it,
 * both inside one holder widget. Outside full screen the bar sits at the top edge. In full screen
 * it follows the frame reported by the tracking controller, and m_shouldRespondToMenuBarChanges
 * decides whether those reports count. The enter and exit handlers switch that flag and swap
 * between the standard window buttons and the bar's own traffic lights.
 */
#include "scan-window/DQFullSizeWindow.h"

#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQMainWindowOwner.h"
#include "scan-window/DQTitleBarTrackingViewController.h"
#include "scan-window/DQWindowButton.h"
#include "scan-window/TLTitlebarView.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The full-screen bar counts as down once it has slid this far.
constexpr int kShownDistance = 22;

} // namespace

DQFullSizeWindow::DQFullSizeWindow(const QSize &size, QWidget *parent) : DQMainWindow(size, parent)
{
    doInitialWindowSetup();
}

// Runs from the constructor, so the virtual calls made here reach this class's overrides and not
// those of a further subclass.
void DQFullSizeWindow::doInitialWindowSetup()
{
    positionWindowAtStart();
    // The holder has to exist before the title bar is created, since insertTitleBarView() makes it
    // the bar's parent.
    m_holderView = new QWidget(this);
    m_holderView->setObjectName(QStringLiteral("DQFullSizeWindowHolder"));
    m_holderView->setGeometry(0, 0, width(), height());
    // 22 until the window is first shown, which asks for 55 (52 being the least it allows).
    setTitleBarHeightDirectly(kInitialTitleBarHeight);
    setMovableByWindowBackground(true);
    observeApplicationAndNotifications();
    createTitlebarView();
    layoutTrafficLightsAndContent();
    finishInitialSetup();
    m_trackingController = new DQTitleBarTrackingViewController(this, this);
    m_trackingController->attachToWindow(this);
}

bool &DQFullSizeWindow::seasonalSetupDone()
{
    // One flag for the whole process: every window that uses this override shares it.
    static bool done = false;
    return done;
}

QWidget *DQFullSizeWindow::setContentView(QWidget *view)
{
    return replaceContentView(m_realContentView, view, m_holderView, m_holderView->rect());
}

void DQFullSizeWindow::insertTitleBarView(TLTitlebarView *view)
{
    view->setParent(m_holderView);
    // Siblings paint in stacking order, so the bar must be on top to be seen over content that
    // covers the whole holder.
    view->raise();
}

void DQFullSizeWindow::setStyleMask(StyleMask mask)
{
    DQMainWindow::setStyleMask(mask);
    layoutTrafficLightsAndContent();
}

// Puts the bar back at y 0 with the current width and height, which also undoes any slide left
// over from full screen.
void DQFullSizeWindow::recalculateFrameForTitleBarView()
{
    if (titleBarView())
        titleBarView()->setGeometry(0, 0, width(), qRound(titleBarHeight()));
}

void DQFullSizeWindow::layoutTrafficLightsAndContent()
{
    if (TLTitlebarView *bar = titleBarView()) {
        // The bar's own lights go off at each layout; in full screen
        // titleBarTrackingViewController() turns them on once the sliding bar is down.
        bar->setTrafficLightsVisible(false, false);
        bar->updateGraphics();
    }
    placeStandardButtons();
}

void DQFullSizeWindow::windowDidResize()
{
    // The holder is resized first because the content takes its size from the holder's rectangle.
    m_holderView->setGeometry(0, 0, width(), height());
    if (m_realContentView)
        m_realContentView->setGeometry(m_holderView->rect());
    DQMainWindow::windowDidResize();
}

QRect DQFullSizeWindow::windowWillPositionSheet(QWidget *sheet, const QRect &rect) const
{
    Q_UNUSED(sheet);
    // The content starts under the bar, so a sheet is moved down by the bar's height: with a
    // 55-point bar, a rectangle at y 0 goes to y 55.
    return rect.translated(0, qRound(titleBarHeight()));
}

void DQFullSizeWindow::windowWillBeginSheet()
{
    DQMainWindow::windowWillBeginSheet();
    // The bar's own close button is locked while a sheet is up and released in
    // windowDidEndSheet().
    if (TLTitlebarView *bar = titleBarView())
        bar->trafficLightsView()->closeButton()->setEnabled(false);
}

void DQFullSizeWindow::windowDidEndSheet()
{
    DQMainWindow::windowDidEndSheet();
    if (TLTitlebarView *bar = titleBarView())
        bar->trafficLightsView()->closeButton()->setEnabled(true);
}

void DQFullSizeWindow::windowWillEnterFullScreen()
{
    // No toolbar to keep aside: the window has none.
    moveBackButtonX(kBackButtonFullScreenX, false);
}

void DQFullSizeWindow::windowDidEnterFullScreen()
{
    // Left again before the transition was reported: nothing to follow.
    if (!isFullScreen())
        return;
    // The window buttons belong to the bar that slides down; until then nothing shows them.
    standardWindowButtons()->hide();
    // From here on, reports from the tracking controller move the bar; earlier ones, during the
    // transition, are ignored.
    m_shouldRespondToMenuBarChanges = true;
    layoutTrafficLightsAndContent();
}

void DQFullSizeWindow::windowWillExitFullScreen()
{
    moveBackButtonX(kBackButtonX, false);
    // Cleared before the layout, so that a late report cannot slide the bar away from the top
    // again.
    m_shouldRespondToMenuBarChanges = false;
    layoutTrafficLightsAndContent();
    recalculateFrameForTitleBarView();
}

void DQFullSizeWindow::windowDidExitFullScreen()
{
    standardWindowButtons()->show();
    DQMainWindow::windowDidExitFullScreen();
}

void DQFullSizeWindow::titleBarTrackingViewController(DQTitleBarTrackingViewController *controller,
                                                      const QRect &trackedFrame)
{
    Q_UNUSED(controller);
    if (!m_shouldRespondToMenuBarChanges)
        return;
    if (DQMainWindowOwner *owner = windowOwner(); owner && isCollectorWindowState(owner->windowState()))
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenTop = screen ? screen->geometry().top() : 0;
    // How far the top of the sliding bar lies below the top of the screen.
    const int shown = std::max(trackedFrame.top() - screenTop, 0);
    TLTitlebarView *bar = titleBarView();
    if (!bar)
        return;
    bar->setGeometry(0, shown, width(), qRound(titleBarHeight()));
    // Between 1 and 21 the bar moves but the lights and the back button keep their state, so they
    // switch only at the two ends of the slide and do not flicker on the way.
    if (shown >= kShownDistance) {
        bar->setTrafficLightsVisible(true, true);
        moveBackButtonX(kBackButtonX, true);
    } else if (shown == 0) {
        bar->setTrafficLightsVisible(false, true);
        moveBackButtonX(kBackButtonFullScreenX, true);
    }
}
