/*
 * Places optional pumpkin pictures and a promotional banner in the main window and clears them
 * away for the results. setUp() decides which views exist, and prepareForResults() then acts only
 * on those that were made. The views belong to their Qt parents, except a banner detached while
 * the results show, which this object must delete itself. Detaching is delayed, so a counter ties
 * each pending removal to the call that started it.
 */
#include "scan-window/DQSeasonalDecorations.h"

#include "platform/ui/DQNamedImages.h"
#include "scan-window/DQCyberMonView.h"
#include "scan-window/DQDragWindowView.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQMainWindowOwner.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/TLTitlebarView.h"

#include <QRandomGenerator>
#include <QTimer>

namespace {

constexpr int kRemoveBannerMs = 200;
constexpr qreal kPumpkinAlpha = 0.65;

} // namespace

DQSeasonalDecorations::DQSeasonalDecorations(DQMainWindow *window) : QObject(window), m_window(window) {}

// The guarded pointer is null if the banner was already deleted along with its parent; a banner
// that still has a parent is left to it.
DQSeasonalDecorations::~DQSeasonalDecorations()
{
    // A banner taken out of the views while the results show has no parent to delete it.
    if (m_cyberView && !m_cyberView->parent())
        delete m_cyberView;
}

// The Halloween flag is read here, so it has to be set before this call to have any pumpkins made.
void DQSeasonalDecorations::setUp()
{
    setUpHalloweenImages();
    setUpCyberMonBanner();
}

void DQSeasonalDecorations::prepareForResults(bool results)
{
    // Counted up in both directions, so going back cancels a pending removal. If true makes it 1
    // and false follows within 200 ms, the timer finds 2 and leaves the banner in place.
    const quint64 generation = ++m_generation;
    if (results) {
        if (m_shouldShowHalloweenImages && m_halloweenTop)
            DQViewAlpha::animateAlphaValue(m_halloweenTop, 0);
        if (m_shouldShowCyberMonImages && m_cyberView) {
            setBannerHidden(true);
            // Hiding comes first and detaching later, which leaves time for a fade. With `this` as
            // context, the timer does nothing once this object is destroyed.
            QTimer::singleShot(kRemoveBannerMs, this, [this, generation] {
                if (generation == m_generation && m_cyberView)
                    m_cyberView->setParent(nullptr);
            });
        }
        return;
    }
    if (m_shouldShowHalloweenImages && m_halloweenTop)
        DQViewAlpha::animateAlphaValue(m_halloweenTop, kPumpkinAlpha);
    if (m_shouldShowCyberMonImages && m_cyberView) {
        // The parent differs only if the removal really ran; a quick return finds the banner still
        // in the frame.
        if (m_cyberView->parentWidget() != m_window->frameView())
            m_cyberView->setParent(m_window->frameView());
        m_cyberView->raise();
        setBannerHidden(false);
        // Must follow raise(), which would otherwise leave the banner above the window chrome.
        m_window->raiseWindowChrome();
    }
}

void DQSeasonalDecorations::setUpHalloweenImages()
{
    TLTitlebarView *bar = m_window->titleBarView();
    if (!m_shouldShowHalloweenImages || !bar)
        return;
    // bounded(3) gives 0 to 2, so the number is 1 to 3. Top and bottom share it and form a
    // matching pair.
    const int number = int(QRandomGenerator::global()->bounded(3)) + 1;
    const QString base = QStringLiteral("HalloweenPumpkin%1").arg(number);
    const qreal ratio = m_window->devicePixelRatioF();

    auto *top = new DQDragWindowView(bar);
    const QPixmap topImage = DQNamedImages::pixmap(base + QStringLiteral("Top"), QSize(), ratio);
    top->setPixmap(topImage);
    const QSize topSize = topImage.deviceIndependentSize().toSize();
    // The picture's lower edge sits 4 above the bar's: a bar 60 high and a picture 40 high give y
    // = 16.
    top->setGeometry(0, bar->height() - 4 - topSize.height(), topSize.width(), topSize.height());
    DQViewAlpha::setAlphaValue(top, kPumpkinAlpha);
    top->show();
    m_halloweenTop = top;

    QWidget *background = m_window->bgView();
    QWidget *holder = background ? background->parentWidget() : nullptr;
    if (!holder)
        return;
    auto *bottom = new DQDragWindowView(holder);
    const QPixmap bottomImage = DQNamedImages::pixmap(base + QStringLiteral("Bottom"), QSize(), ratio);
    bottom->setPixmap(bottomImage);
    const QSize bottomSize = bottomImage.deviceIndependentSize().toSize();
    bottom->setGeometry(0, holder->height() - bottomSize.height(), bottomSize.width(), bottomSize.height());
    DQViewAlpha::setAlphaValue(bottom, kPumpkinAlpha);
    // Just above the background view: under whatever came after it.
    const QObjectList siblings = holder->children();
    // Qt keeps sibling widgets in stacking order, so the first widget after the background is the
    // one directly above it. The new picture is itself in this list and has to be skipped.
    const qsizetype index = siblings.indexOf(background);
    QWidget *above = nullptr;
    for (qsizetype i = index + 1; index >= 0 && i < siblings.size() && !above; ++i) {
        auto *candidate = qobject_cast<QWidget *>(siblings.at(i));
        if (candidate && candidate != bottom)
            above = candidate;
    }
    if (above)
        bottom->stackUnder(above);
    else
        bottom->raise();
    bottom->show();
    m_halloweenBottom = bottom;
}

// m_cyberView must not be null here; prepareForResults() checks it before calling.
void DQSeasonalDecorations::setBannerHidden(bool hidden)
{
    // Our banner fades and stays in place; any other view is simply hidden.
    if (auto *banner = qobject_cast<DQCyberMonView *>(m_cyberView))
        banner->setBannerHidden(hidden);
    else
        m_cyberView->setHidden(hidden);
}

void DQSeasonalDecorations::setUpCyberMonBanner()
{
    DQMainWindowOwner *owner = m_window->windowOwner();
    // Stays true even if the owner then makes no banner, which is why other methods test the
    // pointer as well.
    m_shouldShowCyberMonImages = owner && owner->shouldShowCyberMonPromos();
    if (!m_shouldShowCyberMonImages)
        return;
    QWidget *holder = m_window->frameView();
    QWidget *banner = owner->makeCyberMonView(holder);
    if (!banner)
        return;
    constexpr int kBannerWidth = 243;
    constexpr int kBannerHeight = 61;
    constexpr int kBannerBottom = 397;
    TLTitlebarView *bar = m_window->titleBarView();
    const int barWidth = bar ? bar->width() : m_window->width();
    banner->setParent(holder);
    // Right-aligned to the title bar, with its lower edge 397 above the holder's. A bar 1000 wide
    // and a holder 600 high give x = 757 and y = 142.
    banner->setGeometry(barWidth - kBannerWidth, holder->height() - kBannerBottom - kBannerHeight, kBannerWidth,
                        kBannerHeight);
    banner->raise();
    banner->show();
    m_cyberView = banner;
    m_window->raiseWindowChrome();
}
