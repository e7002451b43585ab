/*
 * Exercises the offer window's widgets one at a time, without starting an offer check. Painting
 * tests render a widget into a transparent image and read single pixels, so an alpha value tells
 * what the widget painted itself. Dragging tests send made-up mouse events with separate local and
 * global positions and compare the window's position afterwards. The web overlay tests share a
 * fixture that lays the overlay over a web view in a draggable window, and the test that needs a
 * loaded page skips itself when the web engine does not work.
 */
#include "major-upgrade/BRCheckBoxCell.h"
#include "major-upgrade/BRDownloadTrialButton.h"
#include "major-upgrade/BRMajorUpdateCheckboxCell.h"
#include "major-upgrade/BRMajorUpdateContentView.h"
#include "major-upgrade/BRMajorUpdateWindow.h"
#include "major-upgrade/BRURLTrackingButton.h"
#include "major-upgrade/BRUpgradeButton.h"
#include "major-upgrade/BRWebContentIgnoreView.h"
#include "major-upgrade/DQUpgradeImageView.h"
#include "shell/DQWebTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Passing DrawChildren alone leaves out the window background flag, so the palette's background
// does not fill the image and cleared corners stay readable as alpha 0.
QImage renderOf(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Without this fill the alpha checks would read whatever
    // was in memory wherever the widget paints nothing.
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Delivery is synchronous: the handlers have run by the time this returns, so callers can check
// the window straight away. The global position is taken as given and is not derived from the
// widget's real place on screen.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &local, const QPoint &global)
{
    // Qt reports in buttons() what is held after the event, so a release carries no button there
    // while a press or a move still carries the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// --- Buttons -----------------------------------------------------------------------------------

TEST(BRUpgradeButtonTest, IsWiderThanItsTitleAndKeepsItsTitleWhitePressed)
{
    OVFontSmoothingButton plain;
    BRUpgradeButton upgrade;
    plain.setTitle(QStringLiteral("Download Free Trial"));
    upgrade.setTitle(QStringLiteral("Download Free Trial"));
    // Both buttons carry the same title, so the font's metrics cancel out and the remaining
    // difference must be extraWidth, whatever font the machine has.
    EXPECT_EQ(upgrade.sizeHint().width(), plain.sizeHint().width() + BRUpgradeButton::extraWidth);
    EXPECT_EQ(upgrade.sizeHint().height(), plain.sizeHint().height());
    EXPECT_EQ(upgrade.pressedTitleColor(), upgrade.normalTitleColor());
    // The images are dereferenced below, so a missing one has to stop the test here rather than
    // crash it.
    ASSERT_TRUE(upgrade.normalImage());
    ASSERT_TRUE(upgrade.pressedImage());
    EXPECT_EQ(upgrade.normalImage()->name(), QStringLiteral("UpgradeButton"));
    EXPECT_EQ(upgrade.pressedImage()->name(), QStringLiteral("PressedUpgradeButton"));
    // QMarginsF takes left, top, right, bottom: the caps are 5 wide at both ends and there are
    // none at the top and bottom.
    EXPECT_EQ(upgrade.normalImage()->br_capInsets(), QMarginsF(5, 0, 5, 0));
    EXPECT_FALSE(upgrade.normalImage()->isTiledCenter());
}

// Two sizes are tried because an offset applied once at set-up would pass the first round and be
// lost when the second resize lays the title out again.
TEST(BRDownloadTrialButtonTest, TitleSitsTwoPointsHigherAtSetUpAndAfterResizing)
{
    QWidget window;
    auto *button = new BRDownloadTrialButton(&window);
    window.show();
    for (const QSize size : {QSize(110, 32), QSize(180, 40)}) {
        button->resize(size);
        const QRectF cell = button->titleRectForBounds(QRectF(button->rect()));
        // The expected place is taken from the button's own title rectangle, so the test does not
        // depend on the font. The top is rounded before the shift: a top of 8.4 gives 8, and the
        // field must sit at 6.
        EXPECT_EQ(button->titleTextField()->geometry().top(), qRound(cell.top()) - 2);
    }
    EXPECT_EQ(button->normalImage()->name(), QStringLiteral("BorderedButton"));
    EXPECT_EQ(button->pressedImage()->name(), QStringLiteral("BorderedButtonPressed"));
    // The pressed title keeps the base's dimmed white.
    EXPECT_EQ(button->pressedTitleColor(), QColor::fromRgbF(1, 1, 1, 0.7));
}

TEST(BRDownloadTrialButtonTest, DefaultActionAsksForTheLightStyle)
{
    BRDownloadTrialButton button;
    // The style before the call is checked too, so that the Light result below can be put down to
    // setDefaultAction.
    EXPECT_EQ(button.backgroundStyle(), OVFontSmoothingButton::BackgroundStyle::Dark);
    button.setDefaultAction(true);
    EXPECT_EQ(button.backgroundStyle(), OVFontSmoothingButton::BackgroundStyle::Light);
}

TEST(BRURLTrackingButtonTest, ShowsThePointingHandAgainAfterACursorChange)
{
    BRURLTrackingButton button;
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    // Replaces the hand first. Without this step the last check would pass even if
    // resetCursorRects did nothing.
    button.setCursor(Qt::IBeamCursor);
    button.resetCursorRects();
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

// --- Check boxes -------------------------------------------------------------------------------

TEST(BRMajorUpdateCheckboxCellTest, DrawsAFaintRoundedPlateUnderTheBox)
{
    QCheckBox box(QStringLiteral("Don't show this again"));
    box.resize(200, 24);
    // Constructing the cell on the box is all it takes to change the drawing; no further call is
    // made before rendering.
    new BRMajorUpdateCheckboxCell(&box);
    const QImage image = renderOf(&box);
    // Far right of the plate, past the title: white at 40 %.
    const QColor plate = image.pixelColor(196, 12);
    // 40 % of 255 is 102, and the tolerance of 3 leaves room for rounding in the premultiplied
    // format.
    EXPECT_NEAR(plate.alpha(), 102, 3);
    // pixelColor undoes the premultiplication, so white at 40 % reads back as red 255 although the
    // stored component is about 102.
    EXPECT_EQ(plate.red(), 255);
    // The rounded corner leaves the very corner all but clear.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 20);
}

// Counts title pixels by colour instead of comparing with a stored picture. The scan starts at x =
// 30 to keep the box itself out of the count, and ten wide letters give it plenty of solid pixels.
TEST(BRCheckBoxCellTest, TitleTakesTheCellsColourOverItsWholeLength)
{
    QCheckBox box(QStringLiteral("WWWWWWWWWW"));
    box.resize(220, 24);
    auto *cell = new BRCheckBoxCell(&box);
    cell->setTitleColor(Qt::red);
    const QImage image = renderOf(&box);
    int red = 0;
    int other = 0;
    for (int x = 30; x < 200; ++x) {
        for (int y = 0; y < 24; ++y) {
            const QColor colour = image.pixelColor(x, y);
            // Skips the half-transparent edge pixels that antialiasing leaves around the letters,
            // so that mostly solid strokes are judged.
            if (colour.alpha() < 200)
                continue;
            (colour.red() > 200 && colour.green() < 60 ? red : other) += 1;
        }
    }
    // Proves that a title was drawn at all; with an empty image both counts would be 0 and the
    // next check would pass by itself.
    EXPECT_GT(red, 40);
    // Allows roughly one stray pixel in ten. With 500 red pixels the limit is 51, so up to 50
    // others are accepted.
    EXPECT_LT(other, red / 10 + 1);
}

// --- Image view, content view, window ------------------------------------------------------------

TEST(DQUpgradeImageViewTest, KeepsTheRoundedCornersOfItsFirstDrawingOnEveryRedraw)
{
    DQUpgradeImageView view;
    QPixmap red(10, 10);
    red.fill(Qt::red);
    view.setImage(red);
    view.resize(100, 60);
    // The border does not exist until the first paint. Setting the image and resizing do not
    // create it.
    EXPECT_FALSE(view.border().has_value());
    QImage first = renderOf(&view);
    ASSERT_TRUE(view.border().has_value());
    EXPECT_EQ(view.border()->boundingRect(), QRectF(0, 0, 100, 60));
    EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);
    // The pixmap is 10 by 10, so red in the middle of a 100 by 60 view shows that the picture is
    // enlarged to reach it.
    EXPECT_EQ(first.pixelColor(50, 30), QColor(Qt::red));
    // Grown: the border stays the first one, so its corners still clip and nothing draws past it.
    view.resize(140, 80);
    const QImage second = renderOf(&view);
    EXPECT_EQ(view.border()->boundingRect(), QRectF(0, 0, 100, 60));
    EXPECT_EQ(second.pixelColor(0, 0).alpha(), 0);
    // (99, 59) is the bottom right corner of the first border, now well inside the 140 by 80 view,
    // and it is still cut off. The next point, (120, 70), lies inside the view but outside that
    // border, so it must stay clear.
    EXPECT_EQ(second.pixelColor(99, 59).alpha(), 0);
    EXPECT_EQ(second.pixelColor(120, 70).alpha(), 0);
    EXPECT_TRUE(view.mouseDownCanMoveWindow());
}

TEST(BRMajorUpdateContentViewTest, ClipsItsChildrenToRoundedCorners)
{
    BRMajorUpdateContentView content;
    content.resize(200, 100);
    auto *child = new QWidget(&content);
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, Qt::blue);
    child->setPalette(palette);
    child->setGeometry(content.rect());
    // Qt holds back the resize event of a hidden widget until it is shown, so the mask is looked
    // at after this call.
    content.show();
    EXPECT_FALSE(content.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(content.mask().contains(QPoint(199, 99)));
    EXPECT_TRUE(content.mask().contains(QPoint(100, 50)));
    // The middle of the top edge belongs to the mask. This tells rounded corners apart from a mask
    // that cuts off the whole first row.
    EXPECT_TRUE(content.mask().contains(QPoint(100, 0)));
}

TEST(BRMajorUpdateWindowTest, DragsByItsBackgroundAndNeverAboveTheScreensTop)
{
    BRMajorUpdateWindow window;
    window.resize(300, 200);
    window.move(200, 200);
    EXPECT_TRUE(window.canBecomeKeyWindow());
    const int top = QGuiApplication::primaryScreen()->geometry().top();

    // Not movable yet: a press does nothing.
    sendMouse(&window, QEvent::MouseButtonPress, QPoint(10, 10), QPoint(210, 210));
    EXPECT_FALSE(window.isDraggingByBackground());

    window.setMovableByWindowBackground(true);
    sendMouse(&window, QEvent::MouseButtonPress, QPoint(10, 10), QPoint(210, 210));
    ASSERT_TRUE(window.isDraggingByBackground());
    // The press took hold 10 right and 10 below the window's corner, and that offset is kept:
    // (260, 230) less (10, 10) puts the window at (250, 220).
    sendMouse(&window, QEvent::MouseMove, QPoint(10, 10), QPoint(260, 230));
    EXPECT_EQ(window.pos(), QPoint(250, 220));
    // Following the pointer would put the window 510 above the screen's top. The vertical position
    // is held at the top while the horizontal one still follows, giving 250 again.
    sendMouse(&window, QEvent::MouseMove, QPoint(10, 10), QPoint(260, top - 500));
    EXPECT_EQ(window.pos(), QPoint(250, top));
    sendMouse(&window, QEvent::MouseButtonRelease, QPoint(10, 10), QPoint(260, 230));
    EXPECT_FALSE(window.isDraggingByBackground());
}

TEST(BRMajorUpdateWindowTest, PressOnThePictureDragsTheWindow)
{
    BRMajorUpdateWindow window;
    window.resize(300, 200);
    window.move(200, 200);
    window.setMovableByWindowBackground(true);
    auto *picture = new DQUpgradeImageView(&window);
    picture->setGeometry(0, 0, 300, 200);
    // The picture covers the whole window, so a real press would land on it. The events go to the
    // child here, and the window has to start the drag all the same.
    sendMouse(picture, QEvent::MouseButtonPress, QPoint(10, 10), QPoint(210, 210));
    ASSERT_TRUE(window.isDraggingByBackground());
    sendMouse(picture, QEvent::MouseMove, QPoint(10, 10), QPoint(230, 250));
    EXPECT_EQ(window.pos(), QPoint(220, 240));
}

// --- The web overlay -----------------------------------------------------------------------------

class BRWebContentIgnoreViewTest : public ::testing::Test
{
protected:
    // The web view and the overlay are children of m_window, which owns them, so the raw pointers
    // are not deleted here. The view is made even when the engine does not work, since most of
    // these tests need no loaded page.
    void SetUp() override
    {
        m_window.resize(400, 200);
        m_window.move(100, 300);
        m_window.setMovableByWindowBackground(true);
        // The engine is prepared before the first view is made.
        m_webWorks = webtest::webEngineWorks(&m_why);
        m_web = new QWebEngineView(&m_window);
        m_web->setGeometry(0, 0, 400, 200);
        // Made after the web view on purpose: Qt stacks later siblings on top, and the overlay
        // must lie above the view to catch the presses.
        m_overlay = new BRWebContentIgnoreView(&m_window);
        m_overlay->setGeometry(0, 0, 400, 200);
    }
    // Runs while m_window is still alive. Objects released with deleteLater normally wait for the
    // event loop, which the test does not return to, so their deletion is forced here.
    void TearDown() override
    {
        dqtest::spinFor(20ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Press at `local`, move by `delta`, release; answers how the press was resolved.
    BRWebContentIgnoreView::PressOutcome pressAndDrag(const QPoint &local, const QPoint &delta)
    {
        // The overlay starts at the window's origin, so adding the window's position is enough:
        // (100, 300) plus a local (20, 20) gives (120, 320).
        const QPoint global = m_window.pos() + local;
        sendMouse(m_overlay, QEvent::MouseButtonPress, local, global);
        // The overlay may resolve a press later, from the event loop, so the move is held back
        // until it has decided. If it stays undecided, Pending is returned and the caller's
        // comparison fails.
        dqtest::spinUntil(
            [&] { return m_overlay->lastPressOutcome() != BRWebContentIgnoreView::PressOutcome::Pending; });
        sendMouse(m_overlay, QEvent::MouseMove, local + delta, global + delta);
        sendMouse(m_overlay, QEvent::MouseButtonRelease, local + delta, global + delta);
        return m_overlay->lastPressOutcome();
    }

    BRMajorUpdateWindow m_window;
    bool m_webWorks = false;
    QString m_why;
    QWebEngineView *m_web = nullptr;
    BRWebContentIgnoreView *m_overlay = nullptr;
};

TEST_F(BRWebContentIgnoreViewTest, FindsTheWebViewJustBelowIt)
{
    EXPECT_EQ(m_overlay->webViewBelow(), m_web);
    // Below the web view there is nothing left for the overlay to find, so the answer must be null
    // and not the view that now covers it.
    m_overlay->stackUnder(m_web);
    EXPECT_EQ(m_overlay->webViewBelow(), nullptr);
}

TEST_F(BRWebContentIgnoreViewTest, WithoutExclusionsEveryPressDragsTheWindow)
{
    // With no kind of element excluded there is no need to ask the page, which is why this test
    // runs without a working engine.
    m_overlay->setExcludeList(0);
    EXPECT_EQ(pressAndDrag(QPoint(20, 20), QPoint(30, 10)), BRWebContentIgnoreView::PressOutcome::Dragging);
    EXPECT_EQ(m_window.pos(), QPoint(130, 310));
}

TEST_F(BRWebContentIgnoreViewTest, WindowThatDoesNotMoveDropsThePress)
{
    // The fixture makes the window draggable, so this is switched off again to show that the press
    // is then neither a drag nor handed to the page.
    m_window.setMovableByWindowBackground(false);
    EXPECT_EQ(pressAndDrag(QPoint(20, 20), QPoint(30, 10)), BRWebContentIgnoreView::PressOutcome::Dropped);
    EXPECT_EQ(m_window.pos(), QPoint(100, 300));
}

TEST_F(BRWebContentIgnoreViewTest, InputFieldsGetThePressAndPlainContentDrags)
{
    if (!m_webWorks)
        GTEST_SKIP() << m_why.toStdString();
    // The zero margins make page and overlay coordinates agree. The paragraph covers y 0 to 99 and
    // the field starts at y = 120, so the press at (100, 130) hits the field and the one at (20,
    // 40) hits plain text.
    m_web->setHtml(
        QStringLiteral("<html><body style='margin:0'>"
                       "<p style='margin:0;height:100px'>Plain words</p>"
                       "<input id='field' style='position:absolute;left:0;top:120px;width:200px;height:30px'>"
                       "</body></html>"));
    m_window.show();
    // setHtml loads asynchronously. Pressing before the field exists would test an empty page.
    ASSERT_TRUE(webtest::waitForScript(m_web->page(), QStringLiteral("!!document.getElementById('field')")));
    m_overlay->setExcludeList(BRWebContentIgnoreView::ExcludeInputElements);

    EXPECT_EQ(pressAndDrag(QPoint(100, 130), QPoint(40, 0)), BRWebContentIgnoreView::PressOutcome::HandedToPage);
    EXPECT_EQ(m_window.pos(), QPoint(100, 300));
    // The click reached the page: the field has the focus.
    EXPECT_TRUE(webtest::waitForScript(m_web->page(), QStringLiteral("document.activeElement.id === 'field'"), 3000));

    // The window has not moved so far, so this drag takes it from (100, 300) by (40, 5) to (140,
    // 305).
    EXPECT_EQ(pressAndDrag(QPoint(20, 40), QPoint(40, 5)), BRWebContentIgnoreView::PressOutcome::Dragging);
    EXPECT_EQ(m_window.pos(), QPoint(140, 305));
}

} // namespace
