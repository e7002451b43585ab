/*
 * Draws one image at any size by cutting it into pieces and stretching or tiling each of them. The
 * nine-piece and three-slice entry points compute source and target pairs and hand them to
 * drawPieces(), which stretches plain pieces directly and sends tiled ones through drawImage() and
 * its cache of cut-out parts. Both paths get their bitmap from pixmap(), which chooses by the
 * painter's device pixel ratio, and apply the caller's mode and opacity through withOperation(),
 * so the painter comes back unchanged.
 */
#include "shell/kit/RZResizableImage.h"

#include "platform/ui/DQNamedImages.h"

#include <algorithm>
#include <cmath>

namespace {

// Source and target of a tiled piece are whole pixels, edges rounded inwards, as the part cache
// keys them.
QRectF integralInward(const QRectF &rect)
{
    // An edge pair of 0.4 and 10.6 becomes 1 and 10. A span from 0.2 to 0.9 holds no whole pixel:
    // left rounds to 1 and right to 0, and std::max lifts right to 1, giving width 0 instead of a
    // negative one.
    const QPointF topLeft(std::ceil(rect.left()), std::ceil(rect.top()));
    return QRectF(topLeft, QPointF(std::max(topLeft.x(), std::floor(rect.right())),
                                   std::max(topLeft.y(), std::floor(rect.bottom()))));
}

// A 10 by 20 part at (3, 0) on a 2x screen gets the key "{{3, 0}, {10, 20}}@2x".
QString partKey(const QRectF &source, qreal devicePixelRatio)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}@%5x")
        .arg(source.x())
        .arg(source.y())
        .arg(source.width())
        .arg(source.height())
        .arg(devicePixelRatio);
}

// Runs one drawing with the caller's mode and opacity on top of the painter's, then puts the
// painter back as it was.
template<typename Fn>
void withOperation(QPainter *painter, QPainter::CompositionMode operation, qreal fraction, Fn &&draw)
{
    painter->save();
    painter->setCompositionMode(operation);
    // Multiplied, not replaced, so an outer fade still counts: a painter at 0.5 with a fraction of
    // 0.5 draws at 0.25. A fraction of 1.5 counts as 1.
    painter->setOpacity(painter->opacity() * std::clamp<qreal>(fraction, 0, 1));
    draw();
    painter->restore();
}

} // namespace

RZResizableImage::RZResizableImage(const QString &name, const QSizeF &size, const QMarginsF &capInsets,
                                   bool tiledCenter)
    : m_name(name), m_size(size), m_capInsets(capInsets), m_tiledCenter(tiledCenter)
{}

std::shared_ptr<RZResizableImage> RZResizableImage::createWithImageName(const QString &name, const QMarginsF &capInsets,
                                                                        bool tiledCenter)
{
    const QSize natural = DQNamedImages::naturalSize(name);
    if (natural.isEmpty())
        return nullptr;
    return std::shared_ptr<RZResizableImage>(new RZResizableImage(name, natural, capInsets, tiledCenter));
}

std::shared_ptr<RZResizableImage> RZResizableImage::createWithImageSize(const QSizeF &size, const QMarginsF &capInsets,
                                                                        bool tiledCenter)
{
    if (size.isEmpty())
        return nullptr;
    return std::shared_ptr<RZResizableImage>(new RZResizableImage(QString(), size, capInsets, tiledCenter));
}

void RZResizableImage::addRepresentation(const QPixmap &pixmap)
{
    if (!pixmap.isNull())
        m_representations.append(pixmap);
}

QPixmap RZResizableImage::pixmap(qreal devicePixelRatio) const
{
    // A named image is rendered by name, so added representations play no part in it.
    if (!m_name.isEmpty())
        return DQNamedImages::pixmap(m_name, m_size.toSize(), devicePixelRatio);
    const QPixmap *best = nullptr;
    for (const QPixmap &candidate : m_representations) {
        const qreal ratio = candidate.devicePixelRatio();
        if (!best) {
            best = &candidate;
            continue;
        }
        const qreal bestRatio = best->devicePixelRatio();
        const bool candidateFits = ratio >= devicePixelRatio;
        const bool bestFits = bestRatio >= devicePixelRatio;
        // A candidate wins if it is the first that fits or a smaller one that fits, or, while none
        // fits, if it is sharper. With 1x, 2x and 3x added, a request for 1.5 gives 2x and one for
        // 4 gives 3x. On equal ratios the one added first stays.
        if ((candidateFits && (!bestFits || ratio < bestRatio)) || (!candidateFits && !bestFits && ratio > bestRatio))
            best = &candidate;
    }
    if (!best)
        return {};
    // A representation drawn at another size is shown at the image's size.
    QPixmap chosen = *best;
    // A bitmap 64 pixels wide in an image 32 wide gets the ratio 2. The ratio is set on a copy, so
    // the stored representation keeps its own for later choices.
    if (chosen.deviceIndependentSize() != m_size && !m_size.isEmpty())
        chosen.setDevicePixelRatio(chosen.width() / m_size.width());
    return chosen;
}

void RZResizableImage::drawInRect(QPainter *painter, const QRectF &rect, QPainter::CompositionMode operation,
                                  qreal fraction)
{
    const QPixmap image = pixmap(DQDrawing::devicePixelRatio(painter));
    withOperation(painter, operation, fraction,
                  [&] { DQDrawing::drawPixmapPart(painter, rect, image, QRectF(QPointF(0, 0), m_size)); });
}

void RZResizableImage::drawResizableInRect(QPainter *painter, const QRectF &rect, QPainter::CompositionMode operation,
                                           qreal fraction)
{
    drawPieces(painter, DQDrawing::ninePieces(m_size, rect, m_capInsets, m_tiledCenter, m_tiledSides), operation,
               fraction);
}

void RZResizableImage::drawFromRect(QPainter *painter, const QRectF &sourceBand, const QRectF &inRect,
                                    QPainter::CompositionMode operation, qreal fraction, qreal leftCapInset,
                                    qreal rightCapInset, bool tiledCenter, bool tiledSides)
{
    // The caps and tiling flags come from the caller; the image's own insets and tiling settings
    // are not used here.
    drawPieces(painter,
               DQDrawing::threeSlicePieces(sourceBand, inRect, leftCapInset, rightCapInset, tiledCenter, tiledSides),
               operation, fraction);
}

void RZResizableImage::drawPieces(QPainter *painter, const QList<DQDrawing::SlicePiece> &pieces,
                                  QPainter::CompositionMode operation, qreal fraction)
{
    const QPixmap image = pixmap(DQDrawing::devicePixelRatio(painter));
    if (image.isNull())
        return;
    for (const DQDrawing::SlicePiece &piece : pieces) {
        // drawImage() applies mode and opacity itself. Wrapping it in withOperation() as well
        // would apply the fraction twice, turning 0.5 into 0.25.
        if (piece.tiled)
            drawImage(painter, piece.source, piece.target, operation, fraction);
        else
            withOperation(painter, operation, fraction,
                          [&] { DQDrawing::drawPixmapPart(painter, piece.target, image, piece.source); });
    }
}

void RZResizableImage::drawImage(QPainter *painter, const QRectF &fromRect, const QRectF &tiledInRect,
                                 QPainter::CompositionMode operation, qreal fraction)
{
    const qreal ratio = DQDrawing::devicePixelRatio(painter);
    const QRectF source = integralInward(fromRect);
    const QRectF target = integralInward(tiledInRect);
    // Rounding inwards can leave nothing of a piece narrower than a pixel.
    if (source.isEmpty() || target.isEmpty())
        return;
    // The part is cut out plain and tiled with this draw's mode and opacity, so a later draw with
    // other settings never reuses a part rendered for the first one. The screen ratio is part of
    // the key: a 1x part tiled on a 2x screen would look blurred.
    const QString key = partKey(source, ratio);
    auto found = m_cacheImageParts.constFind(key);
    if (found == m_cacheImageParts.constEnd()) {
        const QPixmap part = DQDrawing::pixmapPart(pixmap(ratio), source);
        // A null part is not cached, so a later draw tries the cut again.
        if (part.isNull())
            return;
        found = m_cacheImageParts.insert(key, part);
    }
    const QPixmap part = found.value();
    withOperation(painter, operation, fraction, [&] { drawImage(part, target, painter); });
}

void RZResizableImage::drawImage(const QPixmap &part, const QRectF &tiledInRect, QPainter *painter)
{
    DQDrawing::tilePixmap(painter, tiledInRect, part);
}
