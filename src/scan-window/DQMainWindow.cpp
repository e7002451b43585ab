#include "scan-window/DQMainWindow.h"

#include "platform/DQFrameworkVersion.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQDragWindowView.h"
#include "scan-window/DQFullSizeWindow.h"
#include "scan-window/DQMainWindowOwner.h"
#include "scan-window/DQRectString.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQTallTitleBarWindow.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQViewSlide.h"
#include "scan-window/DQWindowButton.h"
#include "scan-window/DQWindowResizeGrip.h"
#include "scan-window/TLTitlebarView.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

const QString kCenterPositionKey = QStringLiteral("MainWindowCenterPosition");
const QString kResultsBoundsKey = QStringLiteral("ResultsWindowBounds");
const QString kAutoCollectStateChanged = QStringLiteral("com.orvane.Dupliqa.autoCollectStateChanged");

constexpr int kNewerWindowVersion = 1265;
// Title-bar geometry, measured from the bar's bottom edge as the design gives it.
constexpr int kBackButtonBottom = 13;
constexpr int kSearchRightMargin = 30;
constexpr int kTopControlsBottom = 5;
constexpr int kStandardButtonsX = 14;
// Delays of the title-bar steps around the controller's slide.
constexpr int kRemoveBannerMs = 200;
constexpr int kHideControlsMs = 210;
constexpr int kFadeInControlsMs = 300;
constexpr int kTitleImageMoveMs = 450;
constexpr int kFrameAnimationMs = 200;
// A resize the desktop runs for us counts as ended after this long without a resize event; resize
// events within the grace period after that belong to the same drag.
constexpr int kLiveResizeQuietMs = 400;
constexpr int kLiveResizeGraceMs = 2000;
// The quit question's return codes: the alternate button (Quit) and the default one (Continue).
constexpr int kAlternateReturn = 0;
constexpr int kDefaultReturn = 1;

int halfUp(int length)
{
    return (length + 1) / 2;
}

// Desktops on which a window's mask shapes what is seen of it. Elsewhere (Wayland takes a mask for
// the input region only) the corners outside a rounded outline would still show, so none is drawn.
bool platformShapesWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("offscreen");
}

// A stored position is used only while the middle of its title bar lies on a screen, so a window
// remembered on a monitor that has gone does not open out of reach.
bool titleBarIsOnAScreen(const QRect &frame)
{
    const QPoint probe(frame.center().x(), frame.top() + int(DQMainWindow::kShownTitleBarHeight / 2));
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&probe](const QScreen *screen) { return screen->geometry().contains(probe); });
}

} // namespace

DQMainWindow::DQMainWindow(const QSize &size, QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    resize(size);
    m_standardButtons = new BRTrafficLightsView(this);
    for (Qt::Edges edges : {Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge), Qt::Edges(Qt::LeftEdge),
                            Qt::Edges(Qt::RightEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                            Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        m_grips.push_back(new DQWindowResizeGrip(edges, this));
    m_liveResizeEndTimer.setSingleShot(true);
    m_liveResizeEndTimer.setInterval(kLiveResizeQuietMs);
    connect(&m_liveResizeEndTimer, &QTimer::timeout, this, [this] {
        if (!m_liveResize)
            return;
        m_liveResize = false;
        m_sinceSystemResizeEnded.start();
        windowDidEndLiveResize();
    });
    setStyleMask(m_styleMask);
}

DQMainWindow::~DQMainWindow()
{
    // A banner taken out of the views while the results show has no parent to delete it.
    if (m_cyberView && !m_cyberView->parent())
        delete m_cyberView;
}

DQMainWindow *DQMainWindow::create(const QSize &size, QWidget *parent)
{
    if (std::floor(DQFrameworkVersion::appKitVersionNumber()) > kNewerWindowVersion)
        return new DQFullSizeWindow(size, parent);
    return new DQTallTitleBarWindow(size, parent);
}

// --- set-up --------------------------------------------------------------------------------------

void DQMainWindow::positionWindowAtStart()
{
    const QSize windowSize = size();
    DQUserDefaults &defaults = DQUserDefaults::standard();
    if (const std::optional<QRectF> stored = DQRectString::parse(defaults.stringForKey(kCenterPositionKey))) {
        const QPointF center = stored->topLeft();
        const QPoint topLeft(qRound(center.x()) - halfUp(windowSize.width()),
                             qRound(center.y()) - halfUp(windowSize.height()));
        if (titleBarIsOnAScreen(QRect(topLeft, windowSize))) {
            move(topLeft);
            return;
        }
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + int(std::ceil((area.width() - windowSize.width()) / 2.0)),
         area.y() + int(std::ceil((area.height() - windowSize.height()) / 2.0)));
}

void DQMainWindow::observeApplicationAndNotifications()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { displayWindowAndTitlebar(); });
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
    m_preparedForAnimation = false;
    m_initialSize = size();
    m_toggleFullScreen = false;
    m_sharingIsActive = false;
    raiseWindowChrome();
    layoutGrips();
    updateGripsVisibility();
    updateWindowShape();
}

// --- title bar -----------------------------------------------------------------------------------

void DQMainWindow::setTitleBarHeight(double height)
{
    const double newHeight = std::max(height, minimumTitlebarHeight());
    if (newHeight != m_titleBarHeight) {
        m_titleBarHeight = newHeight;
        recalculateFrameForTitleBarView();
        layoutTrafficLightsAndContent();
        displayWindowAndTitlebar();
    }
    bool &seasonalDone = seasonalSetupDone();
    if (!seasonalDone) {
        seasonalDone = true;
        setUpHalloweenImages();
        setUpCyberMonBanner();
    }
    if (m_windowTitleImage && !m_windowTitleImage->parentWidget() && m_titleBarView) {
        const QSize imageSize = m_windowTitleImage->size();
        m_windowTitleImage->setParent(m_titleBarView);
        const int x = int(std::ceil((m_titleBarView->width() - imageSize.width()) / 2.0)) - 2;
        m_windowTitleImage->move(x, m_titleBarView->height() - imageSize.height());
        m_windowTitleImage->show();
    }
}

void DQMainWindow::setTitleBarView(TLTitlebarView *view)
{
    if (!view || view == m_titleBarView)
        return;
    delete m_titleBarView;
    m_titleBarView = view;
    recalculateFrameForTitleBarView();
    insertTitleBarView(view);
    view->show();
    raiseWindowChrome();
    layoutTrafficLightsAndContent();
    updateWindowShape();
    displayWindowAndTitlebar();
}

void DQMainWindow::recalculateFrameForTitleBarView()
{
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
    const int buttonBottom = int(std::floor(barHeight / 2.0 - DQWindowButton::kHeight / 2.0));
    const int buttonTop = barHeight - buttonBottom - DQWindowButton::kHeight;
    const int barTop = m_titleBarView ? m_titleBarView->y() : 0;
    // The group's buttons reach 2 points above the group itself.
    const int groupTop = barTop + buttonTop + (DQWindowButton::kHeight - BRTrafficLightsView::kHeight);
    m_standardButtons->move(kStandardButtonsX, groupTop);
}

void DQMainWindow::raiseWindowChrome()
{
    m_standardButtons->raise();
    for (DQWindowResizeGrip *grip : m_grips)
        grip->raise();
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
    if (m_owner)
        m_owner->prepareWindowForMiniaturize();
    showMinimized();
}

void DQMainWindow::setFrame(const QRect &frame, bool display, bool animate)
{
    Q_UNUSED(display);
    if (m_sharingIsActive)
        return;
    // A frame set by the program is no part of a drag the desktop may still be reporting.
    m_sinceSystemResizeEnded.invalidate();
    if (m_frameAnimation)
        m_frameAnimation->stop();
    if (!animate || !isVisible()) {
        setGeometry(frame);
        return;
    }
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setEndValue(frame);
    animation->setDuration(kFrameAnimationMs);
    animation->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
    m_frameAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DQMainWindow::setStyleMask(StyleMask mask)
{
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
    const quint64 generation = ++m_titleBarGeneration;
    auto later = [this, generation](int milliseconds, std::function<void()> step) {
        QTimer::singleShot(milliseconds, this, [this, generation, step = std::move(step)] {
            if (generation == m_titleBarGeneration)
                step();
        });
    };
    TLTitlebarView *bar = m_titleBarView;
    if (results) {
        if (!m_preparedForAnimation && bar) {
            const int barHeight = bar->height();
            const int backWidth = m_backButton ? m_backButton->width() : 0;
            if (m_backButton) {
                m_backButton->setParent(bar);
                m_backButton->move(kBackButtonX, barHeight - kBackButtonBottom - m_backButton->height());
            }
            int searchX = bar->width() - kSearchRightMargin;
            if (m_searchView) {
                const auto [bottom, height] = searchViewPlacement();
                const int searchWidth = m_searchView->width();
                searchX = bar->width() - searchWidth - kSearchRightMargin;
                m_searchView->setParent(bar);
                m_searchView->setGeometry(searchX, barHeight - bottom - height, searchWidth, height);
            }
            if (m_topControls) {
                const int left = kBackButtonX + backWidth;
                const QSize controlsSize = m_topControls->size();
                const int x = left + int(std::ceil((searchX - left - controlsSize.width()) / 2.0));
                m_topControls->setParent(bar);
                m_topControls->move(x, barHeight - kTopControlsBottom - controlsSize.height());
            }
            for (QWidget *view : {m_backButton.data(), m_searchView.data(), m_topControls.data()}) {
                if (!view)
                    continue;
                DQViewAlpha::setAlphaValue(view, 0);
                view->show();
            }
            if (m_collectorView)
                m_collectorView->update();
            prepareViewsForAnimating();
        } else if (m_preparedForAnimation) {
            for (QWidget *view : {m_collectorView.data(), m_searchView.data(), m_backButton.data(),
                                  static_cast<QWidget *>(m_autoCollectButton.data()), m_eraseButton.data()}) {
                if (view)
                    view->show();
            }
            if (m_putBackButton && m_owner && m_owner->collectorNotEmpty())
                m_putBackButton->show();
        }
        if (m_windowTitleImage)
            DQViewAlpha::animateAlphaValue(m_windowTitleImage, 0);
        if (m_shouldShowHalloweenImages && m_halloweenTop)
            DQViewAlpha::animateAlphaValue(m_halloweenTop, 0);
        if (m_shouldShowCyberMonImages && m_cyberView) {
            m_cyberView->setHidden(true);
            later(kRemoveBannerMs, [this] {
                if (m_cyberView)
                    m_cyberView->setParent(nullptr);
            });
        }
        later(kFadeInControlsMs, [this] { fadeInTitleBarViews(); });
        m_canEnterFullScreen = true;
        layoutTrafficLightsAndContent();
        return;
    }

    if (m_windowTitleImage)
        DQViewAlpha::animateAlphaValue(m_windowTitleImage, 1);
    if (m_shouldShowHalloweenImages && m_halloweenTop)
        DQViewAlpha::animateAlphaValue(m_halloweenTop, 0.65);
    if (m_shouldShowCyberMonImages && m_cyberView) {
        if (m_cyberView->parentWidget() != frameView())
            m_cyberView->setParent(frameView());
        m_cyberView->raise();
        m_cyberView->setHidden(false);
        raiseWindowChrome();
    }
    fadeOutTitleBarViews();
    later(kHideControlsMs, [this] { hideTitleBarControls(); });
    m_canEnterFullScreen = false;
    layoutTrafficLightsAndContent();
}

void DQMainWindow::prepareViewsForAnimating()
{
    if (m_windowTitleImage && !m_titleImageOriginAnimation) {
        auto *animation = new QPropertyAnimation(m_windowTitleImage, "pos", m_windowTitleImage);
        animation->setDuration(kTitleImageMoveMs);
        animation->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
        m_titleImageOriginAnimation = animation;
    }
    m_preparedForAnimation = true;
}

std::vector<QWidget *> DQMainWindow::fadedTitleBarViews() const
{
    std::vector<QWidget *> views;
    for (QWidget *view : {m_collectorView.data(), m_searchView.data(), m_backButton.data(),
                          static_cast<QWidget *>(m_autoCollectButton.data()), m_eraseButton.data(),
                          m_topControls.data(), m_putBackButton.data()}) {
        if (view)
            views.push_back(view);
    }
    return views;
}

void DQMainWindow::fadeTitleBarViewsIn(bool fadeIn)
{
    for (QWidget *view : fadedTitleBarViews())
        DQViewAlpha::animateAlphaValue(view, fadeIn ? 1.0 : 0.0);
    if (m_titleBarView) {
        m_titleBarView->setResultsActive(fadeIn);
        m_titleBarView->updateGraphics();
    }
}

void DQMainWindow::fadeInTitleBarViews()
{
    fadeTitleBarViewsIn(true);
}

void DQMainWindow::fadeOutTitleBarViews()
{
    fadeTitleBarViewsIn(false);
}

void DQMainWindow::hideTitleBarControls()
{
    // The top controls stay: at alpha 0 they are out of sight anyway.
    for (QWidget *view :
         {m_collectorView.data(), m_searchView.data(), m_backButton.data(),
          static_cast<QWidget *>(m_autoCollectButton.data()), m_eraseButton.data(), m_putBackButton.data()}) {
        if (view)
            view->hide();
    }
}

void DQMainWindow::makeInfoPanelVisible(bool visible)
{
    // 3, not 1: the collector button is back at full strength a third of the way into the fade.
    if (m_collectorView)
        DQViewAlpha::animateAlphaValue(m_collectorView, visible ? 3.0 : 0.0);
    if (m_backButton) {
        DQViewAlpha::animateAlphaValue(m_backButton, visible ? 1.0 : 0.0);
        m_backButton->setEnabled(visible);
    }
    if (m_putBackButton)
        DQViewAlpha::animateAlphaValue(m_putBackButton, visible ? 1.0 : 0.0);
}

QRectF DQMainWindow::frameOfCollectorView() const
{
    if (!m_collectorView)
        return QRectF();
    const QRect frame(m_collectorView->mapTo(this, QPoint(0, 0)), m_collectorView->size());
    // 20 x 5 just above the middle of the button, 50 points in from its right end.
    const qreal middle = frame.y() + frame.height() / 2.0;
    return QRectF(frame.x() + frame.width() - 50, middle - 5, 20, 5);
}

void DQMainWindow::makeSearchKey()
{
    if (!m_searchView || m_searchView->isHidden())
        return;
    QWidget *field = qobject_cast<DQSearchField *>(m_searchView);
    if (!field)
        field = m_searchView->findChild<DQSearchField *>();
    (field ? field : m_searchView.data())->setFocus(Qt::ShortcutFocusReason);
}

void DQMainWindow::toggleFullScreenPerformed()
{
    m_toggleFullScreen = true;
}

void DQMainWindow::updateAutocollectState()
{
    if (!m_autoCollectButton)
        return;
    m_autoCollectButton->setCheckable(true);
    m_autoCollectButton->setChecked(!m_autoCollectButton->isChecked());
}

// --- seasonal extras -----------------------------------------------------------------------------

void DQMainWindow::setUpHalloweenImages()
{
    if (!m_shouldShowHalloweenImages || !m_titleBarView)
        return;
    const int number = int(QRandomGenerator::global()->bounded(3)) + 1;
    const QString base = QStringLiteral("HalloweenPumpkin%1").arg(number);
    const qreal ratio = devicePixelRatioF();

    auto *top = new DQDragWindowView(m_titleBarView);
    const QPixmap topImage = DQNamedImages::pixmap(base + QStringLiteral("Top"), QSize(), ratio);
    top->setPixmap(topImage);
    const QSize topSize = topImage.deviceIndependentSize().toSize();
    top->setGeometry(0, m_titleBarView->height() - 4 - topSize.height(), topSize.width(), topSize.height());
    DQViewAlpha::setAlphaValue(top, 0.65);
    top->show();
    m_halloweenTop = top;

    QWidget *holder = m_bgView ? m_bgView->parentWidget() : nullptr;
    if (!holder)
        return;
    auto *bottom = new DQDragWindowView(holder);
    const QPixmap bottomImage = DQNamedImages::pixmap(base + QStringLiteral("Bottom"), QSize(), ratio);
    bottom->setPixmap(bottomImage);
    const QSize bottomSize = bottomImage.deviceIndependentSize().toSize();
    bottom->setGeometry(0, holder->height() - bottomSize.height(), bottomSize.width(), bottomSize.height());
    DQViewAlpha::setAlphaValue(bottom, 0.65);
    // Just above the background view: under whatever came after it.
    const QObjectList siblings = holder->children();
    const qsizetype index = siblings.indexOf(m_bgView.data());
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

void DQMainWindow::setUpCyberMonBanner()
{
    m_shouldShowCyberMonImages = m_owner && m_owner->shouldShowCyberMonPromos();
    if (!m_shouldShowCyberMonImages)
        return;
    QWidget *holder = frameView();
    QWidget *banner = m_owner->makeCyberMonView(holder);
    if (!banner)
        return;
    constexpr int kBannerWidth = 243;
    constexpr int kBannerHeight = 61;
    constexpr int kBannerBottom = 397;
    const int barWidth = m_titleBarView ? m_titleBarView->width() : width();
    banner->setParent(holder);
    banner->setGeometry(barWidth - kBannerWidth, holder->height() - kBannerBottom - kBannerHeight, kBannerWidth,
                        kBannerHeight);
    banner->raise();
    banner->show();
    m_cyberView = banner;
    raiseWindowChrome();
}

// --- closing -------------------------------------------------------------------------------------

bool DQMainWindow::windowShouldClose()
{
    if (!m_owner)
        return true;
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
    auto *box = new QMessageBox(this);
    box->setObjectName(objectName);
    box->setIcon(QMessageBox::Warning);
    // Our own texts, shown as they are: never read as markup or as a format.
    box->setTextFormat(Qt::PlainText);
    box->setText(DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_QuitingDupliqaQuestion")));
    box->setInformativeText(
        DQLocalizedStrings::localizedString(QStringLiteral("AlertAdditionalText_QuitingDupliqaQuestion")));
    const QString buttons = QStringLiteral("Buttons");
    QPushButton *continueButton =
        box->addButton(DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_ContinueScan"), buttons),
                       QMessageBox::RejectRole);
    QPushButton *quitButton =
        box->addButton(DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_QuitDupliqa"), buttons),
                       QMessageBox::DestructiveRole);
    continueButton->setObjectName(QStringLiteral("ContinueScanButton"));
    quitButton->setObjectName(QStringLiteral("QuitDupliqaButton"));
    box->setDefaultButton(continueButton);
    box->setEscapeButton(continueButton);
    QPointer<QAbstractButton> quit(quitButton);
    const bool begun = beginSheet(box, [box, quit, done = std::move(done)](int) {
        const bool quitChosen = box->clickedButton() && box->clickedButton() == quit;
        box->deleteLater();
        done(quitChosen);
    });
    if (!begun)
        delete box;
    return begun;
}

void DQMainWindow::sheetDidEnd(int returnCode)
{
    if (!m_owner)
        return;
    if (returnCode == kAlternateReturn) {
        m_owner->setTerminationStatus(DQTerminationStatusQuit);
        // Asked again, the window now answers YES; the application ends with its last window.
        close();
        return;
    }
    m_owner->setTerminationStatus(DQTerminationStatusNone);
}

bool DQMainWindow::beginSheet(QDialog *sheet, std::function<void(int)> completion)
{
    if (!sheet || m_attachedSheet)
        return false;
    if (sheet->parentWidget() != this)
        sheet->setParent(this, sheet->windowFlags() | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    m_attachedSheet = sheet;
    windowWillBeginSheet();
    QPointer<QDialog> guarded(sheet);
    connect(
        sheet, &QDialog::finished, this,
        [this, guarded, completion = std::move(completion)](int result) {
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
    const QRect placed = windowWillPositionSheet(sheet, proposed);
    sheet->move(mapToGlobal(QPoint((width() - sheet->width()) / 2, placed.top())));
    return true;
}

void DQMainWindow::windowWillBeginSheet()
{
    DQWindowButton *close = m_standardButtons->closeButton();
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
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// --- full screen ---------------------------------------------------------------------------------

void DQMainWindow::toggleFullScreen()
{
    if (isFullScreen()) {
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

void DQMainWindow::moveBackButtonX(int x, bool animated)
{
    if (m_backButton)
        DQViewSlide::moveTo(m_backButton, QPoint(x, m_backButton->y()), animated, m_backButtonAnimation);
}

QWidget *DQMainWindow::replaceContentView(QPointer<QWidget> &current, QWidget *view, QWidget *container,
                                          const QRect &frame)
{
    QWidget *previous = current;
    if (view == previous)
        return nullptr;
    if (previous) {
        previous->hide();
        previous->setParent(nullptr);
    }
    current = view;
    if (!view)
        return previous;
    view->setParent(container);
    view->setGeometry(frame);
    // The title bar lies on top of the content's first points, so the controls in it stay usable.
    if (m_titleBarView && m_titleBarView->parentWidget() == container)
        view->stackUnder(m_titleBarView);
    view->show();
    raiseWindowChrome();
    return previous;
}

// --- position and size memory --------------------------------------------------------------------

void DQMainWindow::storeCenterPosition()
{
    const QPointF center(x() + halfUp(width()), y() + halfUp(height()));
    DQUserDefaults::standard().setString(kCenterPositionKey, DQRectString::toString(QRectF(center, QSizeF(0, 0))));
}

void DQMainWindow::windowDidMove()
{
    storeCenterPosition();
}

void DQMainWindow::windowDidEndLiveResize()
{
    storeCenterPosition();
    if (!m_owner || !isResultsWindowState(m_owner->windowState()))
        return;
    const QString bounds = DQRectString::toString(QRectF(0, 0, width(), height()));
    if (bounds != DQRectString::toString(QRectF(QPointF(0, 0), QSizeF(m_initialSize))))
        DQUserDefaults::standard().setString(kResultsBoundsKey, bounds);
}

// --- resizing at the edges -----------------------------------------------------------------------

Qt::Edges DQMainWindow::resizeEdgesAt(const QSize &size, const QPoint &pos)
{
    if (!QRect(QPoint(0, 0), size).contains(pos))
        return {};
    const bool nearLeft = pos.x() < kResizeCornerSize;
    const bool nearRight = pos.x() >= size.width() - kResizeCornerSize;
    const bool nearTop = pos.y() < kResizeCornerSize;
    const bool nearBottom = pos.y() >= size.height() - kResizeCornerSize;
    Qt::Edges edges;
    if ((nearLeft || nearRight) && (nearTop || nearBottom)) {
        edges |= nearLeft ? Qt::LeftEdge : Qt::RightEdge;
        edges |= nearTop ? Qt::TopEdge : Qt::BottomEdge;
        return edges;
    }
    if (pos.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= size.width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    else if (pos.y() >= size.height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::Edges DQMainWindow::resizeEdgesAt(const QPoint &pos) const
{
    if (!m_styleMask.testFlag(Resizable) || isFullScreen() || isMaximized())
        return {};
    return resizeEdgesAt(size(), pos);
}

void DQMainWindow::layoutGrips()
{
    const int w = width();
    const int h = height();
    const int corner = kResizeCornerSize;
    const int margin = kResizeMargin;
    for (DQWindowResizeGrip *grip : m_grips) {
        const Qt::Edges edges = grip->edges();
        const bool left = edges.testFlag(Qt::LeftEdge);
        const bool right = edges.testFlag(Qt::RightEdge);
        const bool top = edges.testFlag(Qt::TopEdge);
        const bool bottom = edges.testFlag(Qt::BottomEdge);
        QRect frame;
        if ((left || right) && (top || bottom))
            frame = QRect(left ? 0 : w - corner, top ? 0 : h - corner, corner, corner);
        else if (top || bottom)
            frame = QRect(corner, top ? 0 : h - margin, w - 2 * corner, margin);
        else
            frame = QRect(left ? 0 : w - margin, corner, margin, h - 2 * corner);
        grip->setGeometry(frame);
    }
}

void DQMainWindow::updateGripsVisibility()
{
    const bool resizable = m_styleMask.testFlag(Resizable) && !isFullScreen() && !isMaximized();
    for (DQWindowResizeGrip *grip : m_grips)
        grip->setVisible(resizable);
}

void DQMainWindow::updateWindowShape()
{
    // The title bar's rounded top corners are the window's own: outside them the desktop shows.
    const bool rounded = platformShapesWindows() && !isFullScreen() && !isMaximized();
    if (rounded) {
        const QPainterPath outline =
            TLTitlebarView::clippingPathWithRect(QRectF(rect()), TLTitlebarView::kCornerRadius);
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
    if (m_titleBarView)
        m_titleBarView->setRoundedCorners(rounded);
}

void DQMainWindow::beginLiveResize(Qt::Edges edges, const QPointF &globalPosition)
{
    if (!m_styleMask.testFlag(Resizable) || isFullScreen() || edges == Qt::Edges())
        return;
    m_liveResize = true;
    m_liveResizeEdges = edges;
    if (QWindow *handle = windowHandle(); handle && handle->startSystemResize(edges)) {
        m_systemLiveResize = true;
        m_liveResizeEndTimer.start();
        return;
    }
    m_systemLiveResize = false;
    m_resizeStartGlobal = globalPosition;
    m_resizeStartGeometry = geometry();
}

void DQMainWindow::continueLiveResize(const QPointF &globalPosition)
{
    if (!m_liveResize || m_systemLiveResize)
        return;
    const QPoint delta = (globalPosition - m_resizeStartGlobal).toPoint();
    QRect frame = m_resizeStartGeometry;
    const QSize minimum = minimumSize();
    const QSize maximum = maximumSize();
    if (m_liveResizeEdges.testFlag(Qt::LeftEdge)) {
        const int width = std::clamp(frame.width() - delta.x(), minimum.width(), maximum.width());
        frame.setLeft(frame.right() + 1 - width);
    } else if (m_liveResizeEdges.testFlag(Qt::RightEdge)) {
        frame.setWidth(std::clamp(frame.width() + delta.x(), minimum.width(), maximum.width()));
    }
    if (m_liveResizeEdges.testFlag(Qt::TopEdge)) {
        const int height = std::clamp(frame.height() - delta.y(), minimum.height(), maximum.height());
        frame.setTop(frame.bottom() + 1 - height);
    } else if (m_liveResizeEdges.testFlag(Qt::BottomEdge)) {
        frame.setHeight(std::clamp(frame.height() + delta.y(), minimum.height(), maximum.height()));
    }
    setGeometry(frame);
}

void DQMainWindow::finishManualLiveResize()
{
    if (!m_liveResize || m_systemLiveResize)
        return;
    m_liveResize = false;
    windowDidEndLiveResize();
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
    windowDidResize();
    layoutGrips();
    updateWindowShape();
    if (m_systemLiveResize) {
        if (m_liveResize) {
            m_liveResizeEndTimer.start();
        } else if (m_sinceSystemResizeEnded.isValid() && m_sinceSystemResizeEnded.elapsed() < kLiveResizeGraceMs) {
            m_liveResize = true;
            m_liveResizeEndTimer.start();
        }
    }
}

void DQMainWindow::windowDidResize()
{
    if (m_titleBarView)
        m_titleBarView->setGeometry(0, m_titleBarView->y(), width(), qRound(m_titleBarHeight));
    layoutTitleBarControlsForWidth();
    layoutTrafficLightsAndContent();
}

void DQMainWindow::layoutTitleBarControlsForWidth()
{
    // The controls keep their places relative to the bar's edges as the window grows and shrinks:
    // the title artwork centred, the search view at the right, the top controls between the back
    // button and the search view.
    TLTitlebarView *bar = m_titleBarView;
    if (!bar)
        return;
    if (m_windowTitleImage && m_windowTitleImage->parentWidget() == bar) {
        const int x = int(std::ceil((bar->width() - m_windowTitleImage->width()) / 2.0)) - 2;
        m_windowTitleImage->move(x, m_windowTitleImage->y());
    }
    if (!m_preparedForAnimation)
        return;
    int searchX = bar->width() - kSearchRightMargin;
    if (m_searchView && m_searchView->parentWidget() == bar) {
        searchX = bar->width() - m_searchView->width() - kSearchRightMargin;
        m_searchView->move(searchX, m_searchView->y());
    }
    if (m_topControls && m_topControls->parentWidget() == bar) {
        const int left = kBackButtonX + (m_backButton ? m_backButton->width() : 0);
        const int x = left + int(std::ceil((searchX - left - m_topControls->width()) / 2.0));
        m_topControls->move(x, m_topControls->y());
    }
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
    if (fullScreen == m_fullScreenReported)
        return;
    // The desktop (a keyboard shortcut, say) may change the state without asking us first.
    if (!m_fullScreenWillStepDone) {
        if (fullScreen)
            windowWillEnterFullScreen();
        else
            windowWillExitFullScreen();
    }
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
    move(m_moveStartPosition + (event->globalPosition() - m_moveStartGlobal).toPoint());
}

void DQMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_manualMove || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_manualMove = false;
}
