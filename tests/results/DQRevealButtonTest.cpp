/*
 * Checks how opaque the button is drawn in each state, and that it looks up the mouse position
 * itself instead of waiting for enter events. The opacity rule is first tested as a plain function
 * of the state, then the same numbers are measured in rendered pixels of a shown window. The last
 * test covers wheel events.
 */
#include "results/DQRevealButton.h"

#include "shell/kit/KitTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

TEST(DQRevealButtonCell, brightensUnderTheMouseAndMoreWhenPressed)
{
    // Disabled wins over everything else. Pressed counts only together with the mouse being over
    // the button: pressed with the mouse elsewhere stays at 0.7, as if not pressed.
    const struct
    {
        DQRevealButtonCell::State state;
        qreal opacity;
    } cases[] = {
        {{false, false, false}, 0.4}, {{false, true, true}, 0.4}, {{true, false, false}, 0.7},
        {{true, false, true}, 0.7},   {{true, true, false}, 0.9}, {{true, true, true}, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state.enabled << c.state.mouseOver << c.state.pressed);
        EXPECT_DOUBLE_EQ(DQRevealButtonCell::opacity(c.state), c.opacity);
    }
}

TEST(DQRevealButton, readsTheMousePlaceWhenItPaints)
{
    QWidget window;
    window.resize(100, 100);
    auto *button = new DQRevealButton(&window);
    button->move(30, 30);
    button->resize(button->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The middle of the disc, where the image is opaque grey.
    const auto alphaAtCentre = [&] { return kittest::sample(kittest::render(button, 2), 3, 7).alpha(); };

    // The button starts at (30, 30) in the window, so (5, 5) is clearly outside it.
    QCursor::setPos(window.mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(button->mouseOver());
    // On an opaque image the alpha is the opacity times 255, here 178.5; the tolerance of 3
    // absorbs rounding in the painting.
    EXPECT_NEAR(alphaAtCentre(), 0.7 * 255, 3);
    kittest::snapshot(button, QStringLiteral("reveal-button"), 2);

    // No enter event: the row may have scrolled under a still mouse.
    QCursor::setPos(button->mapToGlobal(QPoint(7, 7)));
    EXPECT_TRUE(button->mouseOver());
    EXPECT_NEAR(alphaAtCentre(), 0.9 * 255, 3);
    kittest::snapshot(button, QStringLiteral("reveal-button-hovered"), 2);
    button->setDown(true);
    EXPECT_NEAR(alphaAtCentre(), 255, 3);
    button->setDown(false);

    // The cursor still rests on the button, so this also shows that disabled beats mouse over:
    // alpha falls to about 102.
    button->setEnabled(false);
    EXPECT_NEAR(alphaAtCentre(), 0.4 * 255, 3);
}

TEST(DQRevealButton, passesTheWheelOnToTheTable)
{
    DQRevealButton button;
    // Qt offers a wheel event to the parent widget when the receiver leaves it unaccepted. This
    // button has no parent, so the flag shows the button's own answer.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&button, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

} // namespace
