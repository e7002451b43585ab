/*
 * Paints a background, a picture and one line of text for the empty preview. The text is measured
 * once, when it is set, and textRect places it from that stored size, so new text must go through
 * setPlaceholderString. Both rectangles are worked out as distances from the bottom edge and then
 * turned into top-left coordinates.
 */
#include "results/DQPlaceholderView.h"

#include "platform/DQLocalizedStrings.h"
#include "results/DQPreviewPaneArt.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace {

const QString kNoFilesIcon = QStringLiteral("NoSelectionIcon");
constexpr int kIconRaise = 30;
constexpr int kTextDrop = 130;

} // namespace

DQPlaceholderView::DQPlaceholderView(QWidget *parent) : QWidget(parent)
{
    // Going through the setter also measures the text, without which textRect would have no size
    // to work with.
    setPlaceholderString(
        DQLocalizedStrings::localizedString(QStringLiteral("PlaceHolderViewPlaceholderString_NoFileSelected")));
}

void DQPlaceholderView::setPlaceholderString(const QString &placeholderString)
{
    m_placeholderString = placeholderString;
    // One shadow point more than the glyphs, so the engraving is not clipped.
    const QSize glyphs = QFontMetrics(DQPreviewPaneArt::textFont()).size(Qt::TextSingleLine, placeholderString);
    // An empty text gets an invalid size instead of the height of a blank line.
    m_placeholderStringSize = placeholderString.isEmpty() ? QSize() : glyphs + QSize(0, 1);
    update();
}

QRect DQPlaceholderView::iconRect(const QSize &iconSize) const
{
    // Distances grow upwards here, so adding raises the icon. In a 400 point high view, a 64 point
    // icon at 150 from the bottom has its top at 400 - 150 - 64 = 186.
    const int fromBottom = DQPreviewPaneArt::centred(height(), iconSize.height()) + kIconRaise;
    return QRect(
        QPoint(DQPreviewPaneArt::centred(width(), iconSize.width()), height() - fromBottom - iconSize.height()),
        iconSize);
}

QRect DQPlaceholderView::textRect() const
{
    const QSize size = m_placeholderStringSize;
    // Subtracting moves the text down, by the same upward measure.
    const int fromBottom = DQPreviewPaneArt::centred(height(), size.height()) - kTextDrop;
    return QRect(QPoint(DQPreviewPaneArt::centred(width(), size.width()), height() - fromBottom - size.height()), size);
}

void DQPlaceholderView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    DQPreviewPaneArt::paintNoise(painter, event->rect());
    const QPixmap icon = DQPreviewPaneArt::picture(kNoFilesIcon, devicePixelRatioF());
    // A picture that cannot be loaded is skipped, and the text is still drawn.
    if (!icon.isNull())
        painter.drawPixmap(iconRect(icon.deviceIndependentSize().toSize()), icon);
    DQPreviewPaneArt::paintLeftShadow(painter, height(), 0.2);
    // Takes off the extra shadow point that setPlaceholderString added, leaving the glyphs' own
    // height.
    DQPreviewPaneArt::drawText(painter, textRect().adjusted(0, 0, 0, -1), Qt::AlignLeft | Qt::AlignTop,
                               m_placeholderString);
}
