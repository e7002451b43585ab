#pragma once

#include "platform/ui/DQDrawing.h"
#include "shell/kit/DQCell.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QSizeF>
#include <QString>

// A cell that draws a button. Its images are named images (rendered for the screen's pixel
// ratio when drawn); the title, the enabled state and the pressed state come from the button.
class DQButtonCell : public DQCell
{
    Q_OBJECT

public:
    explicit DQButtonCell(QAbstractButton *controlView);

    QAbstractButton *button() const;

    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName);
    QString alternateImageName() const { return m_alternateImageName; }
    void setAlternateImageName(const QString &alternateImageName);

    QPixmap image(qreal devicePixelRatio) const;
    QSizeF imageSize() const;
    QPixmap alternateImage(qreal devicePixelRatio) const;
    QSizeF alternateImageSize() const;

    bool isEnabled() const;
    // Pressed: the mouse is down on the button.
    bool isHighlighted() const;
    QString title() const;

    // The three-slice sprite: one row of 27 pixels per state, measured from the image's bottom
    // (disabled at 0, pressed at 27, normal at 54), cut into a 12-pixel left cap, a 1-pixel
    // centre column at x 13 and a 6-pixel right cap at x 25.
    static constexpr qreal kSpriteRowHeight = 27;
    static qreal spriteRowOrigin(bool enabled, bool highlighted);
    // The row for this cell's current state.
    qreal spriteRowOrigin() const { return spriteRowOrigin(isEnabled(), isHighlighted()); }
    // The three pieces for `frame`, sources in y-down image coordinates of a sprite `spriteHeight`
    // tall: left cap at (x0, y0, 12, 27), the centre column stretched over (x0 + 12, y0, w - 18, 27),
    // the right cap at (x0 + w - 6, y0, 6, 27). The height is 27 whatever the frame's.
    static QList<DQDrawing::SlicePiece> spritePieces(const QRectF &frame, qreal rowOrigin, qreal spriteHeight);

protected:
    // Draws the sprite row of the current state into `frame`.
    void drawSprite(QPainter *painter, const QRectF &frame) const;

private:
    QString m_imageName;
    QString m_alternateImageName;
};
