/*
 * Checks that a view fills itself with repeats of its image from the top left corner, renders a
 * named image at the screen's ratio, and leaves its pixels transparent when it has no image.
 */
#include "shell/kit/OVPatternedImageView.h"

#include "KitTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

using kittest::sample;

namespace {

TEST(OVPatternedImageView, tilesItsImageFromTheTopLeftCorner)
{
    // A 4 x 4 tile: red top-left quarter, the rest blue.
    QImage tile = kittest::transparentImage(QSize(4, 4), 1);
    tile.fill(Qt::blue);
    {
        // The inner scope ends the painter before the tile is converted to a pixmap.
        QPainter painter(&tile);
        painter.fillRect(QRect(0, 0, 2, 2), Qt::red);
    }
    OVPatternedImageView view;
    view.resize(10, 7);
    view.setImage(QPixmap::fromImage(tile));
    const QImage image = kittest::render(&view, 1);
    // A pixel is red when x and y both leave a remainder below 2 after division by 4: (8, 1) falls
    // on tile pixel (0, 1).
    for (const QPoint red : {QPoint(0, 0), QPoint(4, 4), QPoint(8, 1), QPoint(1, 5)})
        EXPECT_EQ(sample(image, red.x(), red.y()), QColor(Qt::red)) << red.x() << "," << red.y();
    // (9, 6) falls on tile pixel (1, 2), in a tile cut off by the view's edges.
    for (const QPoint blue : {QPoint(2, 0), QPoint(3, 3), QPoint(9, 6), QPoint(6, 2)})
        EXPECT_EQ(sample(image, blue.x(), blue.y()), QColor(Qt::blue)) << blue.x() << "," << blue.y();
}

TEST(OVPatternedImageView, aNamedPatternIsRenderedForTheScreen)
{
    OVPatternedImageView view;
    view.setImageName(QStringLiteral("KBButtonSprite"));
    // The sprite is 58 x 121 in logical pixels, doubled for ratio 2.
    EXPECT_EQ(view.image(2).size(), QSize(116, 242));
    EXPECT_EQ(view.image(2).devicePixelRatio(), 2);
    view.resize(120, 130);
    kittest::snapshot(&view, QStringLiteral("OVPatternedImageView"), 2);
    EXPECT_TRUE(view.wantsUpdateLayer());
}

TEST(OVPatternedImageView, withoutAnImageItPaintsNothing)
{
    OVPatternedImageView view;
    view.resize(10, 10);
    EXPECT_TRUE(view.image().isNull());
    EXPECT_EQ(sample(kittest::render(&view, 1), 5, 5).alpha(), 0);
}

} // namespace
