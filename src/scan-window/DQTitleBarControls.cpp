/*
 * Places, fades and hides the title-bar controls as the window switches to and from its results.
 * The first switch to results puts the controls into the bar at alpha 0, and later ones only show
 * them again; both then fade them in after a delay. Switching back fades them out and hides most
 * of them a little later. Each switch cancels the delayed steps of the one before. Views that are
 * not there are skipped throughout, and after placement a change of width only recomputes x
 * positions.
 */
#include "scan-window/DQTitleBarControls.h"

#include "platform/ui/DQDrawing.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQViewSlide.h"
#include "scan-window/TLTitlebarView.h"

#include <QTimer>

#include <cmath>

namespace {

// Title-bar geometry, measured from the bar's bottom edge as the design gives it.
constexpr int kBackButtonBottom = 13;
constexpr int kSearchRightMargin = 30;
constexpr int kTopControlsBottom = 5;
// Delays of the title-bar steps around the controller's slide.
constexpr int kHideControlsMs = 210;
// Counted from the start of the switch to results, while the title image fades out at once.
constexpr int kFadeInControlsMs = 300;
constexpr int kTitleImageMoveMs = 450;

// The x that centres a view of `width` in a bar of `barWidth`, as the design rounds it.
int centredX(int barWidth, int width)
{
    // For a bar of 600 and a view of 101: 249.5 rounds up to 250, less 2 gives 248.
    return int(std::ceil((barWidth - width) / 2.0)) - 2;
}

} // namespace

DQTitleBarControls::DQTitleBarControls(DQMainWindow *window) : QObject(window), m_window(window) {}

void DQTitleBarControls::later(int milliseconds, std::function<void()> step)
{
    // The step keeps the generation it was made in and is dropped if prepareForResults() has run
    // since. Leaving the results 100 ms after entering them would otherwise still let the fade-in
    // start at 300 ms. With this object as context, the timer does not fire once it is destroyed.
    QTimer::singleShot(milliseconds, this, [this, generation = m_generation, step = std::move(step)] {
        if (generation == m_generation)
            step();
    });
}

void DQTitleBarControls::prepareForResults(bool results, std::pair<int, int> searchPlacement, bool showPutBack)
{
    // Must come before any later() call here, so that older steps lapse and the new ones carry the
    // new number.
    ++m_generation;
    if (results) {
        // Placement happens once, and searchPlacement is used only then. Without a title bar
        // nothing is placed and the next switch to results tries again.
        if (!m_preparedForAnimation && m_window->titleBarView()) {
            placeControlsForResults(searchPlacement);
        } else if (m_preparedForAnimation) {
            // Undoes hideControls() from the last switch back. The put-back button is separate
            // because it appears only on request.
            for (QWidget *view : {m_collectorView.data(), m_searchView.data(), m_backButton.data(),
                                  static_cast<QWidget *>(m_autoCollectButton.data()), m_eraseButton.data()}) {
                if (view)
                    view->show();
            }
            if (m_putBackButton && showPutBack)
                m_putBackButton->show();
        }
        if (m_windowTitleImage)
            DQViewAlpha::animateAlphaValue(m_windowTitleImage, 0);
        later(kFadeInControlsMs, [this] { fadeIn(true); });
        return;
    }
    if (m_windowTitleImage)
        DQViewAlpha::animateAlphaValue(m_windowTitleImage, 1);
    fadeIn(false);
    // Hiding waits so that the fade-out can be seen; a hidden button can no longer be clicked,
    // which a transparent one could.
    later(kHideControlsMs, [this] { hideControls(); });
}

void DQTitleBarControls::placeControlsForResults(std::pair<int, int> searchPlacement)
{
    TLTitlebarView *bar = m_window->titleBarView();
    const int barHeight = bar->height();
    const int backWidth = m_backButton ? m_backButton->width() : 0;
    if (m_backButton) {
        m_backButton->setParent(bar);
        // The design measures from the bottom, Qt from the top: in a bar 55 high a button 25 high
        // goes to y = 55 - 13 - 25 = 17.
        m_backButton->move(DQMainWindow::kBackButtonX, barHeight - kBackButtonBottom - m_backButton->height());
    }
    // Without a search view, the right margin itself bounds the space for the top controls.
    int searchX = bar->width() - kSearchRightMargin;
    if (m_searchView) {
        const auto [bottom, height] = searchPlacement;
        const int searchWidth = m_searchView->width();
        searchX = bar->width() - searchWidth - kSearchRightMargin;
        m_searchView->setParent(bar);
        m_searchView->setGeometry(searchX, barHeight - bottom - height, searchWidth, height);
    }
    if (m_topControls) {
        const int left = DQMainWindow::kBackButtonX + backWidth;
        const QSize controlsSize = m_topControls->size();
        // Centres the top controls between the back button's right end and the search view. With
        // left 60, searchX 670 and a width of 110, half the spare 500 is 250, so x is 310.
        // layoutForWidth() repeats this sum, and the two must agree or the controls would jump on
        // the first resize.
        const int x = left + int(std::ceil((searchX - left - controlsSize.width()) / 2.0));
        m_topControls->setParent(bar);
        m_topControls->move(x, barHeight - kTopControlsBottom - controlsSize.height());
    }
    for (QWidget *view : {m_backButton.data(), m_searchView.data(), m_topControls.data()}) {
        if (!view)
            continue;
        // Alpha goes to 0 before show(), so nothing flashes up ahead of the delayed fade-in. The
        // show() is needed because setParent() hides a widget.
        DQViewAlpha::setAlphaValue(view, 0);
        view->show();
    }
    if (m_collectorView)
        m_collectorView->update();
    prepareViewsForAnimating();
}

void DQTitleBarControls::prepareViewsForAnimating()
{
    // Built once and owned by the title image, so it is deleted together with it.
    if (m_windowTitleImage && !m_titleImageOriginAnimation) {
        auto *animation = new QPropertyAnimation(m_windowTitleImage, "pos", m_windowTitleImage);
        animation->setDuration(kTitleImageMoveMs);
        animation->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
        m_titleImageOriginAnimation = animation;
    }
    // From now on prepareForResults() shows the views instead of placing them, and
    // layoutForWidth() also moves the search view and the top controls.
    m_preparedForAnimation = true;
}

std::vector<QWidget *> DQTitleBarControls::fadedViews() const
{
    std::vector<QWidget *> views;
    // The cast gives the list a single element type, which the loop needs to deduce it.
    for (QWidget *view : {m_collectorView.data(), m_searchView.data(), m_backButton.data(),
                          static_cast<QWidget *>(m_autoCollectButton.data()), m_eraseButton.data(),
                          m_topControls.data(), m_putBackButton.data()}) {
        if (view)
            views.push_back(view);
    }
    return views;
}

void DQTitleBarControls::fadeIn(bool fadeIn)
{
    for (QWidget *view : fadedViews())
        DQViewAlpha::animateAlphaValue(view, fadeIn ? 1.0 : 0.0);
    if (TLTitlebarView *bar = m_window->titleBarView()) {
        // The bar's own look follows the same switch as the controls and changes at the start of
        // the fade.
        bar->setResultsActive(fadeIn);
        bar->updateGraphics();
    }
}

void DQTitleBarControls::hideControls()
{
    // The top controls stay: at alpha 0 they are out of sight anyway.
    for (QWidget *view :
         {m_collectorView.data(), m_searchView.data(), m_backButton.data(),
          static_cast<QWidget *>(m_autoCollectButton.data()), m_eraseButton.data(), m_putBackButton.data()}) {
        if (view)
            view->hide();
    }
}

void DQTitleBarControls::placeWindowTitleImage()
{
    TLTitlebarView *bar = m_window->titleBarView();
    // An image that already has a parent is left alone, so repeated calls do nothing. A call
    // before the bar exists does nothing either and can be made again.
    if (!m_windowTitleImage || m_windowTitleImage->parentWidget() || !bar)
        return;
    const QSize imageSize = m_windowTitleImage->size();
    m_windowTitleImage->setParent(bar);
    m_windowTitleImage->move(centredX(bar->width(), imageSize.width()), bar->height() - imageSize.height());
    m_windowTitleImage->show();
}

void DQTitleBarControls::layoutForWidth()
{
    TLTitlebarView *bar = m_window->titleBarView();
    if (!bar)
        return;
    // Only views that sit in this bar are moved, since the x is in the bar's coordinates; y stays
    // as it was placed.
    if (m_windowTitleImage && m_windowTitleImage->parentWidget() == bar)
        m_windowTitleImage->move(centredX(bar->width(), m_windowTitleImage->width()), m_windowTitleImage->y());
    if (m_collectorView && m_collectorView->parentWidget() == bar)
        m_collectorView->move(centredX(bar->width(), m_collectorView->width()), m_collectorView->y());
    if (!m_preparedForAnimation)
        return;
    int searchX = bar->width() - kSearchRightMargin;
    if (m_searchView && m_searchView->parentWidget() == bar) {
        searchX = bar->width() - m_searchView->width() - kSearchRightMargin;
        m_searchView->move(searchX, m_searchView->y());
    }
    if (m_topControls && m_topControls->parentWidget() == bar) {
        const int left = DQMainWindow::kBackButtonX + (m_backButton ? m_backButton->width() : 0);
        const int x = left + int(std::ceil((searchX - left - m_topControls->width()) / 2.0));
        m_topControls->move(x, m_topControls->y());
    }
}

void DQTitleBarControls::makeInfoPanelVisible(bool visible)
{
    // 3, not 1: the collector button is back at full strength a third of the way into the fade.
    if (m_collectorView)
        DQViewAlpha::animateAlphaValue(m_collectorView, visible ? 3.0 : 0.0);
    if (m_backButton) {
        DQViewAlpha::animateAlphaValue(m_backButton, visible ? 1.0 : 0.0);
        // A transparent button would still take clicks, so it is disabled while the panel is out
        // of sight.
        m_backButton->setEnabled(visible);
    }
    if (m_putBackButton)
        DQViewAlpha::animateAlphaValue(m_putBackButton, visible ? 1.0 : 0.0);
}

QRectF DQTitleBarControls::frameOfCollectorView() const
{
    if (!m_collectorView)
        return QRectF();
    const QRect frame(m_collectorView->mapTo(m_window, QPoint(0, 0)), m_collectorView->size());
    // 20 x 5 just above the middle of the button, 50 points in from its right end.
    const qreal middle = frame.y() + frame.height() / 2.0;
    // In window coordinates. A button at (300, 10) of size 160 x 30 has its middle at y 25, which
    // gives x 410 and y 20. Without a collector view the result is a null rectangle.
    return QRectF(frame.x() + frame.width() - 50, middle - 5, 20, 5);
}

void DQTitleBarControls::makeSearchKey()
{
    if (!m_searchView || m_searchView->isHidden())
        return;
    // The search view may be the field itself or a container around it; if neither yields a field,
    // the view takes the focus.
    QWidget *field = qobject_cast<DQSearchField *>(m_searchView);
    if (!field)
        field = m_searchView->findChild<DQSearchField *>();
    (field ? field : m_searchView.data())->setFocus(Qt::ShortcutFocusReason);
}

void DQTitleBarControls::updateAutocollectState()
{
    if (!m_autoCollectButton)
        return;
    // setChecked() has no effect on a button that is not checkable, so this comes first. Each call
    // flips the state, so two calls cancel out.
    m_autoCollectButton->setCheckable(true);
    m_autoCollectButton->setChecked(!m_autoCollectButton->isChecked());
}

void DQTitleBarControls::moveBackButtonX(int x, bool animated)
{
    if (m_backButton)
        DQViewSlide::moveTo(m_backButton, QPoint(x, m_backButton->y()), animated, m_backButtonAnimation);
}
