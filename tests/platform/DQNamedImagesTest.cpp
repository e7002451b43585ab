/*
 * Checks that named images render at the device pixel ratio asked for, both as pixmaps and through
 * an icon, and that an unknown name gives empty results. The rendering cases share one image of 10
 * by 10, so the expected pixel sizes are the logical size times the ratio.
 */
#include "platform/ui/DQNamedImages.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(NamedImages, svgImagesRenderCrisplyAtTheRatioAsked)
{
    ASSERT_TRUE(DQNamedImages::exists(QStringLiteral("LimeDot")));
    EXPECT_EQ(DQNamedImages::naturalSize(QStringLiteral("LimeDot")), QSize(10, 10));

    const QPixmap at2x = DQNamedImages::pixmap(QStringLiteral("LimeDot"), QSize(10, 10), 2.0);
    EXPECT_EQ(at2x.size(), QSize(20, 20));
    EXPECT_DOUBLE_EQ(at2x.devicePixelRatio(), 2.0);
    // The dot's centre carries its colour; the corner stays transparent.
    const QImage image = at2x.toImage();
    EXPECT_EQ(QColor(image.pixel(10, 10)).name(), QStringLiteral("#d9e021"));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(NamedImages, aMissingImageGivesNothing)
{
    EXPECT_FALSE(DQNamedImages::exists(QStringLiteral("NoSuchImage")));
    EXPECT_TRUE(DQNamedImages::pixmap(QStringLiteral("NoSuchImage")).isNull());
    EXPECT_TRUE(DQNamedImages::naturalSize(QStringLiteral("NoSuchImage")).isEmpty());
}

TEST(NamedImages, iconsRenderAtTheScreensRatioWithoutDoubleScaling)
{
    const QIcon icon = DQNamedImages::icon(QStringLiteral("LimeDot"));
    // The size passed is logical: 10 by 10 at ratio 2.0 must give 20 by 20 pixels, while applying
    // the ratio twice would give 40 by 40.
    const QPixmap at2x = icon.pixmap(QSize(10, 10), 2.0);
    EXPECT_EQ(at2x.size(), QSize(20, 20));
    EXPECT_DOUBLE_EQ(at2x.devicePixelRatio(), 2.0);
    const QPixmap at1x = icon.pixmap(QSize(16, 16), 1.0);
    EXPECT_EQ(at1x.size(), QSize(16, 16));
}
