/*
 * Cuts, rounds and paints pixmap slices, lays blurred shadows under text and builds easing curves,
 * keeping no state between calls. Nine-piece and three-slice drawing first work out pairs of
 * source and target rectangles in logical pixels through repeated divideRect() calls, then hand
 * them one at a time to drawSlicePiece(), which stretches or tiles. Rounding to whole logical
 * pixels waits until that drawing stage, so the computed pieces keep their fractions. A text
 * shadow takes another path: the text is rendered into an image at the painter's scale,
 * box-blurred in place and drawn before the text itself.
 */
#include "platform/ui/DQDrawing.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

bool isEmptyArea(const QRectF &rect)
{
    return rect.width() <= 0 || rect.height() <= 0;
}

// Rounds the edges rather than position and size, so two rectangles sharing the edge 10.4 both get
// 10 there and neither a gap nor an overlap appears.
QRectF roundedToNearest(const QRectF &rect)
{
    return QRectF(QPointF(std::round(rect.left()), std::round(rect.top())),
                  QPointF(std::round(rect.right()), std::round(rect.bottom())));
}

QRectF roundedInward(const QRectF &rect)
{
    const QPointF topLeft(std::ceil(rect.left()), std::ceil(rect.top()));
    // The max keeps a span holding no whole pixel from turning inside out: 0.2 to 0.8 becomes 1 to
    // 1, an empty width rather than -1.
    const QPointF bottomRight(std::max(topLeft.x(), std::floor(rect.right())),
                              std::max(topLeft.y(), std::floor(rect.bottom())));
    return QRectF(topLeft, bottomRight);
}

QRectF toPixels(const QRectF &logical, qreal ratio)
{
    return QRectF(logical.topLeft() * ratio, logical.size() * ratio);
}

// Widths of three boxes whose repeated box blur comes close to a Gaussian of standard deviation
// `sigma` (the usual "boxes for Gauss" construction). Each entry is a box radius in pixels.
std::array<int, 3> boxRadiiForGauss(qreal sigma)
{
    constexpr int passes = 3;
    // Three boxes of width w have a total variance of 3 * (w * w - 1) / 12; setting that equal to
    // sigma * sigma gives this width. A box needs an odd width to have a centre pixel, so the odd
    // widths around the ideal are mixed. For sigma 2 the ideal is 4.12, lower is 3 and upper is 5.
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    // The number of narrow boxes that brings the total variance closest to the target. For sigma
    // 2, m is 1.5 and rounds to 2, giving widths 3, 3, 5 and radii 1, 1, 2.
    const int lowerCount = int(std::round(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box-blur pass along a line of `count` premultiplied ARGB pixels `stride` words apart;
// pixels beyond the ends count as transparent, which the caller's margin makes true anyway.
void blurLine(quint32 *line, int count, int stride, int radius, std::vector<quint32> &scratch)
{
    // The line is overwritten as the window moves, while pixels leaving the window must be
    // subtracted with their old values, so the pass reads from a copy.
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * stride];
    const int window = 2 * radius + 1;
    std::array<int, 4> sum{};
    auto add = [&sum](quint32 pixel, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[size_t(c)] += sign * int((pixel >> (8 * c)) & 0xff);
    };
    // Preloads pixels 0 to radius - 1. The main loop adds pixel i + radius before it writes pixel
    // i, so the sum then covers i - radius to i + radius.
    for (int i = 0; i < std::min(radius, count); ++i)
        add(scratch[size_t(i)], 1);
    for (int i = 0; i < count; ++i) {
        if (i + radius < count)
            add(scratch[size_t(i + radius)], 1);
        if (i - radius - 1 >= 0)
            add(scratch[size_t(i - radius - 1)], -1);
        quint32 out = 0;
        // Half the window is added to round to nearest: with radius 1, a lone 255 spreads to 85,
        // 85, 85. Alpha gets the same sum and rounding as the colours, so no colour can exceed it
        // and the pixel stays valid premultiplied data.
        for (int c = 0; c < 4; ++c)
            out |= quint32((sum[size_t(c)] + window / 2) / window) << (8 * c);
        line[i * stride] = out;
    }
}

// Works in place and needs a format of 32 bits per pixel, since pixels are read as whole quint32
// words.
void blurImage(QImage &image, qreal sigma)
{
    if (sigma <= 0)
        return;
    std::vector<quint32> scratch;
    // Columns are stepped by the stored row length, not the width, because scan lines may carry
    // padding.
    const int wordsPerLine = image.bytesPerLine() / 4;
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    for (const int radius : boxRadiiForGauss(sigma)) {
        if (radius <= 0)
            continue;
        // A square box blur splits into a pass over the rows and one over the columns, and the
        // running sum keeps the cost per pixel independent of the radius.
        for (int y = 0; y < image.height(); ++y)
            blurLine(bits + y * wordsPerLine, image.width(), 1, radius, scratch);
        for (int x = 0; x < image.width(); ++x)
            blurLine(bits + x, image.height(), wordsPerLine, radius, scratch);
    }
}

} // namespace

qreal DQDrawing::devicePixelRatio(const QPainter *painter)
{
    qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The determinant is the factor by which areas grow, so its root is the length scale: a 2x
    // transform has determinant 4 and gives 2. The absolute value covers mirrored painters; a
    // determinant of 0 leaves the device's own ratio in place.
    const qreal determinant = std::abs(painter->deviceTransform().determinant());
    if (determinant > 0)
        scale = std::sqrt(determinant);
    return std::max<qreal>(scale, 1.0);
}

QRectF DQDrawing::flippedRect(const QRectF &rect, qreal height)
{
    // The rectangle's height is subtracted too because the origin moves to its opposite edge: y 54
    // with height 10 in an area of 100 becomes y 36.
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QRect DQDrawing::flippedRect(const QRect &rect, int height)
{
    return QRect(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF DQDrawing::flippedPoint(const QPointF &point, qreal height)
{
    return QPointF(point.x(), height - point.y());
}

std::pair<QRectF, QRectF> DQDrawing::divideRect(const QRectF &rect, qreal amount, Qt::Edge edge)
{
    const bool horizontal = edge == Qt::LeftEdge || edge == Qt::RightEdge;
    const qreal extent = horizontal ? rect.width() : rect.height();
    // The extent is raised to at least 0 because std::clamp requires its lower bound not to exceed
    // the upper one, which a negative width would break.
    const qreal cut = std::clamp(amount, qreal(0), std::max(extent, qreal(0)));
    const qreal rest = std::max(extent, qreal(0)) - cut;
    switch (edge) {
    case Qt::LeftEdge:
        return {QRectF(rect.x(), rect.y(), cut, rect.height()), QRectF(rect.x() + cut, rect.y(), rest, rect.height())};
    case Qt::RightEdge:
        // Slices on the far side start after the remainder: cutting 3 off the right of a width of
        // 10 gives a slice from 7 to 10 and a remainder from 0 to 7.
        return {QRectF(rect.x() + rest, rect.y(), cut, rect.height()), QRectF(rect.x(), rect.y(), rest, rect.height())};
    case Qt::TopEdge:
        return {QRectF(rect.x(), rect.y(), rect.width(), cut), QRectF(rect.x(), rect.y() + cut, rect.width(), rest)};
    case Qt::BottomEdge:
        return {QRectF(rect.x(), rect.y() + rest, rect.width(), cut), QRectF(rect.x(), rect.y(), rect.width(), rest)};
    }
    return {QRectF(), rect};
}

QMarginsF DQDrawing::capInsets(qreal top, qreal left, qreal bottom, qreal right)
{
    return QMarginsF(left, top, right, bottom);
}

QList<DQDrawing::SlicePiece> DQDrawing::threeSlicePieces(const QRectF &sourceBand, const QRectF &targetBand,
                                                         qreal leftCap, qreal rightCap, bool tiledCenter,
                                                         bool tiledSides)
{
    QRectF sourceCenter = sourceBand;
    QRectF targetCenter = targetBand;
    QRectF sourceLeft, targetLeft, sourceRight, targetRight;
    if (leftCap > 0) {
        std::tie(sourceLeft, sourceCenter) = divideRect(sourceCenter, leftCap, Qt::LeftEdge);
        std::tie(targetLeft, targetCenter) = divideRect(targetCenter, leftCap, Qt::LeftEdge);
    }
    // The right cap is cut from what the left cap left over. With caps of 10 and 20 and a target
    // 25 wide, the right target gets 15, and a source cap of the full 20 is squeezed into it.
    if (rightCap > 0) {
        std::tie(sourceRight, sourceCenter) = divideRect(sourceCenter, rightCap, Qt::RightEdge);
        std::tie(targetRight, targetCenter) = divideRect(targetCenter, rightCap, Qt::RightEdge);
    }
    QList<SlicePiece> pieces;
    // A cap of 0 leaves its rectangles default-constructed and thus empty, so this check drops it
    // along with a centre that has no room.
    const auto add = [&pieces](const QRectF &source, const QRectF &target, bool tiled) {
        if (!isEmptyArea(target))
            pieces.append(SlicePiece{source, target, tiled});
    };
    add(sourceCenter, targetCenter, tiledCenter);
    add(sourceLeft, targetLeft, tiledSides);
    add(sourceRight, targetRight, tiledSides);
    return pieces;
}

QList<DQDrawing::SlicePiece> DQDrawing::ninePieces(const QSizeF &sourceSize, const QRectF &target,
                                                   const QMarginsF &insets, bool tiledCenter, bool tiledSides)
{
    QRectF sourceMiddle(QPointF(0, 0), sourceSize);
    QRectF targetMiddle = target;
    // A band whose inset is 0 stays empty here, and threeSlicePieces() then returns no pieces for
    // it.
    QRectF sourceTop, targetTop, sourceBottom, targetBottom;
    if (insets.top() > 0) {
        std::tie(sourceTop, sourceMiddle) = divideRect(sourceMiddle, insets.top(), Qt::TopEdge);
        std::tie(targetTop, targetMiddle) = divideRect(targetMiddle, insets.top(), Qt::TopEdge);
    }
    if (insets.bottom() > 0) {
        std::tie(sourceBottom, sourceMiddle) = divideRect(sourceMiddle, insets.bottom(), Qt::BottomEdge);
        std::tie(targetBottom, targetMiddle) = divideRect(targetMiddle, insets.bottom(), Qt::BottomEdge);
    }
    // The corners stay untiled; the top and bottom edges follow the centre.
    QList<SlicePiece> pieces =
        threeSlicePieces(sourceTop, targetTop, insets.left(), insets.right(), insets.top() > 0 && tiledCenter, false);
    pieces += threeSlicePieces(sourceMiddle, targetMiddle, insets.left(), insets.right(), tiledCenter, tiledSides);
    pieces += threeSlicePieces(sourceBottom, targetBottom, insets.left(), insets.right(),
                               insets.bottom() > 0 && tiledCenter, false);
    return pieces;
}

void DQDrawing::drawPixmapPart(QPainter *painter, const QRectF &target, const QPixmap &pixmap, const QRectF &source)
{
    const QRectF roundedTarget = roundedToNearest(target);
    const QRectF roundedSource = roundedToNearest(source);
    if (pixmap.isNull() || isEmptyArea(roundedTarget) || isEmptyArea(roundedSource))
        return;
    // QPainter takes the source rectangle in the pixmap's own pixels but the target in logical
    // ones, so only the source is scaled.
    painter->drawPixmap(roundedTarget, pixmap, toPixels(roundedSource, pixmap.devicePixelRatio()));
}

QPixmap DQDrawing::pixmapPart(const QPixmap &pixmap, const QRectF &source)
{
    const QRectF rounded = roundedInward(source);
    if (pixmap.isNull() || isEmptyArea(rounded))
        return {};
    QPixmap part = pixmap.copy(toPixels(rounded, pixmap.devicePixelRatio()).toAlignedRect());
    // With the ratio set, a copy 20 pixels wide from a 2x pixmap tiles at 10 logical pixels.
    part.setDevicePixelRatio(pixmap.devicePixelRatio());
    return part;
}

void DQDrawing::tilePixmap(QPainter *painter, const QRectF &target, const QPixmap &part)
{
    if (part.isNull() || isEmptyArea(target))
        return;
    painter->save();
    // Intersecting narrows the clip the caller may have set instead of replacing it; restore()
    // brings that clip back.
    painter->setClipRect(target, Qt::IntersectClip);
    painter->drawTiledPixmap(target, part);
    painter->restore();
}

void DQDrawing::drawSlicePiece(QPainter *painter, const QPixmap &pixmap, const SlicePiece &piece)
{
    // Tiling repeats a whole pixmap, so the source part must first be cut out as one of its own.
    if (piece.tiled)
        tilePixmap(painter, roundedInward(piece.target), pixmapPart(pixmap, piece.source));
    else
        drawPixmapPart(painter, piece.target, pixmap, piece.source);
}

void DQDrawing::drawNinePiece(QPainter *painter, const QRectF &target, const QPixmap &pixmap, const QMarginsF &insets,
                              bool tiledCenter, bool tiledSides)
{
    if (pixmap.isNull())
        return;
    const QSizeF size = pixmap.deviceIndependentSize();
    for (const SlicePiece &piece : ninePieces(size, target, insets, tiledCenter, tiledSides))
        drawSlicePiece(painter, pixmap, piece);
}

void DQDrawing::drawThreeSlice(QPainter *painter, const QRectF &target, const QPixmap &pixmap, qreal leftCap,
                               qreal rightCap, bool tiledCenter)
{
    drawThreeSlice(painter, target, pixmap, QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), leftCap, rightCap,
                   tiledCenter, false);
}

void DQDrawing::drawThreeSlice(QPainter *painter, const QRectF &target, const QPixmap &pixmap, const QRectF &sourceBand,
                               qreal leftCap, qreal rightCap, bool tiledCenter, bool tiledSides)
{
    if (pixmap.isNull())
        return;
    for (const SlicePiece &piece : threeSlicePieces(sourceBand, target, leftCap, rightCap, tiledCenter, tiledSides))
        drawSlicePiece(painter, pixmap, piece);
}

void DQDrawing::drawTextWithShadow(QPainter *painter, const QRectF &rect, int flags, const QString &text,
                                   const QColor &textColor, const Shadow &shadow)
{
    if (text.isEmpty())
        return;
    painter->save();
    if (shadow.color.isValid() && shadow.color.alpha() > 0) {
        // The shadow is the text itself, drawn in the shadow colour into an image of its own,
        // blurred there and laid under the text at the offset.
        const qreal sigma = std::max<qreal>(shadow.blurRadius, 0) / 2;
        // A Gaussian has almost faded out three deviations away, so this border keeps the blur
        // from being cut off at the image edge. A blur radius of 4 gives sigma 2 and a margin of
        // 7.
        const qreal margin = std::ceil(3 * sigma) + 1;
        // Text may overflow its rectangle, so the image must cover both.
        const QRectF textBounds = painter->boundingRect(rect, flags, text).united(rect);
        const QRectF area = textBounds.adjusted(-margin, -margin, margin, margin);
        const qreal scale = devicePixelRatio(painter);
        QImage image((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        // Fonts resolve their point size against the device; the image must match the painter's.
        if (const QPaintDevice *device = painter->device()) {
            image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
            image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
        }
        image.setDevicePixelRatio(scale);
        // A new QImage holds uninitialised pixels, which would otherwise show up in the shadow.
        image.fill(Qt::transparent);
        {
            // The inner scope ends this painter before blurImage() touches the pixels directly.
            QPainter shadowPainter(&image);
            shadowPainter.setFont(painter->font());
            shadowPainter.setRenderHints(painter->renderHints());
            shadowPainter.setPen(shadow.color);
            shadowPainter.translate(-area.topLeft());
            shadowPainter.drawText(rect, flags, text);
        }
        // The blur counts device pixels, so the logical sigma is scaled up to look the same on a
        // 2x device.
        blurImage(image, sigma * scale);
        painter->drawImage(area.topLeft() + shadow.offset, image);
    }
    painter->setPen(textColor);
    painter->drawText(rect, flags, text);
    painter->restore();
}

QEasingCurve DQDrawing::timingCurve(Timing timing)
{
    switch (timing) {
    case Timing::Linear:
        return QEasingCurve(QEasingCurve::Linear);
    case Timing::EaseIn:
        return timingCurve(0.42, 0, 1, 1);
    case Timing::EaseOut:
        return timingCurve(0, 0, 0.58, 1);
    case Timing::EaseInEaseOut:
        return timingCurve(0.42, 0, 0.58, 1);
    case Timing::Default:
        return timingCurve(0.25, 0.1, 0.25, 1);
    }
    return QEasingCurve(QEasingCurve::Linear);
}

QEasingCurve DQDrawing::timingCurve(qreal c1x, qreal c1y, qreal c2x, qreal c2y)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) implicitly; the last point closes it at (1, 1), where an easing
    // curve has to end.
    curve.addCubicBezierSegment(QPointF(c1x, c1y), QPointF(c2x, c2y), QPointF(1, 1));
    return curve;
}
