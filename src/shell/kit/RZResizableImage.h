#pragma once

#include "platform/ui/DQDrawing.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

// An image that draws into a rectangle of any size without distorting its borders: the cap
// insets cut it into nine pieces; corners keep their size, edges stretch (or tile) along one
// axis, the centre along both. The font-smoothing button draws its backgrounds with it.
//
// Geometry is in logical pixels with y down (Qt's); the top inset is the visual top. Drawing
// always picks the representation that suits the painter's device pixel ratio, so the caps stay
// crisp on a 2x screen. Drawn through drawInRect() it behaves as a plain image.
class RZResizableImage
{
public:
    // The named image (DQNamedImages) cut by `capInsets`; nullptr when no image of that name
    // is bundled.
    static std::shared_ptr<RZResizableImage> createWithImageName(const QString &name, const QMarginsF &capInsets,
                                                                 bool tiledCenter);
    // An empty image of `size`; the caller adds its representations. nullptr for an empty size.
    static std::shared_ptr<RZResizableImage> createWithImageSize(const QSizeF &size, const QMarginsF &capInsets,
                                                                 bool tiledCenter);

    // Adds a bitmap of the image for the device pixel ratio it carries (an image made by size).
    void addRepresentation(const QPixmap &pixmap);

    QSizeF size() const { return m_size; }
    QString name() const { return m_name; }
    // The bitmap that suits a device of `devicePixelRatio`: a named image is rendered at that ratio;
    // otherwise the added representation of the smallest ratio not below it, or the sharpest one.
    QPixmap pixmap(qreal devicePixelRatio) const;

    QMarginsF br_capInsets() const { return m_capInsets; }
    bool isTiledCenter() const { return m_tiledCenter; }
    bool isTiledSides() const { return m_tiledSides; }
    void setTiledSides(bool tiledSides) { m_tiledSides = tiledSides; }
    // Tiled parts already cut out, keyed by their source rectangle (see drawImage()).
    const QHash<QString, QPixmap> &cacheImageParts() const { return m_cacheImageParts; }

    // The whole image stretched into `rect`, as a plain image draws.
    void drawInRect(QPainter *painter, const QRectF &rect,
                    QPainter::CompositionMode operation = QPainter::CompositionMode_SourceOver, qreal fraction = 1.0);

    // Nine-piece drawing into `rect` with the composition mode and opacity given.
    void drawResizableInRect(QPainter *painter, const QRectF &rect,
                             QPainter::CompositionMode operation = QPainter::CompositionMode_SourceOver,
                             qreal fraction = 1.0);

    // One horizontal band in three pieces (left cap, centre, right cap).
    void drawFromRect(QPainter *painter, const QRectF &sourceBand, const QRectF &inRect,
                      QPainter::CompositionMode operation, qreal fraction, qreal leftCapInset, qreal rightCapInset,
                      bool tiledCenter, bool tiledSides);

    // One piece tiled: the part `fromRect` is cut out once per source rectangle and screen ratio,
    // kept in cacheImageParts(), and tiled over `tiledInRect` (both rounded inwards to whole pixels).
    void drawImage(QPainter *painter, const QRectF &fromRect, const QRectF &tiledInRect,
                   QPainter::CompositionMode operation, qreal fraction);

    // Tiles the whole of `part` over `tiledInRect`, tiles laid from its top-left corner.
    static void drawImage(const QPixmap &part, const QRectF &tiledInRect, QPainter *painter);

private:
    RZResizableImage(const QString &name, const QSizeF &size, const QMarginsF &capInsets, bool tiledCenter);

    void drawPieces(QPainter *painter, const QList<DQDrawing::SlicePiece> &pieces, QPainter::CompositionMode operation,
                    qreal fraction);

    QString m_name;
    QSizeF m_size;
    QList<QPixmap> m_representations;
    QMarginsF m_capInsets;
    bool m_tiledCenter = false;
    bool m_tiledSides = false;
    QHash<QString, QPixmap> m_cacheImageParts;
};
