/*
 * Checks how a push button's cell picks, cuts and draws one row of a three-row sprite, then lays a
 * title and an optional icon over it. The button's enabled and down states choose the row, and the
 * row is cut into a left cap, a stretched one-pixel centre and a right cap. The first tests check
 * that arithmetic on plain rectangles; the later ones render the button and compare its pixels
 * with the sprite or with a known colour. The cell's tag decides how far the title shifts and
 * whether the icon shows.
 */
#include "shell/kit/DQStandardButtonCell.h"

#include "KitTestSupport.h"
#include "platform/ui/DQNamedImages.h"

#include <QPushButton>

#include <gtest/gtest.h>

using kittest::sample;

namespace {

const QString kSprite = QStringLiteral("StandardButtonSprite");

class DQStandardButtonCellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_button.resize(100, 27);
        m_cell = new DQStandardButtonCell(&m_button);
        m_cell->setImageName(kSprite);
    }

    QPushButton m_button;
    DQStandardButtonCell *m_cell = nullptr;
};

TEST_F(DQStandardButtonCellTest, theRowFollowsTheStateAndDisabledWins)
{
    // Origins count up from the sprite's bottom: 54 is the normal row, 27 the pressed one and 0
    // the disabled one. The enabled flag is looked at first, so a button that is both disabled and
    // down still gives 0.
    EXPECT_EQ(DQButtonCell::spriteRowOrigin(true, false), 54);
    EXPECT_EQ(DQButtonCell::spriteRowOrigin(true, true), 27);
    EXPECT_EQ(DQButtonCell::spriteRowOrigin(false, false), 0);
    EXPECT_EQ(DQButtonCell::spriteRowOrigin(false, true), 0);
    m_button.setDown(true);
    EXPECT_EQ(m_cell->spriteRowOrigin(), 27);
    m_button.setEnabled(false);
    EXPECT_EQ(m_cell->spriteRowOrigin(), 0);
}

TEST_F(DQStandardButtonCellTest, aHundredPixelButtonIsCutTwelveEightyTwoSix)
{
    // The normal row is measured from the image's bottom at 54, which is the top 27 pixels.
    const auto pieces = DQButtonCell::spritePieces(QRectF(0, 0, 100, 40), 54, 81);
    // The caps take 12 and 6 pixels, so the centre gets 100 - 12 - 6 = 82 and the right cap starts
    // at 94. The frame is 40 high, yet each piece stays 27 high, the height of a row.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].target, QRectF(0, 0, 12, 27));
    EXPECT_EQ(pieces[0].source, QRectF(0, 0, 12, 27));
    EXPECT_EQ(pieces[1].target, QRectF(12, 0, 82, 27));
    // One source column, x 13, fills the whole centre, so the centre can't vary from left to
    // right.
    EXPECT_EQ(pieces[1].source, QRectF(13, 0, 1, 27));
    EXPECT_EQ(pieces[2].target, QRectF(94, 0, 6, 27));
    EXPECT_EQ(pieces[2].source, QRectF(25, 0, 6, 27));
    // With the frame at (5, 3) the centre starts at 5 + 12 = 17 and is 60 - 18 = 42 wide. Origin 0
    // from the bottom is 81 - 0 - 27 = 54 from the top.
    const auto disabled = DQButtonCell::spritePieces(QRectF(5, 3, 60, 27), 0, 81);
    EXPECT_EQ(disabled[0].source, QRectF(0, 54, 12, 27));
    EXPECT_EQ(disabled[1].target, QRectF(17, 3, 42, 27));
}

// Here rowTop counts down from the top, opposite to spriteRowOrigin: origin 54 is top 0, 27 is top
// 27, and 0 is top 54.
struct StateCase
{
    const char *name;
    bool enabled;
    bool down;
    qreal rowTop; // of the row drawn, measured from the image's top
};

class StandardButtonStates : public ::testing::TestWithParam<std::tuple<StateCase, qreal>>
{
};

TEST_P(StandardButtonStates, drawsTheRowOfItsStateAtTheScreensSharpness)
{
    const auto [state, ratio] = GetParam();
    QPushButton button;
    button.resize(100, 27);
    auto *cell = new DQStandardButtonCell(&button);
    cell->setImageName(kSprite);
    button.setEnabled(state.enabled);
    button.setDown(state.down);
    const QImage drawn = kittest::snapshot(&button, QStringLiteral("DQStandardButtonCell-%1").arg(state.name), ratio);
    // The sprite is loaded at the ratio of the snapshot, so that both are sampled at the same
    // sharpness and can be compared exactly.
    const QImage sprite = DQNamedImages::pixmap(kSprite, QSize(), ratio).toImage();
    // The stretched centre shows the sprite's centre column; the caps show themselves.
    for (const qreal y : {0.0, 1.0, 13.0, 25.0, 26.0}) {
        EXPECT_EQ(sample(drawn, 50, y), sample(sprite, 13, state.rowTop + y)) << "centre at y " << y;
        EXPECT_EQ(sample(drawn, 1, y), sample(sprite, 1, state.rowTop + y)) << "left cap at y " << y;
        // The right cap is drawn from x 94 and cut from x 25, so 97 is three pixels into it and
        // matches 25 + 3 = 28.
        EXPECT_EQ(sample(drawn, 97, y), sample(sprite, 28, state.rowTop + y)) << "right cap at y " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryState, StandardButtonStates,
                         ::testing::Combine(::testing::Values(StateCase{"normal", true, false, 0},
                                                              StateCase{"pressed", true, true, 27},
                                                              StateCase{"disabled", false, false, 54},
                                                              StateCase{"disabledPressed", false, true, 54}),
                                            ::testing::Values(1.0, 2.0)),
                         [](const auto &info) {
                             // Each state runs at both ratios, and the suffix keeps the two test
                             // names distinct, as GoogleTest requires.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) > 1 ? "Retina" : "");
                         });

// True when the row at y has the same colour all along the stretched centre.
bool centreIsPlain(const QImage &image, int y)
{
    // The centre covers x 12 to 93; the loop stays one pixel clear of both caps. Each row is
    // compared with its own x 50, so a shade that changes from top to bottom still counts as
    // plain.
    for (int x = 13; x < 93; ++x)
        if (sample(image, x, y) != sample(image, 50, y))
            return false;
    return true;
}

TEST_F(DQStandardButtonCellTest, anEmptyTitleDrawsNoText)
{
    // The untitled button goes first: once its centre is known to be plain in each row, any
    // variation found later must come from the title.
    const QImage blank = kittest::render(&m_button, 1);
    for (int y = 0; y < 27; ++y)
        EXPECT_TRUE(centreIsPlain(blank, y)) << y;
    m_button.setText(QStringLiteral("Scan"));
    const QImage titled = kittest::snapshot(&m_button, QStringLiteral("DQStandardButtonCell-title"), 1);
    kittest::snapshot(&m_button, QStringLiteral("DQStandardButtonCell-title"), 2);
    int rowsWithText = 0;
    for (int y = 0; y < 27; ++y)
        rowsWithText += centreIsPlain(titled, y) ? 0 : 1;
    EXPECT_GT(rowsWithText, 5);
}

TEST_F(DQStandardButtonCellTest, theTitleMovesByTagAndGreysWhenDisabled)
{
    const QRectF frame(0, 0, 100, 27);
    struct Case
    {
        int tag;
        qreal dx;
    };
    // Tags 0 and -3 leave the title in place, 2 moves it by 4, and 1 and 7 move it by 10. The
    // width stays 100, so with tag 1 the rectangle ends at 110, beyond the frame.
    for (const Case c : {Case{0, 0}, Case{-3, 0}, Case{1, 10}, Case{2, 4}, Case{7, 10}}) {
        m_cell->setTag(c.tag);
        EXPECT_EQ(m_cell->titleRect(frame), QRectF(c.dx, 4, 100, 27)) << c.tag;
    }
    EXPECT_EQ(m_cell->titleColor(), QColor::fromRgbF(0.24f, 0.24f, 0.24f, 0.95f));
    m_button.setEnabled(false);
    EXPECT_EQ(m_cell->titleColor(), QColor::fromRgbF(0.45f, 0.45f, 0.45f, 1.0f));
    EXPECT_EQ(DQStandardButtonCell::titleFont().pixelSize(), 13);
}

TEST_F(DQStandardButtonCellTest, tagOneShowsItsIconSeventeenHighAtSevenFour)
{
    m_cell->setAlternateImageName(QStringLiteral("LimeDot"));
    m_button.setText(QStringLiteral("Reveal"));
    // The icon's rectangle is known before the tag is set, but the icon is drawn only after
    // setTag(1), as the next render shows. Its middle column is 7 + 10 / 2 = 12, the x sampled
    // below.
    EXPECT_EQ(m_cell->iconRect(), QRectF(7, 4, 10, 17));
    const QColor lime(0xd9, 0xe0, 0x21);
    EXPECT_NE(sample(kittest::render(&m_button, 1), 12, 12), lime);
    m_cell->setTag(1);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage drawn = kittest::snapshot(&m_button, QStringLiteral("DQStandardButtonCell-icon"), ratio);
        EXPECT_TRUE(kittest::nearColour(sample(drawn, 12, 12), lime)) << ratio;
        // Stretched to 17 high: still the dot's colour near its new top and bottom.
        EXPECT_TRUE(kittest::nearColour(sample(drawn, 12, 7), lime)) << ratio;
        EXPECT_TRUE(kittest::nearColour(sample(drawn, 12, 18), lime)) << ratio;
    }
}

} // namespace
