#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QMarginsF>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <utility>

class QPainter;

// Drawing helpers shared by the views that paint themselves.
//
// Everything here works in Qt's coordinates: y grows downwards, lengths are logical pixels
// ("points"), and a pixmap's geometry is its device-independent size (pixel size divided by its
// device pixel ratio), so a 2x pixmap is cut and drawn by the same numbers as a 1x one. Designs
// measured with y growing upwards (a sprite row "at y 54", a shadow offset of (0, -1)) are
// converted with flippedRect()/flippedPoint() by the caller, once, where the numbers are written.
//
// The painter's opacity and composition mode are honoured and left as they were; none of these
// functions changes the painter's state for the caller.
class DQDrawing
{
public:
    // --- y-up <-> y-down ---------------------------------------------------------------------

    // The same rectangle measured from the other edge of an area `height` tall:
    // y' = height - y - rect.height(). Applying it twice gives the rectangle back.
    static QRectF flippedRect(const QRectF &rect, qreal height);
    static QRect flippedRect(const QRect &rect, int height);
    // y' = height - y.
    static QPointF flippedPoint(const QPointF &point, qreal height);

    // Cuts `amount` off the `edge` side of `rect`: {slice, remainder}. An amount of 0 or less
    // gives an empty slice and the whole rectangle as remainder; an amount at least as large as
    // the rectangle gives the whole rectangle as slice and an empty remainder on the far side.
    static std::pair<QRectF, QRectF> divideRect(const QRectF &rect, qreal amount, Qt::Edge edge);

    // Cap insets in the order designers quote them (top, left, bottom, right). QMarginsF's own
    // constructor takes (left, top, right, bottom); this avoids swapping them by mistake.
    static QMarginsF capInsets(qreal top, qreal left, qreal bottom, qreal right);

    // The device pixels per logical pixel the painter draws at: the scale of its device
    // transform, which also covers painting redirected into a 2x pixmap (QWidget::render), where
    // the painter's device still reports the widget's ratio. At least 1. Pick bitmaps by it.
    static qreal devicePixelRatio(const QPainter *painter);

    // --- sliced images -----------------------------------------------------------------------

    // One piece of a sliced image: the part of the pixmap (logical coordinates) that goes into
    // the target, either stretched or tiled from the target's top-left corner.
    struct SlicePiece
    {
        QRectF source;
        QRectF target;
        bool tiled = false;
    };

    // The pieces of a horizontal band cut into left cap, centre, right cap. Order: centre, left,
    // right. Pieces with an empty target are left out. Corners and caps keep their own width;
    // a target narrower than both caps gives the left cap its width, the right cap what is left
    // and no centre.
    static QList<SlicePiece> threeSlicePieces(const QRectF &sourceBand, const QRectF &targetBand, qreal leftCap,
                                              qreal rightCap, bool tiledCenter = false, bool tiledSides = false);

    // The nine pieces of an image of `sourceSize` drawn into `target` with `insets` (the top and
    // bottom insets cut bands off the visual top and bottom). Order: top band, middle band,
    // bottom band, each as threeSlicePieces() orders it. The corners are never tiled; with
    // `tiledCenter` the centre and the top and bottom edges are tiled, with `tiledSides` the
    // left and right edges.
    static QList<SlicePiece> ninePieces(const QSizeF &sourceSize, const QRectF &target, const QMarginsF &insets,
                                        bool tiledCenter = false, bool tiledSides = false);

    // Draws the part `source` (logical pixmap coordinates) of `pixmap` stretched into `target`.
    // Both rectangles are first rounded to whole logical pixels (edges to the nearest), so
    // neighbouring pieces meet without seams. An empty target or source draws nothing.
    static void drawPixmapPart(QPainter *painter, const QRectF &target, const QPixmap &pixmap, const QRectF &source);

    // The part `source` of `pixmap` as a pixmap of its own (same device pixel ratio); source
    // edges are rounded inwards to whole logical pixels. Null when the part is empty.
    static QPixmap pixmapPart(const QPixmap &pixmap, const QRectF &source);

    // Tiles the whole of `part` over `target` (clipped to it), tiles laid from the target's
    // top-left corner at the part's logical size.
    static void tilePixmap(QPainter *painter, const QRectF &target, const QPixmap &part);

    // Draws one piece: stretched through drawPixmapPart(), or tiled through pixmapPart() and
    // tilePixmap() (target edges rounded inwards).
    static void drawSlicePiece(QPainter *painter, const QPixmap &pixmap, const SlicePiece &piece);

    // Nine-piece drawing of the whole pixmap into `target`: corners at their own size, edges
    // stretched (or tiled) along one axis, the centre along both.
    static void drawNinePiece(QPainter *painter, const QRectF &target, const QPixmap &pixmap, const QMarginsF &insets,
                              bool tiledCenter = false, bool tiledSides = false);

    // Three-slice drawing of the whole pixmap into `target` (left and right caps at their own
    // width, the rest stretched or tiled horizontally; the height is stretched to the target's).
    static void drawThreeSlice(QPainter *painter, const QRectF &target, const QPixmap &pixmap, qreal leftCap,
                               qreal rightCap, bool tiledCenter = false);
    // The same from one band of the pixmap (a sprite row, say).
    static void drawThreeSlice(QPainter *painter, const QRectF &target, const QPixmap &pixmap, const QRectF &sourceBand,
                               qreal leftCap, qreal rightCap, bool tiledCenter = false, bool tiledSides = false);

    // --- text with a shadow ------------------------------------------------------------------

    // `offset` is in painter coordinates (y down: (0, 1) puts the shadow one pixel below the
    // text, where a y-up design says (0, -1)). `blurRadius` is the design's blur radius in
    // logical pixels; it is approximated with three box-blur passes of a Gaussian whose
    // standard deviation is half the radius. A transparent colour draws no shadow.
    struct Shadow
    {
        QPointF offset;
        qreal blurRadius = 0;
        QColor color;
    };

    // Draws `text` as QPainter::drawText(rect, flags, text) would, in `textColor` and the
    // painter's font, over its shadow.
    static void drawTextWithShadow(QPainter *painter, const QRectF &rect, int flags, const QString &text,
                                   const QColor &textColor, const Shadow &shadow);

    // --- animation timing --------------------------------------------------------------------

    // The standard animation timing functions as easing curves for QVariantAnimation /
    // QPropertyAnimation.
    enum class Timing {
        Linear,        // (0, 0), (1, 1)
        EaseIn,        // (0.42, 0), (1, 1)
        EaseOut,       // (0, 0), (0.58, 1)
        EaseInEaseOut, // (0.42, 0), (0.58, 1)
        Default        // (0.25, 0.1), (0.25, 1)
    };
    static QEasingCurve timingCurve(Timing timing);
    // A cubic Bezier timing curve from (0, 0) to (1, 1) with the two given control points.
    static QEasingCurve timingCurve(qreal c1x, qreal c1y, qreal c2x, qreal c2y);
};
