/*
 * Compares a plain push button with one whose title is drawn by the cell. Both are rendered at the
 * same size and with the same text, so the first dark row inside the border tells how far the
 * title moved, and single border pixels tell whether the bevel changed. The rectangle returned by
 * the title drawing is checked as well.
 */
#include "shell/kit/DQShiftedTitleButtonCell.h"

#include "KitTestSupport.h"

#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace {

// The first row, inside the button's border, holding a dark (text) pixel.
int firstTextRow(const QImage &image)
{
    // The margins of 4 rows and 6 columns keep a dark border from being taken for text.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 6; x < image.width() - 6; ++x)
            if (qGray(image.pixel(x, y)) < 80 && qAlpha(image.pixel(x, y)) > 200)
                return y;
    return -1;
}

TEST(DQShiftedTitleButtonCell, drawsThePlatformButtonWithItsTitleOnePixelLower)
{
    QPushButton plain(QStringLiteral("Show"));
    plain.resize(90, 30);
    QPushButton shifted(QStringLiteral("Show"));
    shifted.resize(90, 30);
    auto *cell = new DQShiftedTitleButtonCell(&shifted);
    const QImage before = kittest::render(&plain, 1);
    const QImage after = kittest::snapshot(&shifted, QStringLiteral("DQShiftedTitleButtonCell"), 1);
    kittest::snapshot(&shifted, QStringLiteral("DQShiftedTitleButtonCell"), 2);
    // A result of -1 means no title was found, and the comparison of rows would then say nothing.
    ASSERT_GE(firstTextRow(before), 0);
    EXPECT_EQ(firstTextRow(after), firstTextRow(before) + 1);
    // The bevel itself is the platform's, untouched.
    EXPECT_EQ(after.pixel(1, 15), before.pixel(1, 15));
    // One point on the left edge and one on the top edge stand for the bevel.
    EXPECT_EQ(after.pixel(45, 1), before.pixel(45, 1));

    QStyleOptionButton option = cell->styleOption(QRectF(shifted.rect()));
    const QRect contents = shifted.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &shifted);
    QImage scratch = kittest::transparentImage(shifted.size(), 1);
    QPainter painter(&scratch);
    // The returned rectangle is the style's contents area moved down by 1, not the button's full
    // rectangle that was passed in.
    EXPECT_EQ(cell->drawTitle(&painter, QStringLiteral("Show"), QRectF(shifted.rect())),
              QRectF(contents.translated(0, 1)));
}

} // namespace
