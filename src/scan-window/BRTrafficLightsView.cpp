/*
 * Groups three window buttons and carries their clicks to the window that holds the view.
 * Highlighting follows the pointer for the group as a whole, while setNeedsDisplay() derives the
 * enabled states from the window. Minimise and zoom use DQMainWindow's own methods when the window
 * is one and plain QWidget calls otherwise; close is the same for both.
 */
#include "scan-window/BRTrafficLightsView.h"

#include "scan-window/DQMainWindow.h"
#include "scan-window/DQWindowButton.h"

#include <QCursor>
#include <QEnterEvent>

BRTrafficLightsView::BRTrafficLightsView(QWidget *parent) : QWidget(parent)
{
    resize(kWidth, kHeight);
    // Measured from the view's bottom, the buttons stand at y 0 and are 16 high: in our downward
    // coordinates that is 2 points above the view's top.
    const int top = kHeight - DQWindowButton::kHeight;
    m_closeButton = new DQWindowButton(DQWindowButton::Kind::Close, this);
    m_closeButton->move(0, top);
    m_minimizeButton = new DQWindowButton(DQWindowButton::Kind::Minimize, this);
    m_minimizeButton->move(20, top);
    m_zoomButton = new DQWindowButton(DQWindowButton::Kind::Zoom, this);
    m_zoomButton->move(40, top);

    // A disabled button emits no clicked(), so the enabled states also gate these commands. A
    // direct call to toggleZoom() does not pass that gate.
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { performClose(); });
    connect(m_minimizeButton, &QAbstractButton::clicked, this, [this] { performMiniaturize(); });
    connect(m_zoomButton, &QAbstractButton::clicked, this, [this] { toggleZoom(); });
}

void BRTrafficLightsView::updateTrackingAreas()
{
    // A hidden view counts as having the pointer outside, so its highlight is cleared.
    const bool inside = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (inside)
        mouseEntered();
    else
        mouseExited();
}

void BRTrafficLightsView::mouseEntered()
{
    for (DQWindowButton *button : {m_closeButton, m_minimizeButton, m_zoomButton}) {
        if (button->isEnabled())
            button->setHighlighted(true);
    }
}

void BRTrafficLightsView::mouseExited()
{
    for (DQWindowButton *button : {m_closeButton, m_minimizeButton, m_zoomButton}) {
        if (button->isEnabled())
            button->setHighlighted(false);
    }
}

// The enabled states are a snapshot: nothing in this class calls this by itself, so a change of
// sheet, style or full screen reaches the buttons only at the next call.
void BRTrafficLightsView::setNeedsDisplay()
{
    update();
    QWidget *top = window();
    // Without a parent, window() is the view itself, and there is no surrounding window whose
    // state could be read.
    if (!top || top == this)
        return;
    if (auto *mainWindow = qobject_cast<DQMainWindow *>(top)) {
        const DQMainWindow::StyleMask style = mainWindow->styleMask();
        m_closeButton->setEnabled(style.testFlag(DQMainWindow::Closable) && !mainWindow->attachedSheet());
        m_minimizeButton->setEnabled(style.testFlag(DQMainWindow::Miniaturizable) && !mainWindow->isFullScreen());
        m_zoomButton->setEnabled(style.testFlag(DQMainWindow::Resizable));
        return;
    }
    // Any other window: closable, minimisable outside full screen, resizable unless its size is fixed.
    m_closeButton->setEnabled(true);
    m_minimizeButton->setEnabled(!top->isFullScreen());
    // setFixedSize() makes the two sizes equal. A window fixed only in width or only in height
    // still differs in the other and counts as resizable.
    m_zoomButton->setEnabled(top->minimumSize() != top->maximumSize());
}

void BRTrafficLightsView::toggleZoom()
{
    QWidget *top = window();
    if (auto *mainWindow = qobject_cast<DQMainWindow *>(top)) {
        mainWindow->toggleFullScreen();
        return;
    }
    if (top && top != this)
        top->isFullScreen() ? top->showNormal() : top->showFullScreen();
}

void BRTrafficLightsView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    mouseEntered();
}

void BRTrafficLightsView::leaveEvent(QEvent *event)
{
    // Qt sends the view no leave event when the pointer passes onto a child, so the highlight
    // holds while the pointer crosses from button to button.
    QWidget::leaveEvent(event);
    mouseExited();
}

void BRTrafficLightsView::performClose()
{
    // The button stands for the window's own close command, so the close question still applies.
    QWidget *top = window();
    // Without this check a view that is its own window would close itself.
    if (top && top != this)
        top->close();
}

void BRTrafficLightsView::performMiniaturize()
{
    QWidget *top = window();
    if (auto *mainWindow = qobject_cast<DQMainWindow *>(top)) {
        mainWindow->miniaturize();
        return;
    }
    if (top && top != this)
        top->showMinimized();
}
