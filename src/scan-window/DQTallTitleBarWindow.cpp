/*
 * Lays out a window whose title bar overlaps its content, on top of the shared behaviour of
 * DQMainWindow. The constructor runs the setup steps, and the overrides supply the geometry and
 * hooks particular to this layout. Content geometry is derived from the window's own rectangle and
 * set again on resize, while the layout hook shrinks or grows it to suit the title bar's height.
 */
#include "scan-window/DQTallTitleBarWindow.h"

#include "scan-window/TLTitlebarView.h"

DQTallTitleBarWindow::DQTallTitleBarWindow(const QSize &size, QWidget *parent) : DQMainWindow(size, parent)
{
    // Run from this constructor and not the base one, because virtual calls reach this class's
    // overrides only once the base part is built.
    doInitialWindowSetup();
}

void DQTallTitleBarWindow::doInitialWindowSetup()
{
    positionWindowAtStart();
    setTitleBarHeightDirectly(minimumTitlebarHeight());
    setMovableByWindowBackground(true);
    observeApplicationAndNotifications();
    createTitlebarView();
    layoutTrafficLightsAndContent();
    setupTrafficLightsTrackingArea();
    finishInitialSetup();
}

bool &DQTallTitleBarWindow::seasonalSetupDone()
{
    // One flag shared by all windows of this class; the reference lets the caller set it as well
    // as read it.
    static bool done = false;
    return done;
}

QRect DQTallTitleBarWindow::contentRectForFrameRect(const QRect &frame) const
{
    // Only the top edge moves: a 600 x 400 frame gives content at y 22 with height 378.
    return frame.adjusted(0, kStandardTitleBarHeight, 0, 0);
}

double DQTallTitleBarWindow::minimumTitlebarHeight() const
{
    // Frame height less content height: the standard strip, the same for every frame.
    static const double height = [] {
        const QRect probe(0, 0, 100, 100);
        return double(probe.height() - probe.adjusted(0, kStandardTitleBarHeight, 0, 0).height());
    }();
    return height;
}

QWidget *DQTallTitleBarWindow::setContentView(QWidget *view)
{
    return replaceContentView(m_contentView, view, this, contentRectForFrameRect(rect()));
}

void DQTallTitleBarWindow::insertTitleBarView(TLTitlebarView *view)
{
    view->setParent(this);
    // The bar covers the top of the content, so it has to be above it in the stacking order.
    view->raise();
}

void DQTallTitleBarWindow::layoutTrafficLightsAndContent()
{
    placeStandardButtons();
    if (!shouldUpdateContentView() || !m_contentView)
        return;
    // During a full-screen transition the content makes room for the part of the title bar that
    // reaches beyond the standard strip and the 33 points it overlaps.
    const int frameHeight = height();
    const int contentHeight = m_contentView->height();
    // With a frame of 700, content of 678 and a bar of 75, the excess is 75 - 22 - 33 = 20 and the
    // content shrinks to 658. A second call then finds 75 - 42 - 33 = 0, so repeated calls do not
    // shrink it further.
    const int excess = qRound(titleBarHeight()) - (frameHeight - contentHeight) - kSheetOffset;
    m_contentView->resize(m_contentView->width(), contentHeight - excess);
}

void DQTallTitleBarWindow::windowDidResize()
{
    // The content gets its full area back before the base class handles the resize, so the base
    // handler starts from the new geometry.
    if (m_contentView)
        m_contentView->setGeometry(contentRectForFrameRect(rect()));
    DQMainWindow::windowDidResize();
}

void DQTallTitleBarWindow::windowDidMoveExtra()
{
    layoutTrafficLightsAndContent();
}

void DQTallTitleBarWindow::windowDidChangeActivation()
{
    DQMainWindow::windowDidChangeActivation();
    if (isActiveWindow())
        setupTrafficLightsTrackingArea();
}

QRect DQTallTitleBarWindow::windowWillPositionSheet(QWidget *sheet, const QRect &rect) const
{
    Q_UNUSED(sheet);
    // Y grows downward, so adding the offset lowers the sheet.
    return rect.translated(0, kSheetOffset);
}

void DQTallTitleBarWindow::windowWillEnterFullScreen()
{
    DQMainWindow::windowWillEnterFullScreen();
    startFullScreenTransition();
}

void DQTallTitleBarWindow::windowDidEnterFullScreen()
{
    DQMainWindow::windowDidEnterFullScreen();
    endFullScreenTransition();
}

void DQTallTitleBarWindow::windowDidExitFullScreen()
{
    DQMainWindow::windowDidExitFullScreen();
    setupTrafficLightsTrackingArea();
}
