/*
 * Checks the geometry and painting helpers of DQDrawing, partly on the rectangles they return and
 * partly on pixels they leave in small in-memory images. The nine-piece tests first paint a
 * colour-coded pixmap and sample the stretched result, then look at the list of source and target
 * rectangles directly. The text shadow tests render through a shared fixture and compare bounding
 * boxes of the dark and the red pixels. Image coordinates are logical while bounding boxes are in
 * device pixels, so shadow distances are multiplied by the ratio under test. The remaining tests
 * cover flipping, dividing, easing curves and the painter's effective pixel ratio.
 */
#include "platform/ui/DQDrawing.h"

#include "platform/ui/DQImageTestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using dqimagetest::sample;
using dqimagetest::transparentImage;

// A 12 x 12 image cut by insets of 4: each of the nine regions has its own colour, and each
// corner carries one white marker pixel off its diagonal, so a flipped or scaled corner shows.
QPixmap nineRegionPixmap(qreal ratio)
{
    QImage image = transparentImage(QSize(12, 12), ratio);
    QPainter painter(&image);
    const QColor colours[3][3] = {{Qt::red, Qt::green, Qt::magenta},
                                  {Qt::blue, Qt::yellow, QColor(255, 128, 0)},
                                  {Qt::cyan, QColor(128, 128, 0), QColor(0, 0, 128)}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.fillRect(QRectF(column * 4, row * 4, 4, 4), colours[row][column]);
    // Within its 4 x 4 corner each marker sits at (1, 2) or (2, 1). Mirroring or transposing a
    // corner would therefore move the marker to another pixel and change the sampled colour.
    for (const QPointF marker : {QPointF(1, 2), QPointF(10, 1), QPointF(2, 9), QPointF(9, 10)})
        painter.fillRect(QRectF(marker, QSizeF(1, 1)), Qt::white);
    // The painter would otherwise stay active until the function returns, so it has to be ended
    // before the image is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

struct NinePieceCase
{
    qreal ratio;
    bool smooth;
};

// Carries no state of its own; each parameter runs the same expectations, so neither the pixel
// ratio nor the smoothing hint may change a sampled colour.
class NinePieceDrawing : public ::testing::TestWithParam<NinePieceCase>
{
};

TEST_P(NinePieceDrawing, cornersKeepTheirSizeWhileTheMiddleStretches)
{
    const NinePieceCase param = GetParam();
    QImage target = transparentImage(QSize(40, 30), param.ratio);
    {
        // This scope ends the painter before the pixels of the target are read.
        QPainter painter(&target);
        // Smoothing blends neighbouring source pixels when a region is scaled, which could let a
        // corner colour bleed into an edge. The samples right beside the seams would catch that.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, param.smooth);
        DQDrawing::drawNinePiece(&painter, QRectF(0, 0, 40, 30), nineRegionPixmap(param.ratio),
                                 DQDrawing::capInsets(4, 4, 4, 4));
    }
    struct Expect
    {
        int x, y;
        QColor colour;
    };
    // With caps of 4 the stretched middle covers columns 4 to 35 and rows 4 to 25. Columns 35 and
    // 36 thus lie on either side of the right seam. A marker in a far corner moves by the growth
    // of the image, 28 across and 18 down: the one at (9, 10) is expected at (37, 28).
    const Expect expectations[] = {
        // Corners, with their markers where they were in the source.
        {0, 0, Qt::red},
        {3, 3, Qt::red},
        {1, 2, Qt::white},
        {38, 1, Qt::white},
        {39, 3, Qt::magenta},
        {36, 0, Qt::magenta},
        {2, 27, Qt::white},
        {0, 29, Qt::cyan},
        {37, 28, Qt::white},
        {39, 29, QColor(0, 0, 128)},
        // Edges stretched along one axis, right up to the corners.
        {4, 0, Qt::green},
        {20, 2, Qt::green},
        {35, 3, Qt::green},
        {1, 4, Qt::blue},
        {2, 15, Qt::blue},
        {3, 25, Qt::blue},
        {38, 15, QColor(255, 128, 0)},
        {20, 28, QColor(128, 128, 0)},
        // The centre fills the rest.
        {4, 4, Qt::yellow},
        {20, 15, Qt::yellow},
        {35, 25, Qt::yellow},
    };
    for (const Expect &e : expectations)
        EXPECT_EQ(sample(target, e.x, e.y), e.colour) << "at " << e.x << "," << e.y;
}

INSTANTIATE_TEST_SUITE_P(AtEachRatio, NinePieceDrawing,
                         ::testing::Values(NinePieceCase{1, false}, NinePieceCase{1, true}, NinePieceCase{2, false},
                                           NinePieceCase{2, true}));

TEST(DQDrawing, ninePiecesOfAButtonImageKeepFivePixelCaps)
{
    // Five is cut from the left and the right and nothing from the top or bottom, so the rows of
    // zero height yield no pieces and three remain. The centre comes first, followed by the left
    // and the right cap. Its target is 100 - 5 - 5 = 90 wide, while the caps keep their width of
    // 5.
    const auto pieces = DQDrawing::ninePieces(QSizeF(20, 30), QRectF(0, 0, 100, 30), DQDrawing::capInsets(0, 5, 0, 5));
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].source, QRectF(5, 0, 10, 30));
    EXPECT_EQ(pieces[0].target, QRectF(5, 0, 90, 30));
    EXPECT_EQ(pieces[1].source, QRectF(0, 0, 5, 30));
    EXPECT_EQ(pieces[1].target, QRectF(0, 0, 5, 30));
    EXPECT_EQ(pieces[2].source, QRectF(15, 0, 5, 30));
    EXPECT_EQ(pieces[2].target, QRectF(95, 0, 5, 30));
}

TEST(DQDrawing, zeroInsetsStretchTheWholeImage)
{
    // Without caps only the centre is left. The target starts away from the origin to show that
    // its position is carried over into the piece.
    const auto pieces = DQDrawing::ninePieces(QSizeF(20, 30), QRectF(3, 4, 50, 60), QMarginsF());
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_EQ(pieces[0].source, QRectF(0, 0, 20, 30));
    EXPECT_EQ(pieces[0].target, QRectF(3, 4, 50, 60));
}

TEST(DQDrawing, aTargetNarrowerThanBothCapsHasNoCentre)
{
    // The caps want 5 + 5 = 10 but the target offers 8. The left cap keeps its 5 and the right one
    // gets the remaining 3, yet its source stays 5 wide, so it is squeezed rather than cropped.
    const auto pieces = DQDrawing::ninePieces(QSizeF(20, 30), QRectF(0, 0, 8, 30), DQDrawing::capInsets(0, 5, 0, 5));
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].target, QRectF(0, 0, 5, 30));
    EXPECT_EQ(pieces[1].target, QRectF(5, 0, 3, 30));
    EXPECT_EQ(pieces[1].source, QRectF(15, 0, 5, 30));
}

TEST(DQDrawing, tilingFollowsTheCentreAndNeverTheCorners)
{
    const auto pieces =
        DQDrawing::ninePieces(QSizeF(12, 12), QRectF(0, 0, 40, 40), DQDrawing::capInsets(4, 4, 4, 4), true, true);
    // An assertion rather than an expectation, because the loop below indexes all nine pieces.
    ASSERT_EQ(pieces.size(), 9);
    // Top band: edge tiled, corners not; middle band: all tiled; bottom band like the top.
    const bool expected[9] = {true, false, false, true, true, true, true, false, false};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pieces[i].tiled, expected[i]) << "piece " << i;
}

TEST(DQDrawing, tiledCentreRepeatsInsteadOfStretching)
{
    // Caps black; a centre of two red columns and two blue ones.
    QImage source = transparentImage(QSize(12, 4), 1);
    {
        QPainter painter(&source);
        painter.fillRect(QRect(0, 0, 12, 4), Qt::black);
        painter.fillRect(QRect(4, 0, 2, 4), Qt::red);
        painter.fillRect(QRect(6, 0, 2, 4), Qt::blue);
    }
    const QPixmap pixmap = QPixmap::fromImage(source);
    QImage tiled = transparentImage(QSize(20, 4), 1);
    QImage stretched = transparentImage(QSize(20, 4), 1);
    {
        QPainter painter(&tiled);
        DQDrawing::drawThreeSlice(&painter, QRectF(0, 0, 20, 4), pixmap, 4, 4, true);
    }
    {
        QPainter painter(&stretched);
        DQDrawing::drawThreeSlice(&painter, QRectF(0, 0, 20, 4), pixmap, 4, 4, false);
    }
    // Between the caps lie columns 4 to 15, room for three repeats of the 4-pixel centre. Each
    // repeat starts with two red columns, at 4, 8 and 12, and ends with two blue ones.
    for (const int x : {4, 5, 8, 9, 12, 13})
        EXPECT_EQ(sample(tiled, x, 1), QColor(Qt::red)) << x;
    for (const int x : {6, 7, 10, 11, 14, 15})
        EXPECT_EQ(sample(tiled, x, 1), QColor(Qt::blue)) << x;
    // Column 16 is the first of the right cap, so the last repeat must stop just before it.
    EXPECT_EQ(sample(tiled, 16, 1), QColor(Qt::black));
    // Stretched, each of the four centre columns becomes three wide: red fills 4 to 9 and blue 10
    // to 15.
    EXPECT_EQ(sample(stretched, 8, 1), QColor(Qt::red));
    EXPECT_EQ(sample(stretched, 11, 1), QColor(Qt::blue));
}

TEST(DQDrawing, flippingMeasuresFromTheOtherEdgeAndBack)
{
    const QRectF row(0, 54, 31, 27);
    // The new top is the total height less the old bottom edge: 81 - (54 + 27) = 0. Size and x
    // stay as they are.
    EXPECT_EQ(DQDrawing::flippedRect(row, 81), QRectF(0, 0, 31, 27));
    // Flipping twice with the same height must give back the original rectangle.
    EXPECT_EQ(DQDrawing::flippedRect(DQDrawing::flippedRect(row, 81), 81), row);
    EXPECT_EQ(DQDrawing::flippedRect(QRect(2, 10, 5, 6), 100), QRect(2, 84, 5, 6));
    // A point has no height to subtract, so 300 - 20 = 280.
    EXPECT_EQ(DQDrawing::flippedPoint(QPointF(3, 20), 300), QPointF(3, 280));
}

TEST(DQDrawing, dividingCutsAtMostTheWholeRectangle)
{
    const QRectF rect(10, 20, 30, 40);
    struct Case
    {
        qreal amount;
        Qt::Edge edge;
        QRectF slice, remainder;
    };
    // The last two rows test the limits. An amount of 50 is cut down to the width of 30, leaving a
    // remainder of zero width at the right edge, x = 40; a negative amount counts as zero and
    // leaves the rectangle whole.
    const Case cases[] = {
        {5, Qt::LeftEdge, QRectF(10, 20, 5, 40), QRectF(15, 20, 25, 40)},
        {5, Qt::RightEdge, QRectF(35, 20, 5, 40), QRectF(10, 20, 25, 40)},
        {5, Qt::TopEdge, QRectF(10, 20, 30, 5), QRectF(10, 25, 30, 35)},
        {5, Qt::BottomEdge, QRectF(10, 55, 30, 5), QRectF(10, 20, 30, 35)},
        {50, Qt::LeftEdge, QRectF(10, 20, 30, 40), QRectF(40, 20, 0, 40)},
        {-3, Qt::TopEdge, QRectF(10, 20, 30, 0), rect},
    };
    for (const Case &c : cases) {
        const auto [slice, remainder] = DQDrawing::divideRect(rect, c.amount, c.edge);
        EXPECT_EQ(slice, c.slice) << c.amount << " " << int(c.edge);
        EXPECT_EQ(remainder, c.remainder) << c.amount << " " << int(c.edge);
    }
}

// The bounding box of the pixels that pass `test`, in device pixels.
QRect boundingBox(const QImage &image, const std::function<bool(const QColor &)> &test)
{
    // Starts as a null rectangle, which a union ignores, so the first matching pixel sets the box.
    // If nothing matches, it stays null and reports itself as empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The parameter is the device pixel ratio. The tests vary only the shadow passed to draw(), so
// differences between two results come from the shadow alone.
class TextShadow : public ::testing::TestWithParam<qreal>
{
protected:
    QImage draw(const DQDrawing::Shadow &shadow) const
    {
        QImage image = transparentImage(QSize(80, 50), GetParam());
        QPainter painter(&image);
        QFont font;
        // A size in pixels keeps the glyphs independent of the screen's dots per inch.
        font.setPixelSize(20);
        painter.setFont(font);
        DQDrawing::drawTextWithShadow(&painter, QRectF(10, 5, 60, 30), Qt::AlignLeft | Qt::AlignTop,
                                      QStringLiteral("HI"), Qt::black, shadow);
        return image;
    }
};

// The text is black and the shadow red, so the red channel tells them apart. The limits on either
// side of 60 keep a pixel from counting as both, and the alpha limit drops faint antialiased
// edges.
bool isText(const QColor &c)
{
    return c.alpha() > 128 && c.red() < 60;
}

bool isShadow(const QColor &c)
{
    return c.alpha() > 0 && c.red() > 60;
}

TEST_P(TextShadow, sitsAtTheOffsetBehindTheText)
{
    const qreal ratio = GetParam();
    const QImage plain = draw({});
    const QImage shadowed = draw({QPointF(3, 6), 0, Qt::red});
    const QRect text = boundingBox(plain, isText);
    // Without visible glyphs the boxes would be empty and comparing them would prove nothing.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(boundingBox(shadowed, isText), text);
    const QRect shadow = boundingBox(shadowed, isShadow);
    // The shadow peeks out right and below; its far edges are the text's moved by the offset.
    EXPECT_NEAR(shadow.right(), text.right() + 3 * ratio, 1);
    // QRect's right() and bottom() name the last pixel inside the box. At ratio 2 the offset of
    // (3, 6) becomes 6 and 12 device pixels, and the tolerance of 1 absorbs antialiased edges.
    EXPECT_NEAR(shadow.bottom(), text.bottom() + 6 * ratio, 1);
}

TEST_P(TextShadow, blurSpreadsTheShadowBeyondTheGlyphs)
{
    const qreal ratio = GetParam();
    const QRect sharp = boundingBox(draw({QPointF(0, 6), 0, Qt::red}), isShadow);
    const QRect blurred = boundingBox(draw({QPointF(0, 6), 4, Qt::red}), isShadow);
    // Both shadows share one offset, so only the blur can move the edges. It must reach more than
    // one logical pixel further than the sharp shadow.
    EXPECT_GT(blurred.bottom(), sharp.bottom() + ratio);
    EXPECT_LT(blurred.left(), sharp.left() - ratio);
}

TEST_P(TextShadow, aTransparentShadowDrawsOnlyTheText)
{
    // Compares whole images, so even a faint trace of the shadow would fail.
    EXPECT_EQ(draw({QPointF(0, 6), 2, Qt::transparent}), draw({}));
}

INSTANTIATE_TEST_SUITE_P(AtEachRatio, TextShadow, ::testing::Values(1.0, 2.0));

TEST(DQDrawing, timingCurvesMatchTheStandardFunctions)
{
    struct Case
    {
        DQDrawing::Timing timing;
        qreal progress, value;
    };
    // Values of the standard cubic Bezier timing functions.
    const Case cases[] = {
        {DQDrawing::Timing::Linear, 0.3, 0.3},
        {DQDrawing::Timing::EaseIn, 0.5, 0.3152},
        {DQDrawing::Timing::EaseOut, 0.5, 0.6848},
        {DQDrawing::Timing::EaseInEaseOut, 0.5, 0.5},
        {DQDrawing::Timing::EaseInEaseOut, 0.25, 0.1292},
        {DQDrawing::Timing::Default, 0.5, 0.8024},
        {DQDrawing::Timing::Default, 0.25, 0.4085},
    };
    for (const Case &c : cases) {
        const QEasingCurve curve = DQDrawing::timingCurve(c.timing);
        EXPECT_NEAR(curve.valueForProgress(c.progress), c.value, 0.002) << int(c.timing) << " at " << c.progress;
        // The ends are held to a much tighter tolerance than the samples, since an animation has
        // to start and finish exactly on its values.
        EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-6);
        EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
    }
}

TEST(DQDrawing, theDevicePixelRatioFollowsThePainter)
{
    QImage image = transparentImage(QSize(10, 10), 2);
    QPainter painter(&image);
    EXPECT_EQ(DQDrawing::devicePixelRatio(&painter), 2);
    // The painter's own scale multiplies the ratio of the image: 2 x 1.5 = 3.
    painter.scale(1.5, 1.5);
    EXPECT_EQ(DQDrawing::devicePixelRatio(&painter), 3);
}

} // namespace
