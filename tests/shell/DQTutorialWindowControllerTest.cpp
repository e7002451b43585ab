/*
 * Drives the tutorial and sign-up windows with their pages running in a web engine. The controller
 * moves a background picture with the page number, takes commands from the page over a web
 * channel, reports analytics events and posts a notification when the scan window is due. The
 * fixture stands in for the surroundings: events land in lists, sign-ups go to a local HTTP server
 * and the notification is counted. Page and controller talk asynchronously, so tests that need a
 * page begin with openWindow, which waits for both sides, and then spin the event loop until the
 * expected state appears.
 */
#include "shell/DQTutorialWindowController.h"

#include "DQWebTestSupport.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQWebPage.h"
#include "platform/ui/DQWebView.h"
#include "shell/DQCorneredBGView.h"
#include "shell/DQEmailSubscriber.h"
#include "shell/DQTutorialScriptBridge.h"
#include "shell/DQTutorialWindow.h"
#include "shell/DupliqaAppDelegate.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QSpontaneKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Builds the complete map expected for one event, so comparing against it also catches an extra or
// a missing key.
QVariantMap tutorialEvent(const QString &action, const QString &label)
{
    return {{BRAnalyticsEventCategory, QStringLiteral("Tutorial")},
            {BRAnalyticsEventAction, action},
            {BRAnalyticsEventLabel, label},
            {BRAnalyticsEventValue, 1}};
}

class DQTutorialWindowControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every controller here has a web view, which must not start before the engine is prepared.
        QString why;
        // TearDown runs after a skip as well, with no controller held and m_observer still 0.
        if (!webtest::webEngineWorks(&why))
            GTEST_SKIP() << "Web pages cannot be shown in this environment: " << why.toStdString();
        m_observer = DQNotificationCenter::defaultCenter().addObserver(
            DQTutorialWindowController::ShowScanWindowNotification, nullptr, nullptr,
            [this](const DQNotification &notification) {
                ++m_showScanWindowCount;
                // Lets a test destroy the controller in the middle of its own notification, while
                // its code is still on the call stack. The sender check keeps a notification from
                // another controller from releasing the held one.
                if (m_releaseOnShowScanWindow && notification.sender == m_held.get())
                    m_held.reset();
            });
    }

    void TearDown() override
    {
        // The observer goes first, so nothing posted while the controller is being destroyed
        // reaches the fixture.
        DQNotificationCenter::defaultCenter().removeObserver(m_observer);
        m_held.reset();
        // Windows go on the next pass of the event loop; the web engine wants its pages gone before it stops.
        dqtest::spinFor(50ms);
        // Carries out deletions still waiting from deleteLater, in case spinning the loop has left
        // some over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DQTutorialWindowController::Environment environment()
    {
        DQTutorialWindowController::Environment environment;
        environment.trackEvent = [this](const QVariantMap &parameters) { m_events.append(parameters); };
        environment.trackView = [this](const QString &screen) { m_screens.append(screen); };
        // A factory and not an object, because the subscriber is made only once the page sends an
        // address. That is why emailSubscriber() is still null after a mistyped one.
        environment.makeSubscriber = [this] {
            DQEmailSubscriber::Environment subscriberEnvironment;
            subscriberEnvironment.defaults = &m_defaults;
            subscriberEnvironment.siteHost = [this] { return m_server.host(); };
            subscriberEnvironment.siteArguments = [] { return QStringLiteral("product=Dupliqa"); };
            return std::make_unique<DQEmailSubscriber>(subscriberEnvironment);
        };
        return environment;
    }

    // A controller for the model, shown, with its page loaded and talking to us.
    DQTutorialWindowController &openWindow(const DQWellcomeTutorialViewModel &model)
    {
        m_held = std::make_unique<DQTutorialWindowController>(model, environment());
        m_held->showWindow();
        // EXPECT is used because ASSERT works only in functions that return void. A page that does
        // not load fails the test but lets it run on.
        EXPECT_TRUE(dqtest::spinUntil([&] { return m_held->isPageLoaded(); }, 20s));
        // A loaded page cannot call the host yet: window.controller appears only once the web
        // channel is set up, and a click before that could go nowhere. The null check is needed
        // because typeof null is 'object' in JavaScript.
        EXPECT_TRUE(waitFor(QStringLiteral("typeof window.controller === 'object' && window.controller !== null")));
        return *m_held;
    }

    QWebEnginePage *page() const { return m_held->tutorialView()->page(); }
    QVariant evaluate(const QString &script) const { return webtest::evaluate(page(), script); }
    bool waitFor(const QString &script) const { return webtest::waitForScript(page(), script); }
    // The selector lands between single quotes in the script, so it must not contain one. What the
    // click sets off in the controller comes later, so callers have to wait for it.
    void click(const QString &selector) const
    {
        evaluate(QStringLiteral("document.querySelector('%1').click()").arg(selector));
    }
    // Asks the web page which page it displays, whereas waitForPage asks the controller. Checking
    // both shows that the two sides agree.
    QString shownPage() const
    {
        return evaluate(QStringLiteral("document.querySelector('.page.current').dataset.page")).toString();
    }
    bool waitForPage(qint64 page) const
    {
        return dqtest::spinUntil([&] { return m_held->currentPage() == page; }, 10s);
    }

    void submitAddress(const QString &address) const
    {
        // Setting the value from a script fires no input event, so the page has to read the field
        // when the button is clicked. The address is quoted but not escaped and must hold no quote
        // or backslash.
        evaluate(QStringLiteral("document.querySelector('.signup input').value = %1;"
                                "document.querySelector('.signup button').click()")
                     .arg(QStringLiteral("'") + address + QStringLiteral("'")));
    }

    void snapshot(const QString &name) const
    {
        const QString path = webtest::snapshotPath(name);
        // Without a path no picture is wanted, and returning here spares the test the wait below.
        if (path.isEmpty())
            return;
        dqtest::spinFor(700ms); // page transitions and the background's glide
        m_held->window()->grab().save(path);
    }

    dqtest::TempTree m_tree;
    DQUserDefaults m_defaults{m_tree.filePath(QStringLiteral("defaults.plist"))};
    // Each request is answered with 204, which counts as a sign-up that went through, unless a
    // test sets another status line.
    webtest::LocalHttpServer m_server{"204 No Content"};
    // TearDown resets this and does not leave it to the destructor: the event and screen lists
    // below are destroyed earlier, and the controller's callbacks write into them.
    std::unique_ptr<DQTutorialWindowController> m_held;
    bool m_releaseOnShowScanWindow = false;
    int m_showScanWindowCount = 0;
    QList<QVariantMap> m_events;
    QStringList m_screens;
    DQNotificationCenter::ObserverId m_observer = 0;
};

TEST(DQWellcomeTutorialViewModelTest, theTwoModelsNameTheirPagesAndLayouts)
{
    const DQWellcomeTutorialViewModel intro = DQWellcomeTutorialViewModel::intro();
    const DQWellcomeTutorialViewModel subscribe = DQWellcomeTutorialViewModel::subscribe();
    EXPECT_EQ(intro.fileURL(), QUrl(QStringLiteral("qrc:/pages/welcome_tutorial.html")));
    EXPECT_EQ(intro.nibName(), QStringLiteral("TutorialWindow"));
    EXPECT_EQ(subscribe.fileURL(), QUrl(QStringLiteral("qrc:/pages/subscription.html")));
    EXPECT_EQ(subscribe.nibName(), QStringLiteral("SubscribeWindow"));
    // Equal by layout alone.
    EXPECT_TRUE(DQWellcomeTutorialViewModel(QUrl(QStringLiteral("qrc:/pages/other.html")),
                                            QStringLiteral("SubscribeWindow")) == subscribe);
    EXPECT_FALSE(intro == subscribe);
    // Hashing must follow equality. The address differs here but the layout does not, so the
    // models are equal and need the same hash to be found in a hash table.
    EXPECT_EQ(intro.hash(), DQWellcomeTutorialViewModel(QUrl(), QStringLiteral("TutorialWindow")).hash());
    EXPECT_TRUE(DQWellcomeTutorialViewModel().fileURL().isEmpty());
}

TEST(DQTutorialScriptBridgeTest, thePagesSeeOnlyTheThreeCommands)
{
    const QMetaObject &meta = DQTutorialScriptBridge::staticMetaObject;
    QStringList own;
    // Starting at methodOffset leaves out what QObject declares, so the list holds only the
    // bridge's own methods.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        own.append(QString::fromLatin1(method.methodSignature()));
        EXPECT_EQ(method.access(), QMetaMethod::Public);
        // Q_INVOKABLE methods have this type. A signal or a slot added to the bridge would fail
        // here, since the page could reach it too.
        EXPECT_EQ(method.methodType(), QMetaMethod::Method) << method.methodSignature().constData();
    }
    own.sort();
    EXPECT_EQ(own, QStringList({QStringLiteral("email_(QString)"), QStringLiteral("launch()"),
                                QStringLiteral("selectPage_(int)")}));
    // Equal numbers mean that the class adds no property of its own.
    EXPECT_EQ(meta.propertyOffset(), meta.propertyCount());
    // Rules out a class in between, whose methods would lie below methodOffset and escape the
    // loop.
    EXPECT_EQ(meta.superClass(), &QObject::staticMetaObject);
}

TEST_F(DQTutorialWindowControllerTest, theBackgroundGlidesAPageAtATimeWithinItsEnds)
{
    struct Case
    {
        qint64 page;
        qreal x;
    };
    // From page 0 each time; the picture starts at x = -300.
    const Case cases[] = {{1, -410}, {10, -700}, {-5, 0}, {3, -630}, {0, -300}};
    for (const Case &c : cases) {
        DQTutorialWindowController controller(DQWellcomeTutorialViewModel(), environment());
        EXPECT_EQ(controller.currentPage(), 0);
        controller.selectPage(c.page);
        // The page number is kept as given, even 10 or -5; only the picture is held within limits.
        EXPECT_EQ(controller.currentPage(), c.page);
        // Each page moves the picture by 110 to the left: page 1 gives -300 - 110 = -410 and page
        // 3 gives -630. The result is held between -700 and 0, so page 10 does not reach -1400 and
        // page -5 does not reach 250.
        EXPECT_EQ(controller.backgroundView()->imageOrigin(), QPointF(c.x, -60)) << c.page;
    }
    DQTutorialWindowController controller(DQWellcomeTutorialViewModel(), environment());
    controller.selectPage(10);
    // The step counts from where the picture stands: -700 + 110 = -590. Reckoned from page 0, page
    // 9 would be -1290 and stay clamped at -700.
    controller.selectPage(9); // from the clamped end, one page back
    EXPECT_EQ(controller.backgroundView()->imageOrigin(), QPointF(-590, -60));
    ASSERT_TRUE(dqtest::spinUntil([&] { return !controller.backgroundView()->isMoving(); }, 5s));
    // imageOrigin already holds the target while the picture is gliding. The presented origin is
    // where it is drawn, and the two are sure to agree only when the movement has ended.
    EXPECT_EQ(controller.backgroundView()->presentedImageOrigin(), QPointF(-590, -60));
}

TEST_F(DQTutorialWindowControllerTest, theBridgeOffersThePageOnlyTheNamedMethods)
{
    openWindow(DQWellcomeTutorialViewModel::intro());
    // Everything the page can call or connect to, without the helpers qwebchannel.js adds itself.
    const QStringList members =
        evaluate(QStringLiteral("var helpers = ['propertyUpdate', 'signalEmitted', 'unwrapProperties',"
                                "               'unwrapQObject'];"
                                "Object.keys(controller).filter(function (k) {"
                                "  var v = controller[k];"
                                "  return helpers.indexOf(k) < 0 && (typeof v === 'function' ||"
                                "         (v && typeof v.connect === 'function'));"
                                "}).sort()"))
            .toStringList();
    // QObject's own signals and deleteLater come with every channel object; deleteLater is refused
    // for registered objects (below).
    EXPECT_EQ(members.join(QStringLiteral(" ")).toStdString(),
              "deleteLater deleteLater() destroyed destroyed() destroyed(QObject*) email_ email_(QString) launch "
              "launch() objectNameChanged selectPage_ selectPage_(int)");
    evaluate(QStringLiteral("controller.deleteLater()"));
    dqtest::spinFor(200ms);
    // Had the page's deleteLater been accepted, the deletion would be carried out here at the
    // latest. The selectPage_ call further down then shows that the bridge still answers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(m_held->tutorialView()->scriptObject(), nullptr);
    evaluate(QStringLiteral("controller.selectPage_(3)"));
    EXPECT_TRUE(waitForPage(3));
}

TEST_F(DQTutorialWindowControllerTest, theTourGoesForwardAndBackAndReportsEachPage)
{
    DQTutorialWindowController &controller = openWindow(DQWellcomeTutorialViewModel::intro());
    // Nothing has been clicked yet: the page reports page 1 by itself once it can reach the
    // controller, and the picture takes its first step, from -300 to -410.
    ASSERT_TRUE(waitForPage(1));
    EXPECT_EQ(controller.backgroundView()->imageOrigin().x(), -410);
    EXPECT_TRUE(dqtest::spinUntil([&] { return controller.window()->windowOpacity() >= 1.0; }, 5s));
    // The window is see-through outside its rounded background, opaque inside.
    const QImage seen = controller.window()->grab().toImage();
    EXPECT_EQ(qAlpha(seen.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(seen.pixel(seen.width() - 1, seen.height() - 1)), 0);
    EXPECT_EQ(qAlpha(seen.pixel(seen.width() / 2, seen.height() / 2)), 255);
    snapshot(QStringLiteral("page-1"));
    for (qint64 page = 2; page <= 5; ++page) {
        click(QStringLiteral("[data-action=next]"));
        ASSERT_TRUE(waitForPage(page));
        EXPECT_EQ(shownPage(), QString::number(page));
        snapshot(QStringLiteral("page-%1").arg(page));
    }
    // The picture stops at -700 on page 4, where it would have come to -740, and stays there on
    // page 5. One page back therefore gives -590 and not the -700 seen on page 4 on the way
    // forward.
    EXPECT_EQ(controller.backgroundView()->imageOrigin().x(), -700);
    click(QStringLiteral("[data-action=back]"));
    ASSERT_TRUE(waitForPage(4));
    EXPECT_EQ(shownPage(), QStringLiteral("4"));
    EXPECT_EQ(controller.backgroundView()->imageOrigin().x(), -590);
    EXPECT_TRUE(m_events.isEmpty());
    EXPECT_EQ(m_showScanWindowCount, 0);

    // The last page's button finishes the tour.
    click(QStringLiteral("[data-action=next]"));
    ASSERT_TRUE(waitForPage(5));
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelector('[data-action=next]').textContent")).toString(),
              QStringLiteral("Start Dupliqa"));
    click(QStringLiteral("[data-action=next]"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return m_showScanWindowCount == 1; }, 5s));
    // Finishing the tour without sending an address counts as skipping the sign-up.
    EXPECT_EQ(m_events, QList<QVariantMap>({tutorialEvent(QStringLiteral("Subscribe Skip"), QStringLiteral("Skip"))}));
}

TEST_F(DQTutorialWindowControllerTest, closingTheTourFirstOffersTheSignUpPage)
{
    DQTutorialWindowController &controller = openWindow(DQWellcomeTutorialViewModel::intro());
    click(QStringLiteral("[data-action=next]"));
    ASSERT_TRUE(waitForPage(2));
    // The desktop's close request (a spontaneous close event) is the window's close command, and
    // the window stays.
    QCloseEvent desktopClose;
    // Qt marks events from the window system as spontaneous. This Qt Test helper sets the mark by
    // hand, so the window can take the event for the user's close request.
    QSpontaneKeyEvent::setSpontaneous(&desktopClose);
    // Calls notify directly because QCoreApplication::sendEvent would clear the spontaneous mark
    // first.
    QApplication::instance()->notify(controller.window(), &desktopClose);
    EXPECT_FALSE(desktopClose.isAccepted());
    ASSERT_TRUE(waitForPage(5));
    EXPECT_EQ(shownPage(), QStringLiteral("5"));
    // Gives a window closed or a notification posted by mistake the time to show before the checks
    // below.
    dqtest::spinFor(100ms);
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(m_showScanWindowCount, 0);
    EXPECT_TRUE(m_events.isEmpty());

    // The second close ends it; the holder may let go of the window inside the notification.
    m_releaseOnShowScanWindow = true;
    // A QPointer turns null when its object is deleted, so the window's end can be seen after the
    // controller is gone.
    QPointer<DQTutorialWindow> window = controller.window();
    // The controller is destroyed inside this call, so `controller` dangles afterwards and must
    // not be used again.
    m_held->closeButton()->click();
    EXPECT_EQ(m_showScanWindowCount, 1);
    EXPECT_EQ(m_held, nullptr);
    // The label tells the two ways out apart: "Close" for the window's button, "Skip" for the one
    // in the page.
    EXPECT_EQ(m_events, QList<QVariantMap>({tutorialEvent(QStringLiteral("Subscribe Skip"), QStringLiteral("Close"))}));
    ASSERT_TRUE(dqtest::spinUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        },
        5s));
}

TEST_F(DQTutorialWindowControllerTest, theSignUpWindowClosesAtOnceAndReportsTheWindowOnce)
{
    DQTutorialWindowController &controller = openWindow(DQWellcomeTutorialViewModel::subscribe());
    snapshot(QStringLiteral("subscription"));
    // Unlike the tour, this window has no sign-up page left to offer, so the first close already
    // ends it.
    controller.closeTutorial();
    EXPECT_EQ(m_showScanWindowCount, 1);
    // "No thanks" afterwards is reported, but the window is not handed over a second time.
    click(QStringLiteral("[data-action=launch]"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return m_events.size() == 2; }, 5s));
    // The event has arrived by now; the extra wait gives a wrong second notification time to
    // follow it.
    dqtest::spinFor(200ms);
    EXPECT_EQ(m_showScanWindowCount, 1);
    EXPECT_EQ(m_events, QList<QVariantMap>({tutorialEvent(QStringLiteral("Subscribe Skip"), QStringLiteral("Close")),
                                            tutorialEvent(QStringLiteral("Subscribe Skip"), QStringLiteral("Skip"))}));
}

TEST_F(DQTutorialWindowControllerTest, aSignUpThatGoesThroughThanksTheUserAndHandsOver)
{
    DQTutorialWindowController &controller = openWindow(DQWellcomeTutorialViewModel::intro());
    controller.showSubscriptionStep();
    ASSERT_TRUE(waitForPage(5));
    // The + and the & must reach the server as %2B and %26. A bare & would begin another
    // parameter, and a bare + may be read as a space.
    submitAddress(QStringLiteral("a+b&c@example.com"));
    ASSERT_TRUE(waitFor(QStringLiteral("document.querySelector('.status').classList.contains('ok')")));
    snapshot(QStringLiteral("signed-up"));
    ASSERT_EQ(m_server.requestLines().size(), 1);
    EXPECT_EQ(m_server.requestLines().first(),
              QByteArray("GET /backend/dupliqasignup?email=a%2Bb%26c%40example.com&product=Dupliqa&site=1 HTTP/1.1"));
    EXPECT_FALSE(m_defaults.boolForKey(DQEmailSubscriber::NeedToSubscribeUserKey));
    // Needed beside the check above, since a missing key reads as false too. The stored false
    // records that the sign-up went through.
    EXPECT_TRUE(m_defaults.contains(DQEmailSubscriber::NeedToSubscribeUserKey));
    EXPECT_EQ(m_events, QList<QVariantMap>({tutorialEvent(QStringLiteral("Subscribe Opt-In"), QString())}));
    // The success message stays up for a while: the window is not handed over as soon as it shows,
    // but some seconds later.
    EXPECT_EQ(m_showScanWindowCount, 0);
    ASSERT_TRUE(dqtest::spinUntil([&] { return m_showScanWindowCount == 1; }, 8s));
}

TEST_F(DQTutorialWindowControllerTest, aFailedSignUpSaysSoAndIsKeptForTheNextStart)
{
    m_server.setStatusLine("500 Internal Server Error");
    DQTutorialWindowController &controller = openWindow(DQWellcomeTutorialViewModel::subscribe());
    submitAddress(QStringLiteral("me@example.com"));
    ASSERT_TRUE(waitFor(QStringLiteral("document.querySelector('.status').classList.contains('error')")));
    snapshot(QStringLiteral("sign-up-failed"));
    // After a server error the flag and the address are both stored, which is what a later attempt
    // needs.
    EXPECT_TRUE(m_defaults.boolForKey(DQEmailSubscriber::NeedToSubscribeUserKey));
    EXPECT_EQ(m_defaults.stringForKey(DQEmailSubscriber::UserSubscriptionEmailKey), QStringLiteral("me@example.com"));
    EXPECT_NE(controller.emailSubscriber(), nullptr);
    // A failed sign-up does not hold the user back; the scan window is still asked for.
    ASSERT_TRUE(dqtest::spinUntil([&] { return m_showScanWindowCount == 1; }, 8s));
}

TEST_F(DQTutorialWindowControllerTest, aMistypedAddressIsCaughtInThePage)
{
    DQTutorialWindowController &controller = openWindow(DQWellcomeTutorialViewModel::subscribe());
    submitAddress(QStringLiteral("not an address"));
    ASSERT_TRUE(waitFor(QStringLiteral("document.querySelector('.status').classList.contains('invalid')")));
    snapshot(QStringLiteral("sign-up-invalid"));
    dqtest::spinFor(100ms);
    // No subscriber and no request: the address was stopped in the page, and the wait before this
    // gave a wrong call time to arrive.
    EXPECT_EQ(controller.emailSubscriber(), nullptr);
    EXPECT_TRUE(m_server.requestLines().isEmpty());
}

TEST_F(DQTutorialWindowControllerTest, aRetryFinishingElsewhereLeavesTheOpenWindowAlone)
{
    openWindow(DQWellcomeTutorialViewModel::subscribe());
    m_defaults.setBool(DQEmailSubscriber::NeedToSubscribeUserKey, true);
    m_defaults.setString(DQEmailSubscriber::UserSubscriptionEmailKey, QStringLiteral("earlier@example.com"));
    // This subscriber shares only the defaults and the server with the open window. Its result
    // must not be taken for the window's own sign-up, which would change the status text and hand
    // the window over.
    auto retry = environment().makeSubscriber();
    bool retryFinished = false;
    // Connected before the address is sent, so the signal cannot be missed.
    QObject::connect(retry.get(), &DQEmailSubscriber::subscriptionFinished, retry.get(), [&] { retryFinished = true; });
    retry->subscribeEmail(QStringLiteral("earlier@example.com"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return retryFinished; }, 10s));
    dqtest::spinFor(300ms);
    // The bare class means that none of "ok", "error" and "invalid" was added.
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelector('.status').className")).toString(),
              QStringLiteral("status"));
    EXPECT_EQ(m_showScanWindowCount, 0);
}

TEST_F(DQTutorialWindowControllerTest, theWindowReportsItsScreenWhenItBecomesActive)
{
    DQTutorialWindowController &controller = openWindow(DQWellcomeTutorialViewModel::subscribe());
    controller.window()->activateWindow();
    // Whether a window may become active is up to the window system, so a refusal skips the test
    // and does not fail it.
    if (!dqtest::spinUntil([&] { return controller.window()->isActiveWindow(); }, 2s))
        GTEST_SKIP() << "This platform does not activate windows";
    ASSERT_TRUE(dqtest::spinUntil([&] { return !m_screens.isEmpty(); }, 2s));
    EXPECT_EQ(m_screens.first(), QStringLiteral("Intro Tutorial"));
}

TEST_F(DQTutorialWindowControllerTest, theHelpMenuBringsBackTheHeldTourOrOpensOne)
{
    std::unique_ptr<DQTutorialWindowController> held;
    DQTutorialWindowController::showWelcomeTutorial(held, environment());
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->runningInSeparateMode());
    EXPECT_TRUE(held->viewModel() == DQWellcomeTutorialViewModel::intro());
    EXPECT_TRUE(held->window()->isVisible());
    DQTutorialWindowController *first = held.get();
    held->close();
    EXPECT_FALSE(held->window()->isVisible());
    DQTutorialWindowController::showWelcomeTutorial(held, environment());
    // close() only hid the window and the controller stayed in the holder, so the second call
    // shows the same one again. The event is still reported for each call.
    EXPECT_EQ(held.get(), first);
    EXPECT_TRUE(held->window()->isVisible());
    const QVariantMap shown = tutorialEvent(QStringLiteral("Tutorial Shown From Help Menu"), QString());
    EXPECT_EQ(m_events, QList<QVariantMap>({shown, shown}));
}

TEST_F(DQTutorialWindowControllerTest, theSignUpStepIsOfferedOnceToWhoNeverSignedUp)
{
    // The offer needs a launch count above 1, no stored outcome of a sign-up, no earlier offer and
    // no tutorial in the holder. Each row after the first breaks just one of these; a stored
    // outcome blocks the offer whether it is true or false.
    struct Case
    {
        const char *name;
        QVariant needToSubscribe; // invalid: never ended
        qint64 launchCount;
        bool alreadyShown;
        bool tutorialHeld;
        bool offered;
    };
    const Case cases[] = {
        {"second launch", QVariant(), 2, false, false, true},
        {"first launch", QVariant(), 1, false, false, false},
        {"already offered", QVariant(), 5, true, false, false},
        {"a sign-up failed", true, 5, false, false, false},
        {"a sign-up went through", false, 5, false, false, false},
        {"a tutorial is open", QVariant(), 5, false, true, false},
    };
    for (const Case &c : cases) {
        // Each row has a defaults file of its own, named after the row, so no setting carries
        // over.
        DQUserDefaults defaults(m_tree.filePath(QString::fromLatin1(c.name) + QStringLiteral(".plist")));
        if (c.needToSubscribe.isValid())
            defaults.setBool(DQEmailSubscriber::NeedToSubscribeUserKey, c.needToSubscribe.toBool());
        defaults.setInteger(DupliqaAppDelegate::LaunchCountKey, c.launchCount);
        defaults.setBool(DQTutorialWindowController::ForceSubscriptionShownKey, c.alreadyShown);
        std::unique_ptr<DQTutorialWindowController> held;
        if (c.tutorialHeld)
            held = std::make_unique<DQTutorialWindowController>(DQWellcomeTutorialViewModel(), environment());
        DQTutorialWindowController *before = held.get();
        EXPECT_EQ(DQTutorialWindowController::showSubscriptionWindowIfNeeded(held, defaults, environment()), c.offered)
            << c.name;
        // When nothing is offered the flag must stay as it was. With a tutorial open it remains
        // false, so the offer can still be made later.
        EXPECT_EQ(defaults.boolForKey(DQTutorialWindowController::ForceSubscriptionShownKey),
                  c.offered || c.alreadyShown)
            << c.name;
        if (c.offered) {
            ASSERT_NE(held, nullptr) << c.name;
            EXPECT_TRUE(held->viewModel() == DQWellcomeTutorialViewModel::subscribe());
            EXPECT_TRUE(held->runningInSeparateMode());
            EXPECT_TRUE(held->window()->isVisible());
            // A held tutorial blocks the offer by itself, so the holder is emptied first; the
            // refusal below must then come from the stored flag.
            held.reset();
            // Offered once only.
            EXPECT_FALSE(DQTutorialWindowController::showSubscriptionWindowIfNeeded(held, defaults, environment()));
        } else {
            // Compares pointers: a tutorial already in the holder is neither replaced nor
            // released.
            EXPECT_EQ(held.get(), before) << c.name;
        }
    }
}

} // namespace
