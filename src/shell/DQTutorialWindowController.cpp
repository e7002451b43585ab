/*
 * Shows a bundled page in a frameless window and ends it with a single notification. The
 * constructor builds the hidden window and starts the page load; showWindow() and the end of the
 * load may come in either order, and the later one starts the fade-in. Commands from the page
 * arrive through the bridge, and skipping, a finished sign-up and a close from the sign-up step
 * lead to postShowScanWindowNow(), which a flag lets through once. The static methods create
 * controllers in a pointer the caller owns.
 */
#include "shell/DQTutorialWindowController.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/BRAnalyticsTracker.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQNamedImages.h"
#include "platform/ui/DQWebPage.h"
#include "platform/ui/DQWebView.h"
#include "shell/DQCorneredBGView.h"
#include "shell/DQEmailSubscriber.h"
#include "shell/DQTutorialScriptBridge.h"
#include "shell/DQTutorialWindow.h"
#include "shell/DupliqaAppDelegate.h"
#include "shell/kit/DQSmartMovableView.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

const QString DQTutorialWindowController::ShowScanWindowNotification = QStringLiteral("ShowScanWindow");
const QString DQTutorialWindowController::ScriptObjectName = QStringLiteral("controller");
const QString DQTutorialWindowController::ScreenName = QStringLiteral("Intro Tutorial");
const QString DQTutorialWindowController::ForceSubscriptionShownKey = QStringLiteral("ForceSubscriptionShown");

namespace {

const QString tutorialCategory = QStringLiteral("Tutorial");
const QString subscribeSkipAction = QStringLiteral("Subscribe Skip");
constexpr int fadeInMilliseconds = 220;
constexpr int closeButtonSize = 26;
constexpr int closeButtonMargin = 10;

// Fills in the hooks the caller left empty, so the other methods call them without testing. Hooks
// already set are kept, which makes a second pass over the same environment harmless.
DQTutorialWindowController::Environment completed(DQTutorialWindowController::Environment environment)
{
    if (!environment.trackEvent)
        environment.trackEvent = BRAnalyticsTracker::defaultEventHook();
    if (!environment.trackView)
        environment.trackView = BRAnalyticsTracker::defaultViewHook();
    if (!environment.makeSubscriber)
        environment.makeSubscriber = [] { return std::make_unique<DQEmailSubscriber>(); };
    return environment;
}

QVariantMap tutorialEvent(const QString &action, const QString &label)
{
    return {{BRAnalyticsEventCategory, tutorialCategory},
            {BRAnalyticsEventAction, action},
            {BRAnalyticsEventLabel, label},
            {BRAnalyticsEventValue, 1}};
}

} // namespace

DQTutorialWindowController::DQTutorialWindowController(const DQWellcomeTutorialViewModel &viewModel)
    : DQTutorialWindowController(viewModel, Environment{})
{}

// Members are initialised in the order the class declares them, and the views and the animation
// take m_window, so it must stay declared before them. The order of the views matters too: a later
// child lies on top, giving background, page, drag band, close button.
DQTutorialWindowController::DQTutorialWindowController(const DQWellcomeTutorialViewModel &viewModel,
                                                       Environment environment, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_environment(completed(std::move(environment)))
    , m_bridge(new DQTutorialScriptBridge(this, this))
    , m_window(new DQTutorialWindow(QRect(QPoint(), windowSize())))
    , m_backgroundView(new DQCorneredBGView(m_window))
    , m_tutorialView(new DQWebView(m_window))
    , m_movableView(new DQSmartMovableView(m_window))
    , m_closeButton(new QToolButton(m_window))
    , m_fadeAnimation(new QPropertyAnimation(m_window, "windowOpacity", this))
{
    const bool signUpOnly = m_viewModel == DQWellcomeTutorialViewModel::subscribe();
    m_window->setWindowTitle(DQLocalizedStrings::localizedString(signUpOnly ? QStringLiteral("SubscribeWindowTitle")
                                                                            : QStringLiteral("TutorialWindowTitle")));
    const QRect bounds(QPoint(), windowSize());
    m_backgroundView->setGeometry(bounds);
    m_tutorialView->setGeometry(bounds);
    m_movableView->setGeometry(0, 0, bounds.width(), DragBandHeight);

    const QString closeTitle =
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_CloseTutorial"), QStringLiteral("Buttons"));
    m_closeButton->setIcon(DQNamedImages::icon(QStringLiteral("TutorialCloseButton")));
    m_closeButton->setIconSize(QSize(closeButtonSize, closeButtonSize));
    m_closeButton->setGeometry(bounds.width() - closeButtonSize - closeButtonMargin, closeButtonMargin, closeButtonSize,
                               closeButtonSize);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setToolTip(closeTitle);
    m_closeButton->setAccessibleName(closeTitle);
    // The button sits at x = 760 - 26 - 10 = 724 and y = 10, inside the 44-pixel drag band, so it
    // has to lie above the band to get its clicks.
    m_closeButton->raise();
    connect(m_closeButton, &QToolButton::clicked, this, [this] { closeTutorial(); });
    // A borderless window has no title bar to close it from the keyboard.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window);
    connect(escape, &QShortcut::activated, this, [this] { closeTutorial(); });

    connect(m_window, &DQTutorialWindow::closeRequested, this, [this] { closeTutorial(); });
    connect(m_window, &DQTutorialWindow::didBecomeKey, this, [this] { m_environment.trackView(ScreenName); });

    m_fadeAnimation->setDuration(fadeInMilliseconds);
    m_fadeAnimation->setEndValue(1.0);
    setupTutorial();
}

DQTutorialWindowController::~DQTutorialWindowController()
{
    // The window may be in the middle of one of its own events (the close button's click), so it
    // goes on the next pass of the event loop; the page must not reach the bridge meanwhile.
    m_fadeAnimation->stop();
    if (m_window) {
        // The bridge is a child of this controller and dies with it, while the web view lives on
        // until the deferred deletion.
        m_tutorialView->setScriptObject(QString(), nullptr);
        m_window->hide();
        m_window->deleteLater();
    }
}

void DQTutorialWindowController::setupTutorial()
{
    // Set before the load starts, so that the page can find its script object, and connected
    // before it too, so that no end of a load is missed.
    m_tutorialView->setScriptObject(ScriptObjectName, m_bridge);
    connect(m_tutorialView, &DQWebView::loadFinished, this, [this] { pageLoadFinished(); });
    // The band only drags the window; the pages keep their controls below it.
    m_movableView->setHasMousePassAreas(false);
    m_currentPage = 0;
    const QUrl page = m_viewModel.fileURL();
    if (m_tutorialView->webPage()->isTrustedUrl(page)) {
        m_tutorialView->loadPage(page);
    } else {
        // Without a page the window must still appear, or the user could never close it.
        DQLog::format(QStringLiteral("The tutorial page %@ is not bundled."), page.toString());
        // No load will report back in this branch; with the flag set here, showWindow() fades in
        // at once.
        m_pageLoaded = true;
    }
}

void DQTutorialWindowController::pageLoadFinished()
{
    // A page that failed to load still shows the window, which can then be closed.
    m_pageLoaded = true;
    if (m_shown)
        fadeIn();
}

void DQTutorialWindowController::fadeIn()
{
    // A fade already running or completed is left alone, so a further finished load does not make
    // the window flicker.
    if (!m_window || m_fadeAnimation->state() == QAbstractAnimation::Running || m_window->windowOpacity() >= 1.0)
        return;
    m_fadeAnimation->setStartValue(m_window->windowOpacity());
    m_fadeAnimation->start();
}

void DQTutorialWindowController::showWindow()
{
    if (!m_window)
        return;
    // A fade still running would overwrite the opacity set next.
    m_fadeAnimation->stop();
    m_window->setWindowOpacity(0.0);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), m_window->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_shown = true;
    if (m_pageLoaded)
        fadeIn();
}

// Hides the window without destroying it or posting anything. Clearing m_shown keeps a page that
// finishes loading later from starting a fade on the hidden window.
void DQTutorialWindowController::close()
{
    m_fadeAnimation->stop();
    m_shown = false;
    if (m_window)
        m_window->hide();
}

void DQTutorialWindowController::trackSkip(const QString &label)
{
    m_environment.trackEvent(tutorialEvent(subscribeSkipAction, label));
}

void DQTutorialWindowController::closeTutorial()
{
    // The page number changes when the page reports it through selectPage(), so from page 0 a
    // close asks for page 5, and a close after the page has reported 5 goes on below.
    if (!(m_viewModel == DQWellcomeTutorialViewModel::subscribe()) && m_currentPage != SubscriptionPage) {
        // The tour is not left without being offered the sign-up once.
        showSubscriptionStep();
        return;
    }
    // Reported first: whoever holds this controller may release it when the window is announced.
    trackSkip(QStringLiteral("Close"));
    postShowScanWindowNow();
}

void DQTutorialWindowController::launch()
{
    trackSkip(QStringLiteral("Skip"));
    // Put off to the next pass because the call comes through the bridge, a child of this
    // controller: an observer that released the controller right away would destroy the bridge in
    // the middle of its own call.
    postClosingNotification();
}

void DQTutorialWindowController::email(const QString &address)
{
    // A second sign-up replaces the subscriber; destroying the old one drops its connection, so
    // its answer can no longer arrive.
    m_emailSubscriber = m_environment.makeSubscriber();
    // Connected before the request starts, so that an immediate answer would be heard as well.
    connect(m_emailSubscriber.get(), &DQEmailSubscriber::subscriptionFinished, this, [this](bool succeeded) {
        if (succeeded)
            connectionOK();
        else
            connectionFailed();
    });
    m_emailSubscriber->subscribeEmail(address);
    m_environment.trackEvent(tutorialEvent(QStringLiteral("Subscribe Opt-In"), QString()));
}

void DQTutorialWindowController::selectPage(qint64 page)
{
    // The step is taken before the page is stored: going from 0 to 2 moves the background by 2,
    // going back from 5 to 3 by -2.
    m_backgroundView->moveBGWithPagesDelta(page - m_currentPage);
    m_currentPage = page;
}

void DQTutorialWindowController::connectionOK()
{
    m_tutorialView->evaluateScript(QStringLiteral("subscribeHandler('ok')"));
    // Leaves the page 2.4 seconds to show its answer. If the user closes the window meanwhile,
    // m_closingPosted stops this later hand-over.
    DQMainThread::runAfter(this, ClosingDelayAfterSuccess, [this] { postClosingNotification(); });
}

void DQTutorialWindowController::connectionFailed()
{
    m_tutorialView->evaluateScript(QStringLiteral("subscribeHandler('error')"));
    // A failed sign-up ends the window as well, one second later than a successful one, so the
    // error can be read.
    DQMainThread::runAfter(this, ClosingDelayAfterFailure, [this] { postClosingNotification(); });
}

void DQTutorialWindowController::showSubscriptionStep()
{
    // The number in the script has to match SubscriptionPage, which closeTutorial() compares with
    // the reported page.
    m_tutorialView->evaluateScript(QStringLiteral("__gotopage( 5 )"));
}

void DQTutorialWindowController::postClosingNotification()
{
    DQMainThread::runAfter(this, 0, [this] { postShowScanWindowNow(); });
}

void DQTutorialWindowController::postShowScanWindowNow()
{
    // One window hands over once: a late delayed closing must not run the hand-over a second time.
    if (m_closingPosted)
        return;
    // Set before posting, since an observer may delete this controller inside post(); no member
    // may be touched after that call.
    m_closingPosted = true;
    DQNotificationCenter::defaultCenter().post(ShowScanWindowNotification, this);
}

void DQTutorialWindowController::showWelcomeTutorial(std::unique_ptr<DQTutorialWindowController> &held)
{
    showWelcomeTutorial(held, Environment{});
}

void DQTutorialWindowController::showWelcomeTutorial(std::unique_ptr<DQTutorialWindowController> &held,
                                                     Environment environment)
{
    // Completed here already, because the event below is reported before any controller exists,
    // and also when one is already held.
    environment = completed(std::move(environment));
    environment.trackEvent(tutorialEvent(QStringLiteral("Tutorial Shown From Help Menu"), QString()));
    if (held) {
        // The held window comes forward as it is, on its current page, neither centred again nor
        // faded in.
        if (DQTutorialWindow *window = held->window()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
        return;
    }
    held = std::make_unique<DQTutorialWindowController>(DQWellcomeTutorialViewModel::intro(), std::move(environment));
    held->setRunningInSeparateMode(true);
    held->showWindow();
}

bool DQTutorialWindowController::showSubscriptionWindowIfNeeded(std::unique_ptr<DQTutorialWindowController> &held,
                                                                DQUserDefaults &defaults)
{
    return showSubscriptionWindowIfNeeded(held, defaults, Environment{});
}

bool DQTutorialWindowController::showSubscriptionWindowIfNeeded(std::unique_ptr<DQTutorialWindowController> &held,
                                                                DQUserDefaults &defaults, Environment environment)
{
    // "NeedToSubscribeUser" gets a value once any sign-up request has ended, either way.
    const bool signUpNeverEnded = !defaults.contains(DQEmailSubscriber::NeedToSubscribeUserKey);
    // With no sign-up ended and no window held, launch count 1 gives false, count 2 shows the
    // window, and further calls give false because the shown mark is then set.
    if (!signUpNeverEnded || defaults.integerForKey(DupliqaAppDelegate::LaunchCountKey) < 2 ||
        defaults.boolForKey(ForceSubscriptionShownKey) || held)
        return false;
    held =
        std::make_unique<DQTutorialWindowController>(DQWellcomeTutorialViewModel::subscribe(), std::move(environment));
    held->setRunningInSeparateMode(true);
    held->showWindow();
    defaults.setBool(ForceSubscriptionShownKey, true);
    return true;
}
