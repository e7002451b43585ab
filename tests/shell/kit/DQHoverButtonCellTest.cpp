/*
 * Checks a button drawn as a bare icon that gains a background while the pointer is over it. The
 * drawing is tested by sampling pixels from rendered images, and the hover state by sending enter
 * and leave events to the button in active and inactive windows. The position of the icon is
 * tested both as a number and in the drawn result.
 */
#include "shell/kit/DQHoverButtonCell.h"

#include "KitTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using kittest::sample;

namespace {

// The colour expected at the centre of the dot, compared with a tolerance.
const QColor kLime(0xd9, 0xe0, 0x21);

class DQHoverButtonCellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(80, 60);
        m_button = new QPushButton(&m_window);
        m_button->setGeometry(10, 10, 31, 27);
        m_cell = new DQHoverButtonCell(m_button);
        m_cell->setImageName(QStringLiteral("HoverButtonSprite"));
        m_cell->setAlternateImageName(QStringLiteral("LimeDot"));
    }

    void enter()
    {
        // The button sits at (10, 10) in its window, so the local point (5, 5) is (15, 15) there.
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(m_button, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(m_button, &event);
    }

    QWidget m_window;
    QPushButton *m_button = nullptr;
    DQHoverButtonCell *m_cell = nullptr;
};

TEST_F(DQHoverButtonCellTest, showsOnlyItsIconUntilHovered)
{
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage idle = kittest::snapshot(m_button, QStringLiteral("DQHoverButtonCell-idle"), ratio);
        // The point (3, 13) is clear of the icon, so its alpha shows whether a background was
        // drawn; (15, 14) lies on the dot.
        EXPECT_EQ(sample(idle, 3, 13).alpha(), 0);
        EXPECT_TRUE(kittest::nearColour(sample(idle, 15, 14), kLime));
        // Called directly and not through an event, so the hover applies although this window is
        // never shown.
        m_cell->mouseEntered();
        const QImage hovered = kittest::snapshot(m_button, QStringLiteral("DQHoverButtonCell-hovered"), ratio);
        EXPECT_GT(sample(hovered, 3, 13).alpha(), 0);
        EXPECT_TRUE(kittest::nearColour(sample(hovered, 15, 14), kLime));
        // Ends the hover so that the next ratio starts from the idle look.
        m_cell->mouseExited();
    }
}

TEST_F(DQHoverButtonCellTest, hoverCountsOnlyInTheActiveWindow)
{
    m_window.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    enter();
    EXPECT_FALSE(m_cell->isHovered());

    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    enter();
    EXPECT_TRUE(m_cell->isHovered());
    leave();
    EXPECT_FALSE(m_cell->isHovered());
    enter();
    // Losing activation has to end the hover by itself, as no leave event is sent here.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(m_cell->isHovered());
}

TEST_F(DQHoverButtonCellTest, theIconIsCentredOneLeftAndTagOneSitsOneLower)
{
    // The origin stays on whole pixels: a button one pixel smaller each way moves it from (10, 9)
    // to (9, 8).
    EXPECT_EQ(m_cell->iconOrigin(QSizeF(31, 27)), QPointF(10, 9));
    EXPECT_EQ(m_cell->iconOrigin(QSizeF(30, 26)), QPointF(9, 8));
    // Tag 1 adds one to y, 9 to 10, and leaves x alone.
    m_cell->setTag(1);
    EXPECT_EQ(m_cell->iconOrigin(QSizeF(31, 27)), QPointF(10, 10));
    // Drawn there: the dot's top edge is now one pixel lower.
    const QImage drawn = kittest::render(m_button, 1);
    EXPECT_EQ(sample(drawn, 15, 9).alpha(), 0);
    EXPECT_TRUE(kittest::nearColour(sample(drawn, 15, 11), kLime));
}

} // namespace
