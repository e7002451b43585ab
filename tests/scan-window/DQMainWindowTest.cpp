// The contract both main-window classes share: the close question, the window buttons, full
// screen, moving and resizing, the position and size memory and the title-bar controls.

#include "platform/DQLocalizedStrings.h"
#include "platform/DQNotificationCenter.h"
#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQMainWindowTestSupport.h"
#include "scan-window/DQRectString.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQWindowButton.h"
#include "scan-window/DQWindowResizeGrip.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>
#include <thread>

using dqtest::MainWindowRig;
using dqtest::WindowKind;

namespace {

// Runs one set of checks against two window classes through a parameterised fixture. A test builds
// a rig with a fake owner, sets the owner's state, drives the window with calls, clicks or made-up
// mouse events, then compares geometry, stored defaults, alpha values and what the owner recorded.
// The user defaults are shared between tests, so the fixture clears the window's keys around each
// one. Fades and some follow-up work need the event loop, so a check made without spinning also
// demands that the effect is immediate.
const QString kCenterKey = QStringLiteral("MainWindowCenterPosition");
// Both key strings must stay equal to the ones forgetStoredWindowGeometry() removes; otherwise a
// value stored by one test would place or size the window of the next.
const QString kBoundsKey = QStringLiteral("ResultsWindowBounds");

// Reads back what the window wrote. The resize test relies on a key that was never written coming
// back as empty text.
QString stored(const QString &key)
{
    return DQUserDefaults::standard().stringForKey(key);
}

// Presses at `from` on the receiver, drags by `delta` and lets go (global positions follow the drag).
void drag(QWidget *receiver, QPoint from, QPoint delta)
{
    // The global start is taken once, before the press: the receiver may move with the window
    // during the drag, and mapping again later would add that movement to the path.
    const QPointF global = receiver->mapToGlobal(QPointF(from));
    auto send = [receiver](QEvent::Type type, QPointF globalPos, Qt::MouseButtons buttons) {
        // The local position is worked out afresh for each event, since the receiver may have
        // moved since the last one. A move has no causing button, so the held button is passed
        // only in `buttons`.
        QMouseEvent event(type, receiver->mapFromGlobal(globalPos), globalPos,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
    };
    send(QEvent::MouseButtonPress, global, Qt::LeftButton);
    // The way is split in two so that a handler adding the full offset from the press to an
    // already changed size is caught: for a delta of 60 the offsets are 30 and 60, and a 400 wide
    // window would end at 490 instead of 460.
    send(QEvent::MouseMove, global + QPointF(delta) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, global + QPointF(delta), Qt::LeftButton);
    // For a release, `buttons` holds what is still down afterwards, which is nothing.
    send(QEvent::MouseButtonRelease, global + QPointF(delta), Qt::NoButton);
}

// Looks a button up by object name, so the result doesn't depend on the translated title. A null
// sheet or an unknown name gives null, and a caller that clicks the result directly depends on the
// question being up.
QAbstractButton *sheetButton(QDialog *sheet, const char *name)
{
    return sheet ? sheet->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
}

// Clears the stored centre and size before a test, in case an earlier run left some, and again
// afterwards so that other tests start without them. The centring test depends on this.
class MainWindowTest : public ::testing::TestWithParam<WindowKind>
{
protected:
    void SetUp() override { dqtest::forgetStoredWindowGeometry(); }
    void TearDown() override { dqtest::forgetStoredWindowGeometry(); }
};

// The generator ends each test name in the window kind, such as /Tall, so a failure shows which
// class broke. The suffixes must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothWindows, MainWindowTest, ::testing::Values(WindowKind::FullSize, WindowKind::Tall),
                         [](const auto &info) { return std::string(dqtest::kindName(info.param)); });

} // namespace

// --- the close question --------------------------------------------------------------------------

TEST_P(MainWindowTest, closingAsksOnlyWhileAScanRunsAndNoQuitAnswerIsPending)
{
    // Ten states by three statuses give 30 combinations, each with a rig of its own, so a question
    // left open by one can't influence the next.
    for (int state : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10}) {
        for (int status : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", status " << status);
            MainWindowRig rig(GetParam());
            rig.owner.state = DQWindowState(state);
            rig.owner.status = DQTerminationStatus(status);
            rig.show();
            rig.window->close();
            // Both conditions must hold: state 2 with status 0 asks and keeps the window open,
            // while state 2 with status 1 closes at once. The same value serves for window and
            // sheet, because the close is refused exactly when the question appears.
            const bool asks = (state == 1 || state == 2) && status == 0;
            EXPECT_EQ(rig.window->isVisible(), asks);
            EXPECT_EQ(rig.sheet() != nullptr, asks);
            if (asks) {
                EXPECT_TRUE(rig.sheet()->isVisible());
                // Window modal blocks the window the sheet belongs to rather than the whole
                // application.
                EXPECT_EQ(rig.sheet()->windowModality(), Qt::WindowModal);
            }
            // Closing by itself must not record an answer; a write is expected only from a click
            // in the question.
            EXPECT_TRUE(rig.owner.statusWrites.empty());
        }
    }
}

TEST_P(MainWindowTest, theCloseQuestionShowsItsTextsAndQuitClosesOnTheSecondPass)
{
    MainWindowRig rig(GetParam());
    rig.owner.state = DQWindowStateScanningWithFound;
    rig.show();
    rig.window->close();
    // The sheet is handed out as a plain dialog; the cast gives access to the texts and the
    // default button and fails the test if another kind of dialog is attached.
    auto *box = qobject_cast<QMessageBox *>(rig.sheet());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(),
              DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_QuitingDupliqaQuestion")));
    EXPECT_EQ(box->informativeText(),
              DQLocalizedStrings::localizedString(QStringLiteral("AlertAdditionalText_QuitingDupliqaQuestion")));
    // The two comparisons above would also hold if the lookup merely returned its key on both
    // sides; this one rules that out.
    EXPECT_NE(box->text(), QStringLiteral("AlertMessageText_QuitingDupliqaQuestion")) << "the text is in the table";
    QAbstractButton *continueButton = sheetButton(box, "ContinueScanButton");
    QAbstractButton *quitButton = sheetButton(box, "QuitDupliqaButton");
    ASSERT_NE(continueButton, nullptr);
    ASSERT_NE(quitButton, nullptr);
    EXPECT_EQ(continueButton->text(), DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_ContinueScan"),
                                                                          QStringLiteral("Buttons")));
    EXPECT_EQ(quitButton->text(), DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_QuitDupliqa"),
                                                                      QStringLiteral("Buttons")));
    // Return presses the default button, so a hasty key press keeps the scan going.
    EXPECT_EQ(box->defaultButton(), continueButton);
    EXPECT_EQ(box->buttons().size(), 2);

    // Asking again while the question is up neither closes nor asks twice.
    rig.window->close();
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_EQ(rig.window->findChildren<QMessageBox *>().size(), 1);

    // The click has to record Quit and then close again. With a status other than None the
    // condition for asking no longer holds, so the second close goes through. The checks follow
    // without spinning, so all of it must happen inside the click.
    quitButton->click();
    EXPECT_EQ(rig.owner.statusWrites, std::vector<DQTerminationStatus>{DQTerminationStatusQuit});
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_EQ(rig.sheet(), nullptr);
}

TEST_P(MainWindowTest, continueInTheCloseQuestionKeepsTheWindowAndAsksAgainNextTime)
{
    MainWindowRig rig(GetParam());
    rig.owner.state = DQWindowStateScanStarted;
    rig.show();
    rig.window->close();
    ASSERT_NE(rig.sheet(), nullptr);
    sheetButton(rig.sheet(), "ContinueScanButton")->click();
    // Continue writes None although the status was None already. That single write is the recorded
    // answer, and it leaves the condition for asking intact, so the next close asks again.
    EXPECT_EQ(rig.owner.statusWrites, std::vector<DQTerminationStatus>{DQTerminationStatusNone});
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_EQ(rig.sheet(), nullptr);

    rig.window->close();
    EXPECT_NE(rig.sheet(), nullptr) << "the scan still runs, so the question comes again";
}

TEST_P(MainWindowTest, theSheetOpensJustBelowTheTitleBarWithTheCloseButtonOff)
{
    MainWindowRig rig(GetParam());
    rig.owner.state = DQWindowStateScanStarted;
    rig.show();
    DQWindowButton *close = rig.window->standardWindowButtons()->closeButton();
    ASSERT_TRUE(close->isEnabled());
    rig.window->close();
    QDialog *sheet = rig.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(close->isEnabled());
    // A proposal as wide as the window and without height, at the top of the content. Only the top
    // of the answer is checked, and it must be 55.
    const QRect proposed(0, rig.window->contentRectForFrameRect(rig.window->rect()).top(), rig.window->width(), 0);
    EXPECT_EQ(rig.window->windowWillPositionSheet(sheet, proposed).top(), 55);
    // A sheet is a top-level window, so its y is a screen coordinate and the window's own y has to
    // be added. The position may settle only after some events, hence the wait.
    EXPECT_TRUE(dqtest::spinUntil([&] { return sheet->y() == rig.window->y() + 55; }))
        << sheet->y() << " vs window at " << rig.window->y();

    sheetButton(sheet, "ContinueScanButton")->click();
    // Answering must give the close button back, or the window could not be closed with it after
    // Continue.
    EXPECT_TRUE(close->isEnabled());
}

// --- the window buttons --------------------------------------------------------------------------

TEST_P(MainWindowTest, theWindowButtonsCloseMinimiseAndZoomIntoFullScreen)
{
    {
        // Each button gets a window of its own, because closing or minimising leaves the window
        // unusable for the next step.
        MainWindowRig rig(GetParam());
        rig.owner.state = DQWindowStateScanningWithFound;
        rig.show();
        rig.window->standardWindowButtons()->closeButton()->click();
        EXPECT_NE(rig.sheet(), nullptr) << "the close button asks the same question";
        sheetButton(rig.sheet(), "QuitDupliqaButton")->click();
        EXPECT_FALSE(rig.window->isVisible());
    }
    {
        MainWindowRig rig(GetParam());
        rig.show();
        rig.window->standardWindowButtons()->minimizeButton()->click();
        // The owner is told once before the window goes down, which is its chance to prepare.
        EXPECT_EQ(rig.owner.miniaturizePreparations, 1);
        EXPECT_TRUE(rig.window->isMinimized());
    }
    {
        MainWindowRig rig(GetParam());
        rig.show();
        rig.window->setStyleMask(rig.window->styleMask() | DQMainWindow::Resizable);
        DQWindowButton *zoom = rig.window->standardWindowButtons()->zoomButton();
        ASSERT_TRUE(zoom->isEnabled());
        zoom->click();
        // The button is enabled here yet does nothing: the resizable style decides whether it can
        // be pressed, while the view being shown decides whether full screen may start.
        EXPECT_FALSE(rig.window->isFullScreen()) << "no full screen over the scan view";
        rig.showResults();
        zoom->click();
        EXPECT_TRUE(rig.window->isFullScreen());
        // Minimising is off for as long as full screen lasts and must come back with the normal
        // window.
        EXPECT_FALSE(rig.window->standardWindowButtons()->minimizeButton()->isEnabled());
        rig.window->toggleFullScreen();
        EXPECT_FALSE(rig.window->isFullScreen());
        EXPECT_TRUE(rig.window->standardWindowButtons()->minimizeButton()->isEnabled());
    }
}

TEST_P(MainWindowTest, theZoomButtonFollowsTheResizableStyle)
{
    MainWindowRig rig(GetParam());
    // The same button pointer is kept through the style changes, so the existing button must be
    // updated and not replaced.
    DQWindowButton *zoom = rig.window->standardWindowButtons()->zoomButton();
    EXPECT_FALSE(zoom->isEnabled());
    rig.window->setStyleMask(rig.window->styleMask() | DQMainWindow::Resizable);
    EXPECT_TRUE(zoom->isEnabled());
    rig.window->setStyleMask(rig.window->styleMask() & ~DQMainWindow::StyleMask(DQMainWindow::Resizable));
    EXPECT_FALSE(zoom->isEnabled());
}

// --- full screen ---------------------------------------------------------------------------------

TEST_P(MainWindowTest, goingBackFromFullScreenSlidesBackOnceTheWindowHasLeftIt)
{
    MainWindowRig rig(GetParam());
    rig.show();
    rig.showResults();
    rig.window->toggleFullScreen();
    ASSERT_TRUE(rig.window->isFullScreen());
    // Back sits at 20 in full screen and at 80 in a normal window; the second value is checked
    // below to show that leaving restores it.
    EXPECT_EQ(rig.back->x(), 20);
    // Gives work queued by entering full screen time to finish before the way back starts.
    dqtest::spinFor(std::chrono::milliseconds(30));

    // The controller's way back: leave full screen, then say why.
    rig.window->toggleFullScreen();
    // This call marks the return as the controller's own. The owner's move back is expected from
    // the event loop and not from inside the call, so the count is still 0 right after it and
    // reaches 1 while spinning.
    rig.window->toggleFullScreenPerformed();
    EXPECT_EQ(rig.owner.moveBackCalls, 0) << "only once full screen is over";
    EXPECT_TRUE(dqtest::spinUntil([&] { return rig.owner.moveBackCalls == 1; }));
    EXPECT_FALSE(rig.window->isReturningFromFullScreen());
    EXPECT_EQ(rig.back->x(), 80);

    // Leaving full screen for any other reason slides nothing.
    rig.window->toggleFullScreen();
    rig.window->toggleFullScreen();
    // A call that must not come can't be waited for with a condition, so a fixed time passes
    // before the count is checked to be still 1.
    dqtest::spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.owner.moveBackCalls, 1);
}

// --- resizing and moving -------------------------------------------------------------------------

TEST(MainWindowEdges, pressesNearTheEdgesResizeTheRightEdges)
{
    // The hit test is called with just a size and a point, so no window is built and the cases run
    // once instead of once per window kind.
    const QSize size(400, 300);
    struct Case
    {
        QPoint point;
        Qt::Edges edges;
    };
    // The cases pin down a 4 pixel border and 8 pixel corners. On a width of 400 the left edge is
    // x 0 to 3 and the right edge 396 to 399. A corner reaches further in: (7, 7) pulls two edges,
    // while (8, 2) is past the corner and pulls only the top. Points outside, such as x -1 or 400,
    // give nothing.
    const Case cases[] = {
        {{200, 150}, {}},
        {{0, 150}, Qt::LeftEdge},
        {{3, 150}, Qt::LeftEdge},
        {{4, 150}, {}},
        {{399, 150}, Qt::RightEdge},
        {{396, 150}, Qt::RightEdge},
        {{395, 150}, {}},
        {{200, 0}, Qt::TopEdge},
        {{200, 3}, Qt::TopEdge},
        {{200, 299}, Qt::BottomEdge},
        {{200, 296}, Qt::BottomEdge},
        {{200, 295}, {}},
        {{0, 0}, Qt::TopEdge | Qt::LeftEdge},
        {{7, 7}, Qt::TopEdge | Qt::LeftEdge},
        {{8, 2}, Qt::TopEdge},
        {{399, 0}, Qt::TopEdge | Qt::RightEdge},
        {{392, 6}, Qt::TopEdge | Qt::RightEdge},
        {{0, 299}, Qt::BottomEdge | Qt::LeftEdge},
        {{399, 299}, Qt::BottomEdge | Qt::RightEdge},
        {{-1, 150}, {}},
        {{400, 150}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DQMainWindow::resizeEdgesAt(size, c.point), c.edges) << c.point.x() << ", " << c.point.y();
}

TEST_P(MainWindowTest, theEdgeGripsMatchTheHitTestAndOnlyAResizableWindowHasThem)
{
    MainWindowRig rig(GetParam(), QSize(400, 300));
    rig.show();
    EXPECT_EQ(rig.window->resizeEdgesAt(QPoint(0, 150)), Qt::Edges()) << "not resizable in the scan view";
    EXPECT_FALSE(qobject_cast<DQWindowResizeGrip *>(rig.window->childAt(0, 150)));

    rig.window->setStyleMask(rig.window->styleMask() | DQMainWindow::Resizable);
    // Covers four edges, four corners and two points just inside the border, (6, 100) and (200,
    // 7), where neither a grip nor an edge is expected.
    for (const QPoint point : {QPoint(0, 150), QPoint(399, 150), QPoint(200, 0), QPoint(200, 299), QPoint(2, 2),
                               QPoint(397, 2), QPoint(2, 297), QPoint(397, 297), QPoint(6, 100), QPoint(200, 7)}) {
        const Qt::Edges expected = rig.window->resizeEdgesAt(point);
        auto *grip = qobject_cast<DQWindowResizeGrip *>(rig.window->childAt(point));
        // A spot without a grip counts as no edges, so one comparison covers both a missing grip
        // and a superfluous one.
        EXPECT_EQ(grip ? grip->edges() : Qt::Edges(), expected) << point.x() << ", " << point.y();
    }
    // The grips lie over the title bar's edge too, so the window can be pulled up by its top.
    EXPECT_TRUE(qobject_cast<DQWindowResizeGrip *>(rig.window->childAt(200, 1)));
}

TEST_P(MainWindowTest, draggingAnEdgeResizesWithinTheLimitsAndRemembersTheResultsSize)
{
    MainWindowRig rig(GetParam(), QSize(400, 300));
    rig.show();
    rig.window->setStyleMask(rig.window->styleMask() | DQMainWindow::Resizable);
    rig.window->setMinimumSize(380, 250);
    const QRect start = rig.window->geometry();

    // In the scan view a live resize stores only the centre.
    auto *right = qobject_cast<DQWindowResizeGrip *>(rig.window->childAt(399, 150));
    ASSERT_NE(right, nullptr);
    // The press point is in the grip's own coordinates and doesn't affect the result; the width
    // becomes 400 + 60 = 460.
    drag(right, QPoint(1, 20), QPoint(60, 0));
    EXPECT_EQ(rig.window->size(), QSize(460, 300));
    EXPECT_EQ(rig.window->pos(), start.topLeft());
    EXPECT_FALSE(rig.window->isInLiveResize());
    const QRect now = rig.window->geometry();
    // Half of 460 by 300 is 230 by 150. The centre is stored as a rectangle without size.
    EXPECT_EQ(stored(kCenterKey), DQRectString::toString(QRectF(now.x() + 230, now.y() + 150, 0, 0)));
    EXPECT_TRUE(stored(kBoundsKey).isEmpty());

    // In the results the size is stored as well; the top-left corner moves, the far edges stay.
    rig.owner.state = DQWindowStateResultsShown;
    auto *topLeft = qobject_cast<DQWindowResizeGrip *>(rig.window->childAt(1, 1));
    ASSERT_NE(topLeft, nullptr);
    // Dragging the corner by (100, 30) asks for 360 by 270. The width stops at 380, so the left
    // edge moves by 80 and not 100; otherwise the right edge would be pushed along.
    drag(topLeft, QPoint(1, 1), QPoint(100, 30));
    EXPECT_EQ(rig.window->size(), QSize(380, 270)) << "the width stops at the minimum";
    EXPECT_EQ(rig.window->geometry().right(), now.right());
    EXPECT_EQ(rig.window->geometry().bottom(), now.bottom());
    // The origin is stored as zero, so this key carries the size alone and the position stays with
    // the centre key.
    EXPECT_EQ(stored(kBoundsKey), QStringLiteral("{{0, 0}, {380, 270}}"));

    // Back at the size the window started with, the results size is left as it was.
    auto *bottomRight = qobject_cast<DQWindowResizeGrip *>(rig.window->childAt(379, 269));
    ASSERT_NE(bottomRight, nullptr);
    // The window is 380 by 270 now, so its last pixel is (379, 269), and adding (20, 30) gives
    // exactly the initial 400 by 300.
    drag(bottomRight, QPoint(1, 1), QPoint(20, 30));
    EXPECT_EQ(rig.window->size(), QSize(400, 300));
    EXPECT_EQ(stored(kBoundsKey), QStringLiteral("{{0, 0}, {380, 270}}"));
}

TEST_P(MainWindowTest, draggingTheBackgroundMovesTheWindowAndStoresItsCentre)
{
    MainWindowRig rig(GetParam(), QSize(400, 300));
    rig.show();
    const QPoint start = rig.window->pos();
    drag(rig.window->titleBarView(), QPoint(300, 30), QPoint(40, 25));
    EXPECT_EQ(rig.window->pos(), start + QPoint(40, 25));
    // The new corner plus half the size, 200 by 150, is the centre.
    EXPECT_EQ(stored(kCenterKey), DQRectString::toString(QRectF(start.x() + 40 + 200, start.y() + 25 + 150, 0, 0)));

    // A press taken by a control does not move the window.
    const QPoint before = rig.window->pos();
    // A push button accepts the press, so the event is not passed on to the title bar that would
    // start the move. The title bar is its parent and deletes it.
    auto *control = new QPushButton(QStringLiteral("x"), rig.window->titleBarView());
    control->setGeometry(200, 10, 40, 30);
    control->show();
    drag(control, QPoint(5, 5), QPoint(30, 30));
    EXPECT_EQ(rig.window->pos(), before);
}

// --- position memory -----------------------------------------------------------------------------

TEST_P(MainWindowTest, theFirstWindowIsCentredOnTheScreenAndTheNextOneWhereTheLastWas)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        // Odd sizes make the halves fall between pixels, which pins the rounding up: on a screen
        // 1920 wide, (1920 - 401) / 2 = 759.5 becomes 760.
        MainWindowRig rig(GetParam(), QSize(401, 301));
        EXPECT_EQ(rig.window->pos(), QPoint(screen.x() + int(std::ceil((screen.width() - 401) / 2.0)),
                                            screen.y() + int(std::ceil((screen.height() - 301) / 2.0))));
        rig.show();
        rig.window->move(120, 90);
        // The centre is 120 + 200.5 and 90 + 150.5, stored as the whole numbers 321 and 241.
        EXPECT_EQ(stored(kCenterKey), QStringLiteral("{{321, 241}, {0, 0}}"));
    }
    // Another size shows that the centre is remembered and not the corner: 300 by 200 around (321,
    // 241) starts at (171, 141).
    MainWindowRig next(GetParam(), QSize(300, 200));
    EXPECT_EQ(next.window->pos(), QPoint(321 - 150, 241 - 100));
}

TEST_P(MainWindowTest, aStoredCentreThatWouldPutTheTitleBarOffEveryScreenIsNotUsed)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Must be written before the rig is built, because the position is already checked without
    // showing the window. The centre would put the corner at (-5200, -5150), so the window falls
    // back to the middle of the screen.
    DQUserDefaults::standard().setString(kCenterKey, DQRectString::toString(QRectF(-5000, -5000, 0, 0)));
    MainWindowRig rig(GetParam(), QSize(400, 300));
    EXPECT_EQ(rig.window->pos(),
              QPoint(screen.x() + (screen.width() - 400) / 2, screen.y() + (screen.height() - 300) / 2));
}

// --- the title-bar controls ----------------------------------------------------------------------

TEST_P(MainWindowTest, theResultsControlsArePlacedTheFirstTimeAndOnlyUnhiddenLater)
{
    MainWindowRig rig(GetParam(), QSize(700, 450));
    rig.show();
    TLTitlebarView *bar = rig.window->titleBarView();
    ASSERT_EQ(bar->height(), 55);
    EXPECT_EQ(rig.titleImage->parentWidget(), bar);
    // Gives (288, 15): centred in 700, then 2 to the left.
    EXPECT_EQ(rig.titleImage->pos(), QPoint((700 - 120) / 2 - 2, 55 - 40));
    EXPECT_FALSE(bar->resultsActive());

    rig.showResults();
    EXPECT_TRUE(rig.window->preparedForAnimation());
    EXPECT_TRUE(bar->resultsActive());
    EXPECT_EQ(rig.back->parentWidget(), bar);
    EXPECT_EQ(rig.back->geometry(), QRect(80, 55 - 13 - 28, 60, 28));
    // The rig makes the field 22 high. The full-size window keeps that and puts it at y 17, the
    // tall one raises it to 32 at y 13; x is 490 for both.
    const QRect expectedSearch = GetParam() == WindowKind::FullSize ? QRect(700 - 180 - 30, 55 - 16 - 22, 180, 22)
                                                                    : QRect(700 - 180 - 30, 55 - 10 - 32, 180, 32);
    EXPECT_EQ(rig.search->geometry(), expectedSearch);
    const int left = 80 + 60;
    // Centred in the gap between Back, which ends at 140, and the search field at 490: (350 - 140)
    // / 2 = 105, so x is 245.
    EXPECT_EQ(rig.topControls->geometry(),
              QRect(left + int(std::ceil((expectedSearch.x() - left - 140) / 2.0)), 55 - 5 - 30, 140, 30));
    // Put Back is among them although the collector is empty: the first showing reveals it
    // regardless, unlike the later one below.
    for (QWidget *view : std::initializer_list<QWidget *>{rig.back, rig.search, rig.topControls, rig.collector,
                                                          rig.autoCollect, rig.erase, rig.putBack})
        EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(view), 1.0) << view->metaObject()->className();
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.titleImage), 0.0);
    EXPECT_TRUE(rig.window->canEnterFullScreen());

    // Back to the scan view: everything fades out and is hidden, the top controls only faded.
    rig.owner.state = DQWindowStateDuplicatesFound;
    rig.window->prepareWindowForResults(false);
    // Hiding comes after the fade, so both have to be awaited before the other controls are
    // checked.
    EXPECT_TRUE(dqtest::spinUntil([&] { return rig.search->isHidden() && !rig.isFading(); }));
    for (QWidget *view :
         std::initializer_list<QWidget *>{rig.back, rig.collector, rig.autoCollect, rig.erase, rig.putBack})
        EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(rig.topControls->isHidden());
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.topControls), 0.0);
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.titleImage), 1.0);
    EXPECT_FALSE(bar->resultsActive());
    EXPECT_FALSE(rig.window->canEnterFullScreen());

    // The second time nothing is placed again, and with nothing marked Put Back stays hidden.
    rig.search->move(300, 2);
    rig.showResults();
    EXPECT_EQ(rig.search->pos(), QPoint(300, 2));
    EXPECT_FALSE(rig.search->isHidden());
    EXPECT_FALSE(rig.back->isHidden());
    EXPECT_TRUE(rig.putBack->isHidden());

    rig.owner.state = DQWindowStateDuplicatesFound;
    rig.window->prepareWindowForResults(false);
    ASSERT_TRUE(dqtest::spinUntil([&] { return rig.putBack->isHidden() && rig.search->isHidden(); }));
    // Now the owner reports files in the collector, which is what lets Put Back appear on a later
    // showing.
    rig.owner.collectorHasFiles = true;
    rig.showResults();
    EXPECT_FALSE(rig.putBack->isHidden());
}

TEST_P(MainWindowTest, goingBackBeforeTheResultsHaveFadedInLeavesTheScanLook)
{
    MainWindowRig rig(GetParam());
    rig.show();
    rig.window->prepareWindowForResults(true);
    // Follows with no event loop in between, so the fade-in is still pending and must be cancelled
    // or overruled.
    rig.window->prepareWindowForResults(false);
    // A fixed wait, so that a late step of the fade-in would have time to show the controls
    // wrongly.
    dqtest::spinFor(std::chrono::milliseconds(450));
    EXPECT_FALSE(rig.window->titleBarView()->resultsActive());
    EXPECT_TRUE(rig.search->isHidden());
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.search), 0.0);
}

TEST_P(MainWindowTest, theControlsKeepTheirPlacesAsTheWindowGrows)
{
    MainWindowRig rig(GetParam(), QSize(700, 450));
    rig.show();
    rig.showResults();
    // The search field keeps its distance to the right edge and moves to 690, Back stays, and the
    // top controls are centred again in the new gap: (690 - 140 - 140) / 2 = 205, so x is 345.
    rig.window->resize(900, 500);
    EXPECT_EQ(rig.search->x(), 900 - 180 - 30);
    EXPECT_EQ(rig.back->x(), 80);
    EXPECT_EQ(rig.topControls->x(), 140 + int(std::ceil((900 - 180 - 30 - 140 - 140) / 2.0)));
    EXPECT_EQ(rig.window->titleBarView()->width(), 900);
}

TEST_P(MainWindowTest, theCollectorPanelFadesTheCollectorBackAndPutBackButtons)
{
    MainWindowRig rig(GetParam());
    rig.show();
    rig.showResults();
    // Passing false is what fades these buttons out, and true brings them back. Back is disabled
    // at once, before the fade ends, so it can't be pressed while it vanishes.
    rig.window->makeInfoPanelVisible(false);
    EXPECT_FALSE(rig.back->isEnabled());
    // isFading() doesn't look at Put Back, so its animation is checked separately.
    EXPECT_TRUE(dqtest::spinUntil([&] { return !rig.isFading() && !DQViewAlpha::isAnimating(rig.putBack); }));
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.collector), 0.0);
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.back), 0.0);
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.putBack), 0.0);
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.search), 1.0);

    rig.window->makeInfoPanelVisible(true);
    EXPECT_TRUE(rig.back->isEnabled());
    // The value that was set and the value displayed differ: the collector is given 3.0, while
    // what shows stops at 1.0.
    EXPECT_DOUBLE_EQ(DQViewAlpha::alphaValue(rig.collector), 3.0);
    EXPECT_TRUE(dqtest::spinUntil([&] { return !rig.isFading() && !DQViewAlpha::isAnimating(rig.putBack); }));
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.collector), 1.0);
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(rig.putBack), 1.0);
}

TEST_P(MainWindowTest, theCollectorTargetIsASmallRectangleNearItsRightEnd)
{
    MainWindowRig rig(GetParam());
    rig.show();
    const QPoint origin = rig.collector->mapTo(rig.window.get(), QPoint(0, 0));
    // For the rig's 110 by 26 collector this is an area 20 by 5, starting 60 to the right of and 8
    // below its corner, in window coordinates.
    EXPECT_EQ(rig.window->frameOfCollectorView(), QRectF(origin.x() + 110 - 50, origin.y() + 13 - 5, 20, 5));
}

TEST_P(MainWindowTest, theFindCommandFocusesTheSearchFieldUnlessItIsHidden)
{
    MainWindowRig rig(GetParam());
    rig.show();
    // A widget gains keyboard focus only in the active window, so the window is activated first.
    QApplication::setActiveWindow(rig.window.get());
    rig.showResults();
    // Hidden after the results are shown, since showing them reveals the field.
    rig.search->hide();
    rig.window->makeSearchKey();
    EXPECT_FALSE(rig.search->hasFocus());
    rig.search->show();
    rig.window->makeSearchKey();
    EXPECT_TRUE(dqtest::spinUntil([&] { return rig.search->hasFocus(); }));
}

TEST_P(MainWindowTest, eachAutoCollectNoticeFlipsTheButtonFromAnyThread)
{
    MainWindowRig rig(GetParam());
    const QString name = QStringLiteral("com.orvane.Dupliqa.autoCollectStateChanged");
    ASSERT_FALSE(rig.autoCollect->isChecked());
    DQNotificationCenter::defaultCenter().post(name);
    // The notice carries no state, it only flips. On the main thread this happens inside the post,
    // so no spinning is needed.
    EXPECT_TRUE(rig.autoCollect->isChecked());
    // Posted from a worker, the flip is awaited through the event loop. The thread is joined
    // before the wait, so the name it captured by reference stays valid.
    std::thread worker([&name] { DQNotificationCenter::defaultCenter().post(name, nullptr, QStringLiteral("any")); });
    worker.join();
    EXPECT_TRUE(dqtest::spinUntil([&] { return !rig.autoCollect->isChecked(); }));
}

TEST_P(MainWindowTest, theTitleBarIsNeverLowerThanTheStandardAndShowsAt55)
{
    MainWindowRig rig(GetParam());
    // The lower limit applies when a height is set, not at the start: both kinds begin at 22, but
    // asking for 10 gives 52 in the full-size window and 22 in the tall one.
    const double standard = GetParam() == WindowKind::FullSize ? 52 : 22;
    EXPECT_DOUBLE_EQ(rig.window->titleBarHeight(), 22);
    rig.window->setTitleBarHeight(10);
    EXPECT_DOUBLE_EQ(rig.window->titleBarHeight(), standard);
    rig.window->setTitleBarHeight(60);
    EXPECT_DOUBLE_EQ(rig.window->titleBarHeight(), 60);
    EXPECT_EQ(rig.window->titleBarView()->height(), 60);
    // Showing the window sets 55 even over the larger height chosen before.
    rig.window->makeKeyAndOrderFront();
    EXPECT_DOUBLE_EQ(rig.window->titleBarHeight(), 55);
    EXPECT_EQ(rig.window->titleBarView()->geometry(), QRect(0, 0, rig.window->width(), 55));
}

TEST_P(MainWindowTest, theWindowHasTheTitleBarsRoundedTopCornersExceptInFullScreen)
{
    MainWindowRig rig(GetParam(), QSize(400, 300));
    rig.show();
    // Checks the outline at single pixels: the two top corners are cut out, while the middle of
    // the top and both bottom corners belong to the window. The bounds must match the size passed
    // in, so a mask left from before a resize fails.
    auto expectRounded = [&rig](QSize size) {
        const QRegion mask = rig.window->mask();
        EXPECT_EQ(mask.boundingRect(), QRect(QPoint(0, 0), size));
        EXPECT_FALSE(mask.contains(QPoint(0, 0)));
        EXPECT_FALSE(mask.contains(QPoint(size.width() - 1, 0)));
        EXPECT_TRUE(mask.contains(QPoint(size.width() / 2, 0)));
        EXPECT_TRUE(mask.contains(QPoint(0, size.height() - 1)));
        EXPECT_TRUE(mask.contains(QPoint(size.width() - 1, size.height() - 1)));
        EXPECT_TRUE(rig.window->titleBarView()->hasRoundedCorners());
    };
    expectRounded(QSize(400, 300));
    rig.window->resize(500, 320);
    expectRounded(QSize(500, 320));

    // Full screen is refused in the scan view, so the results have to be shown first.
    rig.showResults();
    rig.window->toggleFullScreen();
    // An empty region means no mask at all, so the window fills the screen to its corners.
    EXPECT_TRUE(rig.window->mask().isEmpty());
    EXPECT_FALSE(rig.window->titleBarView()->hasRoundedCorners());
    rig.window->toggleFullScreen();
    expectRounded(QSize(500, 320));
}

TEST_P(MainWindowTest, theTitleIsKeptForTheWindowListsButNeverAnswered)
{
    MainWindowRig rig(GetParam());
    rig.window->setTitle(QStringLiteral("Dupliqa"));
    // title() answers with empty text on purpose of the contract, while the two other getters keep
    // the real one for lists of windows.
    EXPECT_EQ(rig.window->title(), QString());
    EXPECT_EQ(rig.window->windowMenuTitle(), QStringLiteral("Dupliqa"));
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Dupliqa"));
}

TEST_P(MainWindowTest, aFrameIsIgnoredWhileSharingIsActive)
{
    MainWindowRig rig(GetParam());
    const QRect before = rig.window->geometry();
    rig.window->setSharingIsActive(true);
    rig.window->setFrame(QRect(10, 10, 600, 500), true);
    EXPECT_EQ(rig.window->geometry(), before);
    rig.window->setSharingIsActive(false);
    // The same frame as before, so the sharing flag is the only difference between the ignored and
    // the accepted call.
    rig.window->setFrame(QRect(10, 10, 600, 500), true);
    EXPECT_EQ(rig.window->geometry(), QRect(10, 10, 600, 500));
}

TEST(MainWindowCreation, theFullSizeWindowUnlessAnOlderFrameworkIsAsked)
{
    // This test doesn't use the fixture, so it clears the stored geometry itself.
    dqtest::forgetStoredWindowGeometry();
    std::unique_ptr<DQMainWindow> newer(DQMainWindow::create(QSize(300, 200)));
    EXPECT_TRUE(qobject_cast<DQFullSizeWindow *>(newer.get()));
    // Set after a first window was created, so the version must be read at each creation and not
    // remembered. It is removed right after use, or later tests in this process would get the
    // older kind too.
    qputenv("DUPLIQA_APPKIT_VERSION", "1265");
    std::unique_ptr<DQMainWindow> older(DQMainWindow::create(QSize(300, 200)));
    qunsetenv("DUPLIQA_APPKIT_VERSION");
    EXPECT_TRUE(qobject_cast<DQTallTitleBarWindow *>(older.get()));
}
