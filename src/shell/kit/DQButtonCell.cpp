/*
 * Supplies button cells with their images, the state of their button and a three-slice sprite
 * painter. drawSprite() turns the button's state into a sprite row, lets spritePieces() pair
 * source and target rectangles, and draws the pieces in order. The state is read afresh at each
 * paint; this class stores only the two image names.
 */
#include "shell/kit/DQButtonCell.h"

#include "platform/ui/DQNamedImages.h"

DQButtonCell::DQButtonCell(QAbstractButton *controlView) : DQCell(controlView) {}

// Null once the widget is gone, as the control view is a guarded pointer; the state getters then
// answer disabled, not pressed and an empty title.
QAbstractButton *DQButtonCell::button() const
{
    return qobject_cast<QAbstractButton *>(controlView());
}

void DQButtonCell::setImageName(const QString &imageName)
{
    m_imageName = imageName;
    if (controlView())
        controlView()->update();
}

void DQButtonCell::setAlternateImageName(const QString &alternateImageName)
{
    m_alternateImageName = alternateImageName;
    if (controlView())
        controlView()->update();
}

QPixmap DQButtonCell::image(qreal devicePixelRatio) const
{
    return m_imageName.isEmpty() ? QPixmap() : DQNamedImages::pixmap(m_imageName, QSize(), devicePixelRatio);
}

QSizeF DQButtonCell::imageSize() const
{
    return m_imageName.isEmpty() ? QSizeF() : QSizeF(DQNamedImages::naturalSize(m_imageName));
}

QPixmap DQButtonCell::alternateImage(qreal devicePixelRatio) const
{
    return m_alternateImageName.isEmpty() ? QPixmap()
                                          : DQNamedImages::pixmap(m_alternateImageName, QSize(), devicePixelRatio);
}

QSizeF DQButtonCell::alternateImageSize() const
{
    return m_alternateImageName.isEmpty() ? QSizeF() : QSizeF(DQNamedImages::naturalSize(m_alternateImageName));
}

bool DQButtonCell::isEnabled() const
{
    return button() && button()->isEnabled();
}

bool DQButtonCell::isHighlighted() const
{
    return button() && button()->isDown();
}

QString DQButtonCell::title() const
{
    return button() ? button()->text() : QString();
}

qreal DQButtonCell::spriteRowOrigin(bool enabled, bool highlighted)
{
    // Disabled wins over pressed: a button that is both gets row 0.
    if (!enabled)
        return 0;
    return highlighted ? kSpriteRowHeight : 2 * kSpriteRowHeight;
}

QList<DQDrawing::SlicePiece> DQButtonCell::spritePieces(const QRectF &frame, qreal rowOrigin, qreal spriteHeight)
{
    const qreal x0 = frame.x();
    const qreal y0 = frame.y();
    const qreal w = frame.width();
    const qreal h = kSpriteRowHeight;
    // Rows are measured from the bottom of the image; our sources are measured from its top.
    const auto source = [&](qreal x, qreal width) {
        // In a sprite 81 tall, the normal row, 54 from the bottom, starts at 0 from the top.
        return DQDrawing::flippedRect(QRectF(x, rowOrigin, width, h), spriteHeight);
    };
    QList<DQDrawing::SlicePiece> pieces;
    pieces.append({source(0, 12), QRectF(x0, y0, 12, h), false});
    // The caps take 12 + 6 = 18 pixels. A frame 100 wide at x 10 gets the left cap at 10, 82
    // pixels of centre from 22 and the right cap at 104; at 18 or less no centre is left to fill.
    if (w > 18)
        pieces.append({source(13, 1), QRectF(x0 + 12, y0, w - 18, h), false});
    pieces.append({source(25, 6), QRectF(x0 + w - 6, y0, 6, h), false});
    return pieces;
}

void DQButtonCell::drawSprite(QPainter *painter, const QRectF &frame) const
{
    // An unset image name gives a null pixmap, and nothing is drawn.
    const QPixmap sprite = image(DQDrawing::devicePixelRatio(painter));
    if (sprite.isNull())
        return;
    for (const DQDrawing::SlicePiece &piece : spritePieces(frame, spriteRowOrigin(), imageSize().height()))
        DQDrawing::drawSlicePiece(painter, sprite, piece);
}
