/*
 * Paints the button from a sprite sheet, with the icon and title on top, all placed in a band of
 * fixed height centred in the widget. Enabled and pressed state, tag and icon flag are read afresh
 * at each paint, so the setters only store a value and ask for a repaint.
 */
#include "collector/DQShredderButton.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont titleFont()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(13);
    return font;
}

} // namespace

DQShredderButton::DQShredderButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void DQShredderButton::setShouldDrawTrashIcon(bool draw)
{
    m_shouldDrawTrashIcon = draw;
    update();
}

void DQShredderButton::setTag(int tag)
{
    m_tag = tag;
    update();
}

QColor DQShredderButton::titleColor() const
{
    return isEnabled() ? QColor::fromRgbF(0.6f, 0.27f, 0.15f) : QColor::fromRgbF(0.45f, 0.45f, 0.45f);
}

// Only the left edge moves, so the centred text itself shifts by half of that, 3.5 points.
QRectF DQShredderButton::titleRect() const
{
    // The icon takes the left; the title moves over by 7 points to clear it.
    return QRectF(rect()).adjusted(drawsTrashIcon() ? 7 : 0, 0, 0, 0);
}

int DQShredderButton::spriteRowTop() const
{
    // Rows of 30 points, top down: normal, pressed, (unused), disabled.
    if (!isEnabled())
        return 90;
    return isDown() ? 30 : 0;
}

QSize DQShredderButton::sizeHint() const
{
    // Measured in the font the title is painted in. With the icon, a 60-point title needs 108 and
    // gets the minimum of 110; a 100-point one gets 148.
    const QFontMetrics metrics(titleFont());
    return {std::max(110, metrics.horizontalAdvance(text()) + 24 + (drawsTrashIcon() ? 24 : 0)), kHeight};
}

void DQShredderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal top = (height() - kHeight) / 2.0;
    const QPixmap sprite = DQNamedImages::pixmap(QStringLiteral("ShredderButton"), QSize(), devicePixelRatioF());
    if (!sprite.isNull()) {
        const qreal row = spriteRowTop();
        DQDrawing::drawPixmapPart(&painter, QRectF(0, top, 12, kHeight), sprite, QRectF(0, row, 12, kHeight));
        // The middle comes from a single one-point column of the sprite, so the pill takes any
        // width while its 12-point ends keep their shape.
        DQDrawing::drawPixmapPart(&painter, QRectF(12, top, w - 24, kHeight), sprite, QRectF(14, row, 1, kHeight));
        DQDrawing::drawPixmapPart(&painter, QRectF(w - 12, top, 12, kHeight), sprite, QRectF(50, row, 12, kHeight));
    }
    if (drawsTrashIcon()) {
        painter.setOpacity(trashIconOpacity());
        const QPixmap icon = DQNamedImages::pixmap(trashIconName(), QSize(17, 17), devicePixelRatioF());
        painter.drawPixmap(QRectF(12, top + (kHeight - 17) / 2.0, 17, 17), icon, QRectF(icon.rect()));
        // Back to full, or a disabled button's title would be drawn at the icon's half opacity.
        painter.setOpacity(1);
    }
    if (text().isEmpty())
        return;
    QRectF title = titleRect();
    // Confines the title to the pill's band, so it stays centred on the pill in a taller widget.
    title.moveTop(top);
    title.setHeight(kHeight);
    painter.setFont(titleFont());
    // The light shadow one point below lifts the title off the button.
    QColor shadow(Qt::white);
    shadow.setAlphaF(0.8f);
    painter.setPen(shadow);
    painter.drawText(title.translated(0, 1), Qt::AlignCenter, text());
    painter.setPen(titleColor());
    painter.drawText(title, Qt::AlignCenter, text());
}
