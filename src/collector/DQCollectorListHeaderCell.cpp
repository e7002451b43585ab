/*
 * Paints the header of the collector's tables by hand: paintSection() lays down the backdrop with
 * drawWithFrame() and writes the model's title over it. drawWithFrame() is static and uses only
 * its arguments, so the same look can be drawn without a header.
 */
#include "collector/DQCollectorListHeaderCell.h"

#include <QLinearGradient>
#include <QPainter>

DQCollectorListHeaderCell::DQCollectorListHeaderCell(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void DQCollectorListHeaderCell::drawWithFrame(QPainter *painter, const QRect &frame, bool highlighted)
{
    // The last pixel row is kept for the line: a frame 24 high from 0 has the gradient on rows 0
    // to 22 and the line on row 23.
    const QRect rest = frame.adjusted(0, 0, 0, -1);
    const QRect line(frame.left(), frame.bottom(), frame.width(), 1);
    QLinearGradient gradient(rest.topLeft(), rest.bottomLeft());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    painter->fillRect(rest, gradient);
    if (highlighted)
        painter->fillRect(rest, QColor(0, 0, 0, 26));
    painter->fillRect(line, QColor::fromRgbF(0.8f, 0.8f, 0.8f));
}

void DQCollectorListHeaderCell::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    // The constructor turns clicks off, so this stays false unless they are turned on again.
    const bool pressed = sectionsClickable() && logicalIndex == sortIndicatorSection() && isSortIndicatorShown();
    drawWithFrame(painter, rect, pressed);
    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->setPen(QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    painter->drawText(rect.adjusted(6, 1, -4, -1), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter->restore();
}
