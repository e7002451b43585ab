/*
 * Draws one segment of a joined row from a three-slice strip. paintEvent takes the caps off the
 * segment's width first, according to the two side flags, and stretches the middle slice over what
 * is left; icon, separator and title go on top. The setters repaint, and the right-end flag also
 * asks for a new layout, because sizeHint depends on it.
 */
#include "results/DQManualSelectionButton.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"

#include <QPainter>

namespace {

// The strip's slices are this wide and this high; the caps are drawn at that size.
constexpr qreal kSlice = 5;
constexpr qreal kStripHeight = 20;
constexpr qreal kIconOpacity = 0.7;
// Room for the title on either side, and for the right end's icon.
constexpr int kTitlePadding = 10;
constexpr int kIconRoom = 13;

} // namespace

DQManualSelectionButton::DQManualSelectionButton(QWidget *parent) : QAbstractButton(parent)
{
    m_buttonBGName = QStringLiteral("ManualSelectingButtonBG");
    // Side by side in the strip: x from 0 to 5, 5 to 10 and 10 to 15, each 20 high.
    m_fromRectLeft = QRectF(0, 0, kSlice, kStripHeight);
    m_fromRectCentre = QRectF(kSlice, 0, kSlice, kStripHeight);
    m_fromRectRight = QRectF(2 * kSlice, 0, kSlice, kStripHeight);
}

void DQManualSelectionButton::setIsOnLeft(bool isOnLeft)
{
    m_isOnLeft = isOnLeft;
    update();
}

void DQManualSelectionButton::setIsOnRight(bool isOnRight)
{
    m_isOnRight = isOnRight;
    // The right end needs room for its icon, so its preferred width may change; the left-end flag
    // changes the picture alone.
    updateGeometry();
    update();
}

void DQManualSelectionButton::setButtonBG(const QString &imageName)
{
    m_buttonBGName = imageName;
    update();
}

QPixmap DQManualSelectionButton::buttonBG(qreal devicePixelRatio) const
{
    return DQNamedImages::pixmap(m_buttonBGName, QSize(), devicePixelRatio);
}

void DQManualSelectionButton::setFromRectLeft(const QRectF &rect)
{
    m_fromRectLeft = rect;
    update();
}

void DQManualSelectionButton::setFromRectCentre(const QRectF &rect)
{
    m_fromRectCentre = rect;
    update();
}

void DQManualSelectionButton::setFromRectRight(const QRectF &rect)
{
    m_fromRectRight = rect;
    update();
}

QSize DQManualSelectionButton::sizeHint() const
{
    // A title 40 wide asks for 40 + 2 * 10 = 60, or 73 at the right end with an icon.
    int width = fontMetrics().horizontalAdvance(text()) + 2 * kTitlePadding;
    if (m_isOnRight && !icon().isNull())
        width += kIconRoom;
    return QSize(width, int(kStripHeight));
}

void DQManualSelectionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = DQDrawing::devicePixelRatio(&painter);
    const QPixmap strip = buttonBG(ratio);
    const QRectF bounds = rect();
    // What the caps leave: in a segment 100 wide, 95 with one cap and 90 with both.
    QRectF rest = bounds;

    if (m_isOnLeft) {
        DQDrawing::drawPixmapPart(&painter, QRectF(0, 0, kSlice, kStripHeight), strip, m_fromRectLeft);
        rest.adjust(kSlice, 0, 0, 0);
    }
    if (m_isOnRight) {
        DQDrawing::drawPixmapPart(&painter, QRectF(bounds.width() - kSlice, 0, kSlice, kStripHeight), strip,
                                  m_fromRectRight);
        rest.adjust(0, 0, -kSlice, 0);
    }
    DQDrawing::drawPixmapPart(&painter, rest, strip, m_fromRectCentre);

    // The separator goes where the segment meets its neighbour: the right end has one on its left,
    // every other segment one on its right.
    if (m_isOnRight) {
        if (!icon().isNull()) {
            const QPixmap image = icon().pixmap(QSize(8, 8), ratio);
            painter.setOpacity(kIconOpacity);
            // 5 in from the left plus 8 wide makes the 13 that sizeHint adds for the icon.
            DQDrawing::drawPixmapPart(&painter, QRectF(5, 6, 8, 8), image,
                                      QRectF(QPointF(0, 0), image.deviceIndependentSize()));
            // Back to full, or the separator and the title would fade too.
            painter.setOpacity(1);
        }
        painter.fillRect(QRectF(1, 2, 1, 16), QColor(Qt::lightGray));
    } else {
        painter.fillRect(QRectF(bounds.width() - 1, 2, 1, 16), QColor(Qt::lightGray));
    }

    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(bounds.translated(0, 1), Qt::AlignCenter | Qt::TextSingleLine, text());
}
