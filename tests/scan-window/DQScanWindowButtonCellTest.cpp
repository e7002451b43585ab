#include "scan-window/DQScanWindowButtonCell.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage rendered(DQScanWindowButtonCell &button, qreal ratio)
{
    QImage image(button.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    button.render(&image);
    return image;
}

} // namespace

TEST(DQScanWindowButtonCellTest, pressedButtonDrawsFromTheLowerRow)
{
    DQScanWindowButtonCell button("Start Scan");
    button.resize(160, 36);
    EXPECT_EQ(button.sourceRow(), QRectF(0, 0, 70, 36));
    const QImage resting = rendered(button, 1);
    button.setDown(true);
    EXPECT_EQ(button.sourceRow(), QRectF(0, 36, 70, 36));
    const QImage pressed = rendered(button, 1);
    // The pressed sprite is darker in the middle of the button.
    EXPECT_LT(qGray(pressed.pixel(80, 8)), qGray(resting.pixel(80, 8)));
}

TEST(DQScanWindowButtonCellTest, piecesFollowTheWidthAndANarrowButtonHasNoMiddle)
{
    DQScanWindowButtonCell button;
    button.resize(160, 36);
    EXPECT_EQ(button.leftCapRect(), QRectF(0, 0, 20, 36));
    EXPECT_EQ(button.middleRect(), QRectF(20, 0, 110, 36));
    EXPECT_EQ(button.rightCapRect(), QRectF(130, 0, 30, 36));
    button.resize(40, 36);
    EXPECT_EQ(button.middleRect().width(), 0);
    EXPECT_EQ(button.rightCapRect(), QRectF(10, 0, 30, 36));
}

TEST(DQScanWindowButtonCellTest, tagsOneAndElevenNudgeTheTitle)
{
    DQScanWindowButtonCell button("Cancel");
    button.resize(160, 36);
    const std::pair<int, qreal> cases[] = {{0, 0}, {11, -2}, {1, 2}, {5, 0}};
    for (const auto &[tag, shift] : cases) {
        button.setTag(tag);
        EXPECT_EQ(button.titleRect(), QRectF(shift, 10, 160, 26)) << tag;
    }
}

TEST(DQScanWindowButtonCellTest, titleIsDrawnInGreyOverTheSprite)
{
    DQScanWindowButtonCell button("WWWWWW");
    button.resize(button.sizeHint());
    EXPECT_EQ(button.height(), 36);
    EXPECT_GE(button.width(), 90);
    const QImage image = rendered(button, 2);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 110 && qAlpha(image.pixel(x, y)) > 200;
    }
    EXPECT_GT(dark, 100);
}
