/*
 * Lays out, hit-tests and paints a path as a row of icons and titles. setObjectValue fills the
 * component list, cellWidth measures an entry with the current font, and componentRects turns
 * those widths into areas that componentIndexAt and draw both use, so a click lands on what was
 * painted as long as the bounds are the same. The crossing line's width is stored rather than
 * computed while drawing: updateCrossingLineSize has to run again after the components, the font
 * or the available width change.
 */
#include "results/DQPathControlCell.h"

#include "engine/DQFile.h"
#include "platform/ui/DQNamedImages.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// The band around the path, in the path's coordinates, in which a point counts as on its line.
constexpr qreal kBandTop = -4;
constexpr qreal kBandBottom = 22;
constexpr qreal kLineY = 9;
constexpr qreal kCrossingLineMaxInset = 1.7;
constexpr qreal kCrossingLineOverhang = 30;
constexpr qreal kFontPixelSize = 12;

// A named image that exists comes first, then the system's icon for the path; with neither, draw
// skips the null icon but keeps its room.
QIcon iconFor(const DQIconSource &source)
{
    if (!source.imageName.isEmpty() && DQNamedImages::exists(source.imageName))
        return DQNamedImages::icon(source.imageName);
    if (source.path.isEmpty())
        return QIcon();
    // A provider of our own per call, as the scan window's drop control does: a static one would
    // outlive the application object it asks for icons.
    QFileIconProvider provider;
    return provider.icon(QFileInfo(source.path));
}

} // namespace

DQPathControlCell::DQPathControlCell()
    : m_textColor(QColor::fromRgbF(0.24, 0.24, 0.24))
    // 15 to the left of the path and 15 past its end, across the line of text.
    , m_crossingLine(-kCrossingLineOverhang / 2, 10, 0, 1)
{
    m_font = QApplication::font();
    m_font.setPixelSize(int(kFontPixelSize));
}

void DQPathControlCell::setObjectValue(const std::shared_ptr<DQFile> &file)
{
    setObjectValue(file, file ? file->displayElements() : QList<DQPathComponent>());
}

void DQPathControlCell::setObjectValue(const std::shared_ptr<DQFile> &file, const QList<DQPathComponent> &elements)
{
    m_innerObject = file;
    m_cells.clear();
    for (const DQPathComponent &element : elements)
        m_cells.append({element, iconFor(element.icon())});
}

qreal DQPathControlCell::titleWidth(int index) const
{
    return QFontMetricsF(m_font).horizontalAdvance(m_cells.at(index).element.title());
}

qreal DQPathControlCell::cellWidth(int index) const
{
    if (index < 0 || index >= m_cells.size())
        return 0;
    // Rounding up keeps a title at its natural width from being elided; the last component gets
    // the chevron's room too, though it draws none.
    return kIconSide + kIconGap + std::ceil(titleWidth(index)) + kChevronRoom;
}

QList<QRectF> DQPathControlCell::componentRects(const QRectF &bounds) const
{
    const int count = int(m_cells.size());
    QList<qreal> widths;
    qreal total = 0;
    for (int i = 0; i < count; ++i) {
        widths.append(cellWidth(i));
        total += widths.last();
    }
    // Shrink the leading components to their icon, first to last, until the path fits.
    const qreal collapsed = kIconSide + kChevronRoom;
    // Widths of 80, 100 and 60 in 200: the first shrinks to 30, the total falls from 240 to 190
    // and the loop stops, giving areas that start at 0, 30 and 130. The last component is left out
    // of the loop.
    for (int i = 0; i + 1 < count && total > bounds.width(); ++i) {
        total -= widths[i] - collapsed;
        widths[i] = collapsed;
    }
    QList<QRectF> rects;
    qreal x = bounds.left();
    for (int i = 0; i < count; ++i) {
        qreal width = widths.at(i);
        // Takes what remains, down to zero when the components before it already pass the right
        // edge.
        if (i + 1 == count)
            width = qMax<qreal>(0, qMin(width, bounds.right() - x));
        rects.append(QRectF(x, bounds.top(), width, bounds.height()));
        x += width;
    }
    return rects;
}

int DQPathControlCell::componentIndexAt(const QRectF &bounds, const QPointF &point) const
{
    QPointF probe = point;
    const qreal y = point.y() - bounds.top();
    // Only y is moved, and only within the band: with the top at 0, a click at y -3 is tested at y
    // 9, while x still picks the component.
    if (y >= kBandTop && y <= kBandBottom)
        probe.setY(bounds.top() + kLineY);
    if (!bounds.contains(probe))
        return -1;
    const QList<QRectF> rects = componentRects(bounds);
    for (int i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(probe))
            return i;
    return -1;
}

std::optional<DQPathComponent> DQPathControlCell::componentAt(const QRectF &bounds, const QPointF &point) const
{
    const int index = componentIndexAt(bounds, point);
    if (index < 0)
        return std::nullopt;
    return m_cells.at(index).element;
}

void DQPathControlCell::updateCrossingLineSize(const QRectF &rect, qreal delta)
{
    qreal total = 0;
    for (int i = 0; i < m_cells.size(); ++i)
        total += cellWidth(i) + delta;
    qreal width = total - delta / 2;
    if (width > rect.width())
        width = rect.width() - kCrossingLineMaxInset;
    m_crossingLine.setWidth(width + kCrossingLineOverhang);
}

bool DQPathControlCell::isStruckThrough(const DQFile *file)
{
    return file && (file->wasRemovedOutside() || file->wasRemoved());
}

void DQPathControlCell::draw(QPainter *painter, const QRectF &bounds, bool enabled, bool struckThrough) const
{
    painter->save();
    // Cuts off the crossing line's overhang at the path's edges; intersecting keeps a clip the
    // caller has set.
    painter->setClipRect(bounds, Qt::IntersectClip);
    if (!enabled)
        painter->setOpacity(painter->opacity() * 0.5);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const QList<QRectF> rects = componentRects(bounds);
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF area = rects.at(i);
        const bool last = i + 1 == rects.size();
        const qreal iconTop = area.top() + std::round((area.height() - kIconSide) / 2);
        const QRectF iconRect(area.left(), iconTop, kIconSide, kIconSide);
        if (!m_cells.at(i).image.isNull())
            m_cells.at(i).image.paint(painter, iconRect.toRect());
        const qreal titleLeft = iconRect.right() + kIconGap;
        const qreal titleRight = area.right() - (last ? 0 : kChevronRoom);
        // A collapsed component is 30 wide, which leaves 16 - 19 = -3 for the title, so only its
        // icon and chevron appear.
        if (titleRight - titleLeft > 1) {
            const QRectF titleRect(titleLeft, area.top(), titleRight - titleLeft, area.height());
            painter->setPen(m_textColor);
            painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(m_cells.at(i).element.title(), Qt::ElideMiddle, titleRect.width()));
        }
        if (!last) {
            // A small chevron centred in its room.
            const QPointF centre(area.right() - kChevronRoom / 2, area.center().y());
            QPainterPath chevron;
            chevron.moveTo(centre + QPointF(-1.5, -3.5));
            chevron.lineTo(centre + QPointF(2, 0));
            chevron.lineTo(centre + QPointF(-1.5, 3.5));
            QColor chevronColour = m_textColor;
            chevronColour.setAlphaF(chevronColour.alphaF() * 0.6);
            painter->setPen(QPen(chevronColour, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(chevron);
        }
    }
    if (struckThrough && !m_crossingLine.isEmpty()) {
        // Antialiasing would blur the thin line when it falls between pixel rows.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(m_crossingLine.translated(bounds.topLeft()), m_textColor);
    }
    painter->restore();
}
