/*
 * Checks a view that moves its window when its background is dragged. Mouse events are built by
 * hand and sent straight to the view, and a window that counts presses shows whether the view kept
 * a press or handed it on. A press starts a drag unless it falls in a pass area that is switched
 * on or the window is full screen; moves then shift the window until the release.
 */
#include "shell/kit/DQSmartMovableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The window: records the presses that reach it past the view.
class RecordingWindow : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        // Accepting ends the event's way up, so a press is counted once.
        event->accept();
    }
};

class DQSmartMovableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.setGeometry(100, 100, 300, 200);
        m_view = new DQSmartMovableView(&m_window);
        m_view->setGeometry(0, 20, 300, 180);
        m_window.show();
        // Read after showing, because the position may differ from the one asked for.
        m_start = m_window.pos();
    }

    // Sends a mouse event to the view at a point given in the window's coordinates.
    bool send(QEvent::Type type, const QPoint &inWindow, Qt::MouseButtons buttons)
    {
        // The view starts 20 below the window's top, so the window point (50, 50) is (50, 30) in
        // the view.
        const QPoint local = inWindow - m_view->pos();
        const QPoint global = m_window.pos() + inWindow;
        QMouseEvent event(type, QPointF(local), QPointF(inWindow), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view, &event);
        return event.isAccepted();
    }
    void moveToGlobal(const QPoint &global)
    {
        // Worked out from the global point each time, since the window may have moved since the
        // press.
        const QPoint local = m_view->mapFromGlobal(global);
        QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(global - m_window.pos()), QPointF(global),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view, &event);
    }

    RecordingWindow m_window;
    DQSmartMovableView *m_view = nullptr;
    QPoint m_start; // the window's position (its frame's corner) once shown
};

TEST_F(DQSmartMovableViewTest, draggingTheBackgroundMovesTheWindow)
{
    send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    EXPECT_TRUE(m_view->isDraggingWindow());
    // The pointer's global position at the press. Moving it by (100, 30) has to move the window by
    // the same amount.
    const QPoint grabbed = m_start + QPoint(50, 50);
    moveToGlobal(grabbed + QPoint(100, 30));
    EXPECT_EQ(m_window.pos(), m_start + QPoint(100, 30));
    send(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::NoButton);
    EXPECT_FALSE(m_view->isDraggingWindow());
    // This move still reports the left button as held, so it is the view's own drag state, ended
    // by the release, that keeps the window in place.
    moveToGlobal(QPoint(400, 400));
    EXPECT_EQ(m_window.pos(), m_start + QPoint(100, 30));
    EXPECT_EQ(m_window.presses, 0);
}

TEST_F(DQSmartMovableViewTest, theViewsTopNeverRisesAboveTheScreen)
{
    const int screenTop = m_window.screen()->geometry().top();
    // The view sits 20 below the window's client area (and any frame above that), so the window
    // may rise that far above the screen's top.
    const int viewTopBelowWindow = m_view->mapToGlobal(QPoint(0, 0)).y() - m_window.pos().y();
    ASSERT_GE(viewTopBelowWindow, 20);
    // The position is the pointer less the grab point: x is 300 - 50 = 250, but y would be 550
    // above the screen's top and is held where the view's top meets it. The second call stays
    // below that bound, so its y is simply 300 - 50 below the top.
    const QPoint clamped = m_view->windowPositionForPointer(QPoint(300, screenTop - 500), QPoint(50, 50));
    EXPECT_EQ(clamped, QPoint(250, screenTop - viewTopBelowWindow));
    const QPoint free = m_view->windowPositionForPointer(QPoint(300, screenTop + 300), QPoint(50, 50));
    EXPECT_EQ(free, QPoint(250, screenTop + 250));
}

TEST_F(DQSmartMovableViewTest, aPassAreaHandsTheClickOnWithoutMoving)
{
    m_view->setHasMousePassAreas(true);
    m_view->setMousePassArea1(QRectF(0, 0, 10, 10));
    m_view->setMousePassArea2(QRectF(200, 0, 10, 10));
    // Pass areas are in window coordinates: (50, 50) lies inside this one, while the view's own
    // (50, 30) would fall above it. The first two areas miss the point, so the third has to be
    // looked at too.
    m_view->setMousePassArea3(QRectF(40, 40, 30, 30));
    send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    EXPECT_EQ(m_window.presses, 1);
    EXPECT_FALSE(m_view->isDraggingWindow());
    moveToGlobal(QPoint(400, 400));
    EXPECT_EQ(m_window.pos(), m_start);
}

TEST_F(DQSmartMovableViewTest, passAreasAreIgnoredUntilSwitchedOn)
{
    // The area covers the press, but without setHasMousePassAreas it has no effect and the press
    // starts a drag.
    m_view->setMousePassArea3(QRectF(40, 40, 30, 30));
    send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    EXPECT_EQ(m_window.presses, 0);
    EXPECT_TRUE(m_view->isDraggingWindow());
}

TEST_F(DQSmartMovableViewTest, aFullScreenWindowIgnoresTheBackgroundEntirely)
{
    m_view->setHasMousePassAreas(true);
    m_view->setMousePassArea1(QRectF(40, 40, 30, 30));
    m_window.showFullScreen();
    // Taken after the switch, as going full screen may itself move the window.
    const QPoint before = m_window.pos();
    // The press is accepted yet neither handed on nor used for a drag, even though the first pass
    // area covers the point.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton));
    EXPECT_EQ(m_window.presses, 0);
    EXPECT_FALSE(m_view->isDraggingWindow());
    moveToGlobal(QPoint(400, 400));
    EXPECT_EQ(m_window.pos(), before);
}

} // namespace
