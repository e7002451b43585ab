/*
 * Checks an image whose left and right caps keep their width while the centre stretches or tiles
 * to fill a rectangle. It holds one pixmap per screen ratio and picks one to suit the device it
 * draws on. Pieces cut out for tiling are cached by source rectangle and ratio. The test art gives
 * each part its own colour, so a sampled pixel tells which part was drawn there.
 */
#include "shell/kit/RZResizableImage.h"

#include "KitTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

using kittest::sample;
using kittest::transparentImage;

namespace {

// A 20 x 30 button image: 5-pixel caps (red left, blue right, each with a white marker pixel)
// and a green centre whose middle column is darker, so a stretched centre can be told apart.
QPixmap capImage(qreal ratio)
{
    QImage image = transparentImage(QSize(20, 30), ratio);
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, 5, 30), Qt::red);
    painter.fillRect(QRectF(5, 0, 10, 30), Qt::green);
    painter.fillRect(QRectF(15, 0, 5, 30), Qt::blue);
    // The markers sit off centre in the caps, so a cap that was stretched or shifted would move
    // them away from the sampled points.
    painter.fillRect(QRectF(1, 3, 1, 1), Qt::white);
    painter.fillRect(QRectF(18, 26, 1, 1), Qt::white);
    painter.end();
    return QPixmap::fromImage(image);
}

std::shared_ptr<RZResizableImage> makeButtonImage(bool tiledCenter = false)
{
    // The insets run top, left, bottom, right: 5 pixels at each side leave a centre 20 - 5 - 5 =
    // 10 wide.
    auto image = RZResizableImage::createWithImageSize(QSizeF(20, 30), DQDrawing::capInsets(0, 5, 0, 5), tiledCenter);
    image->addRepresentation(capImage(1));
    image->addRepresentation(capImage(2));
    return image;
}

class ResizableImageAtRatio : public ::testing::TestWithParam<qreal>
{
};

TEST_P(ResizableImageAtRatio, capsKeepTheirWidthWhileTheCentreStretches)
{
    const qreal ratio = GetParam();
    auto image = makeButtonImage();
    // The target has the image's own height, so only the width is stretched.
    QImage target = transparentImage(QSize(100, 30), ratio);
    {
        QPainter painter(&target);
        image->drawResizableInRect(&painter, QRectF(0, 0, 100, 30));
    }
    EXPECT_EQ(sample(target, 0, 10), QColor(Qt::red));
    EXPECT_EQ(sample(target, 4, 10), QColor(Qt::red));
    EXPECT_EQ(sample(target, 1, 3), QColor(Qt::white));
    EXPECT_EQ(sample(target, 5, 10), QColor(Qt::green));
    // The centre runs from x 5 to 95, so 94 is its last column and 95 the first of the right cap.
    EXPECT_EQ(sample(target, 94, 10), QColor(Qt::green));
    EXPECT_EQ(sample(target, 95, 10), QColor(Qt::blue));
    // The right marker is 18 - 15 = 3 pixels into its cap, which now starts at 95.
    EXPECT_EQ(sample(target, 98, 26), QColor(Qt::white));
    EXPECT_EQ(sample(target, 99, 29), QColor(Qt::blue));
    // The 2x representation was used at 2x: the marker covers exactly one logical pixel's block.
    if (ratio == 2) {
        // Logical pixel (1, 3) covers device columns 2 and 3 and rows 6 and 7, so column 4 is red
        // again.
        EXPECT_EQ(target.pixelColor(2, 6), QColor(Qt::white));
        EXPECT_EQ(target.pixelColor(3, 7), QColor(Qt::white));
        EXPECT_EQ(target.pixelColor(4, 6), QColor(Qt::red));
    }
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, ResizableImageAtRatio, ::testing::Values(1.0, 2.0),
                         [](const auto &info) { return info.param > 1 ? "retina" : "standard"; });

TEST(RZResizableImage, choosesTheRepresentationForTheScreen)
{
    auto image = makeButtonImage();
    EXPECT_EQ(image->pixmap(1).devicePixelRatio(), 1);
    EXPECT_EQ(image->pixmap(2).devicePixelRatio(), 2);
    // Above the highest ratio on offer the sharpest pixmap is used; between two ratios, as with
    // 1.5, the higher one is.
    EXPECT_EQ(image->pixmap(3).devicePixelRatio(), 2);
    EXPECT_EQ(image->pixmap(1.5).devicePixelRatio(), 2);
}

TEST(RZResizableImage, aNamedImageLoadsAndAMissingOneYieldsNothing)
{
    const QMarginsF insets = DQDrawing::capInsets(0, 5, 0, 5);
    auto sprite = RZResizableImage::createWithImageName(QStringLiteral("StandardButtonSprite"), insets, false);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->size(), QSizeF(31, 81));
    EXPECT_EQ(sprite->br_capInsets(), insets);
    EXPECT_FALSE(sprite->isTiledCenter());
    EXPECT_FALSE(sprite->isTiledSides());
    EXPECT_EQ(sprite->pixmap(2).size(), QSize(62, 162));
    // A missing name and an empty size both give a null pointer, so callers must test the result
    // before using it.
    EXPECT_FALSE(RZResizableImage::createWithImageName(QStringLiteral("NoSuchKitImage"), insets, false));
    EXPECT_FALSE(RZResizableImage::createWithImageSize(QSizeF(), insets, false));
}

TEST(RZResizableImage, aTiledPieceIsCutOutOncePerScreenRatio)
{
    auto image = makeButtonImage(true);
    QImage first = transparentImage(QSize(60, 30), 1);
    // Wider than the first target on purpose: the piece depends on the source, not on the target's
    // size, so this draw must reuse the cached one.
    QImage again = transparentImage(QSize(80, 30), 1);
    QImage retina = transparentImage(QSize(60, 30), 2);
    for (QImage *target : {&first, &again}) {
        QPainter painter(target);
        image->drawResizableInRect(&painter, QRectF(QPointF(0, 0), target->deviceIndependentSize()));
    }
    EXPECT_EQ(image->cacheImageParts().size(), 1);
    // The key holds the centre's source rectangle, from x 5, 10 wide and 30 high, and the ratio.
    // The caps are not tiled and add no entries.
    EXPECT_TRUE(image->cacheImageParts().contains(QStringLiteral("{{5, 0}, {10, 30}}@1x")));
    {
        QPainter painter(&retina);
        image->drawResizableInRect(&painter, QRectF(0, 0, 60, 30));
    }
    // Ratio 2 needs a piece cut from the sharper pixmap, so it gets an entry of its own beside the
    // first.
    EXPECT_EQ(image->cacheImageParts().size(), 2);
    EXPECT_EQ(sample(again, 40, 10), QColor(Qt::green));
    EXPECT_EQ(sample(again, 79, 10), QColor(Qt::blue));
}

TEST(RZResizableImage, fractionAndOperationApplyToThisDrawOnly)
{
    auto image = makeButtonImage();
    QImage target = transparentImage(QSize(40, 30), 1);
    target.fill(Qt::black);
    QPainter painter(&target);
    // The fraction multiplies the painter's opacity: 0.8 x 0.5 = 0.4, and 255 x 0.4 = 102. Had it
    // replaced that opacity, the red would be near 128.
    painter.setOpacity(0.8);
    image->drawResizableInRect(&painter, QRectF(0, 0, 40, 30), QPainter::CompositionMode_SourceOver, 0.5);
    // The painter belongs to the caller, so its opacity must be back at 0.8 after the draw.
    EXPECT_EQ(painter.opacity(), 0.8);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    painter.end();
    // Red at 0.8 x 0.5 over black.
    EXPECT_NEAR(sample(target, 2, 10).red(), 102, 2);
    EXPECT_EQ(sample(target, 2, 10).alpha(), 255);

    QImage cleared = transparentImage(QSize(40, 30), 1);
    cleared.fill(Qt::black);
    QPainter clearing(&cleared);
    // Clear erases what it covers whatever the source's colour, so the black turns transparent.
    image->drawResizableInRect(&clearing, QRectF(0, 0, 40, 30), QPainter::CompositionMode_Clear, 1.0);
    clearing.end();
    EXPECT_EQ(sample(cleared, 20, 10).alpha(), 0);
}

TEST(RZResizableImage, drawnAsAPlainImageItStretchesWhole)
{
    auto image = makeButtonImage();
    QImage target = transparentImage(QSize(100, 30), 1);
    {
        QPainter painter(&target);
        image->drawInRect(&painter, QRectF(0, 0, 100, 30));
    }
    // The whole image grows five times, so x 20 comes from source column 4, still in the red cap.
    // With fixed caps it would already be green.
    EXPECT_EQ(sample(target, 20, 10), QColor(Qt::red));
    EXPECT_EQ(sample(target, 50, 10), QColor(Qt::green));
}

} // namespace
