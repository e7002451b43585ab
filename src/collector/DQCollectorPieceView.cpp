/*
 * Paints one piece by asking the subclass's pieces() for source and target rectangles at the
 * current size, then drawing each part of the chosen image once or tiled.
 */
#include "collector/DQCollectorPieceView.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QPainter>

DQCollectorPieceView::DQCollectorPieceView(const QRect &frame, int topHeight, const QString &topImage,
                                           const QString &bottomImage, QWidget *parent)
    : DQSmartMovableView(parent), m_imageName(frame.height() == topHeight ? topImage : bottomImage)
{
    setGeometry(frame);
}

void DQCollectorPieceView::paintEvent(QPaintEvent *)
{
    const QSize natural = DQNamedImages::naturalSize(m_imageName);
    if (natural.isEmpty())
        return;
    // The parts are cut at the view's height, so the image is rendered at that height.
    const QPixmap image = DQNamedImages::pixmap(m_imageName, QSize(natural.width(), height()), devicePixelRatioF());
    QPainter painter(this);
    for (const Piece &piece : pieces(width(), height())) {
        // A view too narrow for its fixed parts may leave a stretching part with zero or negative
        // width, which has nothing to draw.
        if (piece.target.width() <= 0)
            continue;
        if (piece.tiled)
            DQDrawing::tilePixmap(&painter, piece.target, DQDrawing::pixmapPart(image, piece.source));
        else
            DQDrawing::drawPixmapPart(&painter, piece.target, image, piece.source);
    }
}
