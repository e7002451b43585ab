/*
 * Checks a bar that keeps itself centred in its parent and widens or narrows when toggled. The
 * fixture places it in a parent 500 wide, where the narrow form is 172 wide and the expanded one
 * 352. Toggles are animated, so the tests set the animation's time by hand instead of waiting, and
 * then compare the geometry and the triangle on the expand button.
 */
#include "shell/kit/DQCentredView.h"

#include "KitTestSupport.h"
#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QPushButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// Icons have no equality of their own, so they are drawn at one fixed size, ratio and pixel format
// and compared as images.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(10, 10), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage namedImage(const char *name)
{
    return iconImage(DQNamedImages::icon(QString::fromLatin1(name)));
}

class DQCentredViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent.resize(500, 100);
        m_view = new DQCentredView(&m_parent);
        m_button = new QPushButton(m_view);
        m_view->setExpandButton(m_button);
        // The x given here is replaced by the centred one, (500 - 172) / 2 = 164, while the y of
        // 40 is kept.
        m_view->setFrame(QRect(0, 40, m_view->width(), m_view->height()));
        m_parent.show();
    }

    // Runs the toggle's animation to its end at once.
    void finishToggle()
    {
        QVariantAnimation *animation = m_view->runningAnimation();
        ASSERT_TRUE(animation);
        // Jumping to the full duration applies the end value straight away, without an event loop.
        // A toggle has to be under way when this is called.
        animation->setCurrentTime(animation->duration());
    }

    QWidget m_parent;
    DQCentredView *m_view = nullptr;
    QPushButton *m_button = nullptr;
};

TEST_F(DQCentredViewTest, startsNarrowAndCentred)
{
    EXPECT_FALSE(m_view->controlsAreExpanded());
    EXPECT_EQ(m_view->geometry(), QRect(164, 40, 172, 27));
}

TEST_F(DQCentredViewTest, centringRoundsHalfPixelsUp)
{
    struct Case
    {
        int parentWidth, width, x;
    };
    // (501 - 172) / 2 = 164.5 becomes 165. A bar wider than its parent gets a negative x and
    // sticks out equally on both sides: (100 - 172) / 2 = -36.
    for (const Case c : {Case{500, 172, 164}, Case{501, 172, 165}, Case{500, 352, 74}, Case{100, 172, -36}}) {
        m_parent.resize(c.parentWidth, 100);
        EXPECT_EQ(m_view->centredX(c.width), c.x) << c.parentWidth << " " << c.width;
    }
    DQCentredView orphan;
    // Without a parent the available width counts as 0, which gives -172 / 2.
    EXPECT_EQ(orphan.centredX(172), -86);
}

TEST_F(DQCentredViewTest, staysCentredWhenTheParentResizesOrAFrameIsSet)
{
    m_parent.resize(501, 100);
    EXPECT_EQ(m_view->x(), 165);
    // The x of 3 is ignored: (501 - 100) / 2 = 200.5, rounded up to 201.
    m_view->setFrame(QRect(3, 10, 100, 27));
    EXPECT_EQ(m_view->geometry(), QRect(201, 10, 100, 27));
}

TEST_F(DQCentredViewTest, togglingWidensCentredAndFlipsTheTriangle)
{
    m_view->toggleAdvancedControls();
    // The state flips as the animation starts, not when it ends.
    EXPECT_TRUE(m_view->controlsAreExpanded());
    QVariantAnimation *animation = m_view->runningAnimation();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration(), 470);
    EXPECT_EQ(animation->easingCurve(), DQDrawing::timingCurve(0.61, 0, 0.61, 1));
    // Half the duration. The exact width depends on the curve, so it is only bounded, but the bar
    // has to be centred for whatever width it has.
    animation->setCurrentTime(235);
    EXPECT_GT(m_view->width(), 172);
    EXPECT_LT(m_view->width(), 352);
    EXPECT_EQ(m_view->x(), m_view->centredX(m_view->width()));
    finishToggle();
    EXPECT_EQ(m_view->geometry(), QRect(74, 40, 352, 27));
    EXPECT_EQ(iconImage(m_button->icon()), namedImage("LeftFacingTriangle"));
    m_button->setGeometry(4, 2, 23, 23);
    kittest::snapshot(m_button, QStringLiteral("DQCentredView-expandButton"), 2);
}

TEST_F(DQCentredViewTest, togglingTwiceReturnsToTheNarrowForm)
{
    m_view->toggleAdvancedControls();
    finishToggle();
    m_view->toggleAdvancedControls();
    EXPECT_FALSE(m_view->controlsAreExpanded());
    finishToggle();
    EXPECT_EQ(m_view->geometry(), QRect(164, 40, 172, 27));
    EXPECT_EQ(iconImage(m_button->icon()), namedImage("RightFacingTriangle"));
}

TEST_F(DQCentredViewTest, aToggleDuringAToggleTurnsBackFromWhereTheBarIs)
{
    m_view->toggleAdvancedControls();
    m_view->runningAnimation()->setCurrentTime(200);
    const int midWidth = m_view->width();
    m_view->toggleAdvancedControls();
    EXPECT_FALSE(m_view->controlsAreExpanded());
    // The animation is asked for again after the second toggle. It has to start from the width
    // reached so far; starting from 352 would make the bar jump.
    EXPECT_EQ(m_view->runningAnimation()->startValue().toRect().width(), midWidth);
    finishToggle();
    EXPECT_EQ(m_view->geometry(), QRect(164, 40, 172, 27));
}

} // namespace
