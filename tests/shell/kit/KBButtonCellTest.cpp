/*
 * Checks that a button's cell takes the upper sprite row normally and the lower one while pressed,
 * and scales that row to the button's size. The source rectangle is checked first, then the drawn
 * pixels at three sizes.
 */
#include "shell/kit/KBButtonCell.h"

#include "KitTestSupport.h"
#include "platform/ui/DQNamedImages.h"

#include <QPushButton>

#include <gtest/gtest.h>

using kittest::sample;

namespace {

TEST(KBButtonCell, pressedShowsTheLowerRowAndOtherwiseTheUpper)
{
    QPushButton button;
    button.resize(58, 60);
    auto *cell = new KBButtonCell(&button);
    cell->setImageName(QStringLiteral("KBButtonSprite"));
    EXPECT_EQ(cell->spriteSource(), QRectF(0, 0, 58, 60));
    button.setDown(true);
    // The rows are 60 high with a one-pixel gap, so the lower one starts at 61.
    EXPECT_EQ(cell->spriteSource(), QRectF(0, 61, 58, 60));
}

TEST(KBButtonCell, scalesItsRowToTheButton)
{
    const QImage sprite = DQNamedImages::pixmap(QStringLiteral("KBButtonSprite"), QSize(), 2).toImage();
    // Half, natural and double size, each up and down.
    for (const QSize size : {QSize(29, 30), QSize(58, 60), QSize(116, 120)}) {
        for (const bool down : {false, true}) {
            QPushButton button;
            button.resize(size);
            auto *cell = new KBButtonCell(&button);
            cell->setImageName(QStringLiteral("KBButtonSprite"));
            button.setDown(down);
            const QImage drawn = kittest::snapshot(
                &button,
                QStringLiteral("KBButtonCell-%1x%2%3").arg(size.width()).arg(size.height()).arg(down ? "-down" : ""),
                2);
            // The row's middle is (29, 30) from its top, so a pressed button is compared at y 91.
            // Scaling may blend neighbouring pixels, hence the tolerance of 8.
            const qreal rowTop = down ? 61 : 0;
            // The middle of the button is the middle of the row, whatever the scale.
            EXPECT_TRUE(kittest::nearColour(sample(drawn, size.width() / 2.0, size.height() / 2.0),
                                            sample(sprite, 29, rowTop + 30), 8))
                << size.width() << (down ? " down" : "");
            // Outside the rounded tile's corner nothing is drawn.
            EXPECT_EQ(sample(drawn, 0, 0).alpha(), 0);
        }
    }
}

} // namespace
