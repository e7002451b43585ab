#pragma once

#include "shell/DQEmailSubscriber.h"
#include "shell/DQTutorialWindow.h"
#include "shell/DQWellcomeTutorialViewModel.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class DQCorneredBGView;
class DQSmartMovableView;
class DQTutorialScriptBridge;
class DQUserDefaults;
class DQWebView;
class QPropertyAnimation;
class QToolButton;

// Drives the welcome tour and the newsletter sign-up window: a bundled page in a web view over a
// gliding background, talking to us through the script object "controller" (launch(),
// email_(address), selectPage_(number)); we answer by running "subscribeHandler('ok')",
// "subscribeHandler('error')" or "__gotopage( 5 )" in the page.
//
// The window ends by posting "ShowScanWindow" (no object, at most once per controller); the
// application delegate then closes and releases a window running in separate mode (Help menu,
// sign-up step) or turns the first-run tour over to the scan window. Whoever holds the controller
// may release it right inside that notification: the window goes on the next pass of the event
// loop, and the controller's delayed steps die with it.
//
// Main thread only.
class DQTutorialWindowController : public QObject
{
    Q_OBJECT

public:
    static const QString ShowScanWindowNotification; // "ShowScanWindow"
    static const QString ScriptObjectName;           // "controller"
    static const QString ScreenName;                 // "Intro Tutorial"
    static const QString ForceSubscriptionShownKey;  // "ForceSubscriptionShown"
    static constexpr qint64 SubscriptionPage = 5;
    static constexpr int ClosingDelayAfterSuccess = 2400; // milliseconds
    static constexpr int ClosingDelayAfterFailure = 3400;
    static QSize windowSize() { return {760, 460}; }
    // The band along the window's top that drags it; the pages keep their controls below it.
    static constexpr int DragBandHeight = 44;

    struct Environment
    {
        // Default: the shared analytics tracker.
        std::function<void(const QVariantMap &parameters)> trackEvent;
        std::function<void(const QString &screen)> trackView;
        // Default: a subscriber on the shared settings.
        std::function<std::unique_ptr<DQEmailSubscriber>()> makeSubscriber;
    };

    // Builds the window (hidden) and starts loading the model's page.
    explicit DQTutorialWindowController(const DQWellcomeTutorialViewModel &viewModel);
    DQTutorialWindowController(const DQWellcomeTutorialViewModel &viewModel, Environment environment,
                               QObject *parent = nullptr);
    ~DQTutorialWindowController() override;

    const DQWellcomeTutorialViewModel &viewModel() const { return m_viewModel; }
    qint64 currentPage() const { return m_currentPage; }
    bool runningInSeparateMode() const { return m_runningInSeparateMode; }
    void setRunningInSeparateMode(bool separate) { m_runningInSeparateMode = separate; }
    DQEmailSubscriber *emailSubscriber() const { return m_emailSubscriber.get(); }

    DQTutorialWindow *window() const { return m_window; }
    DQWebView *tutorialView() const { return m_tutorialView; }
    DQCorneredBGView *backgroundView() const { return m_backgroundView; }
    DQSmartMovableView *movableView() const { return m_movableView; }
    QToolButton *closeButton() const { return m_closeButton; }
    bool isPageLoaded() const { return m_pageLoaded; }

    // Centres the window, brings it (and the application) to the front and fades it in once the
    // page has loaded.
    void showWindow();
    // Hides the window (the delegate's close of a window in separate mode).
    void close();

    // The window's close command: on the tour, the first close goes to the sign-up page; a close
    // there, or on the sign-up window, ends the window.
    void closeTutorial();

    // The page's commands (through the script object).
    void launch();
    void email(const QString &address);
    void selectPage(qint64 page);

    // The answer of this window's own sign-up.
    void connectionOK();
    void connectionFailed();

    void showSubscriptionStep();
    // Posts "ShowScanWindow" on the next pass of the event loop.
    void postClosingNotification();

    // The application delegate's Help-menu command: reports it, then brings the held controller
    // forward or makes, keeps and shows one for the tour in separate mode.
    static void showWelcomeTutorial(std::unique_ptr<DQTutorialWindowController> &held);
    static void showWelcomeTutorial(std::unique_ptr<DQTutorialWindowController> &held, Environment environment);
    // The delegate's answer to every scan start: offers the sign-up window once, to a user whose
    // sign-up never ended, from the second launch on, while no tutorial window is held. Answers
    // whether it did.
    static bool showSubscriptionWindowIfNeeded(std::unique_ptr<DQTutorialWindowController> &held,
                                               DQUserDefaults &defaults);
    static bool showSubscriptionWindowIfNeeded(std::unique_ptr<DQTutorialWindowController> &held,
                                               DQUserDefaults &defaults, Environment environment);

private:
    void setupTutorial();
    void pageLoadFinished();
    void fadeIn();
    void trackSkip(const QString &label);
    void postShowScanWindowNow();

    DQWellcomeTutorialViewModel m_viewModel;
    Environment m_environment;
    qint64 m_currentPage = 0;
    bool m_runningInSeparateMode = false;
    bool m_pageLoaded = false;
    bool m_shown = false;
    bool m_closingPosted = false;
    std::unique_ptr<DQEmailSubscriber> m_emailSubscriber;

    DQTutorialScriptBridge *m_bridge;
    QPointer<DQTutorialWindow> m_window;
    DQCorneredBGView *m_backgroundView;
    DQWebView *m_tutorialView;
    DQSmartMovableView *m_movableView;
    QToolButton *m_closeButton;
    QPropertyAnimation *m_fadeAnimation;
};
