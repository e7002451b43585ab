#include "shell/kit/DQStandardButtonCell.h"

#include <QPainter>

DQStandardButtonCell::DQStandardButtonCell(QAbstractButton *controlView) : DQButtonCell(controlView) {}

void DQStandardButtonCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    drawSprite(painter, frame);
    if (tag() == 1) {
        const QPixmap icon = alternateImage(DQDrawing::devicePixelRatio(painter));
        DQDrawing::drawPixmapPart(painter, iconRect(), icon, QRectF(QPointF(0, 0), alternateImageSize()));
    }
    if (!title().isEmpty())
        drawTitleWithFrame(painter, frame);
}

QRectF DQStandardButtonCell::iconRect() const
{
    // In the button's own coordinates, whatever frame the cell draws in.
    return QRectF(7, 4, alternateImageSize().width(), 17);
}

QRectF DQStandardButtonCell::titleRect(const QRectF &frame) const
{
    qreal dx = 0;
    if (tag() == 2)
        dx = 4;
    else if (tag() > 0)
        dx = 10;
    return frame.translated(dx, 4);
}

QColor DQStandardButtonCell::titleColor() const
{
    return isEnabled() ? QColor::fromRgbF(0.24f, 0.24f, 0.24f, 0.95f) : QColor::fromRgbF(0.45f, 0.45f, 0.45f, 1.0f);
}

QFont DQStandardButtonCell::titleFont()
{
    // Sizes of this design are in pixels; a 13-point font there is 13 pixels here.
    QFont font(QStringLiteral("Lucida Grande"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    return font;
}

void DQStandardButtonCell::drawTitleWithFrame(QPainter *painter, const QRectF &frame)
{
    painter->save();
    painter->setFont(titleFont());
    // A light shadow one pixel below engraves the title into the button.
    const DQDrawing::Shadow shadow{QPointF(0, 1), 1, QColor::fromRgbF(1, 1, 1, 0.8f)};
    DQDrawing::drawTextWithShadow(painter, titleRect(frame), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                                  title(), titleColor(), shadow);
    painter->restore();
}
