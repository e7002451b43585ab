/*
 * Paints one line of text and fades between the old and new string. Setting a string keeps the one
 * it replaces and starts the base layer's contents transition, whose progress then weights the two
 * strings at each paint. The other setters take effect at once by emitting changed.
 */
#include "scan-window/DQTextLayer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

DQTextLayer::DQTextLayer(const QString &name, QObject *parent) : DQLayer(name, parent) {}

void DQTextLayer::setString(const QString &string)
{
    if (string == m_string)
        return;
    // Saved before it is overwritten. A string set in the middle of a fade makes the unfinished
    // new text the old one, and the text before that vanishes at once.
    m_previousString = m_string;
    m_string = string;
    beginContentsTransition();
}

void DQTextLayer::setFont(const QFont &font)
{
    m_font = font;
    Q_EMIT changed();
}

void DQTextLayer::setForegroundColor(const QColor &color)
{
    m_color = color;
    Q_EMIT changed();
}

void DQTextLayer::setShadow(const std::optional<DQDrawing::Shadow> &shadow)
{
    m_shadow = shadow;
    Q_EMIT changed();
}

void DQTextLayer::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    Q_EMIT changed();
}

void DQTextLayer::setTruncationMode(Qt::TextElideMode mode)
{
    m_truncation = mode;
    Q_EMIT changed();
}

QString DQTextLayer::displayedString() const
{
    // Measured against the frame's width, whereas drawing measures against the rectangle it is
    // given.
    return QFontMetricsF(m_font).elidedText(m_string, m_truncation, frame().width());
}

void DQTextLayer::drawContents(QPainter *painter, const QRectF &rect) const
{
    // Clamped because an easing curve may run outside 0 to 1; with no transition running, the new
    // string is drawn alone.
    const qreal progress = isContentsTransitionRunning() ? std::clamp<qreal>(contentsTransitionProgress(), 0, 1) : 1;
    if (progress >= 1) {
        drawString(painter, rect, m_string);
        return;
    }
    const qreal opacity = painter->opacity();
    // Both weights multiply the painter's own opacity, which is put back at the end. At progress
    // 0.25 and opacity 0.8 the old string gets 0.6 and the new one 0.2.
    painter->setOpacity(opacity * (1 - progress));
    drawString(painter, rect, m_previousString);
    painter->setOpacity(opacity * progress);
    drawString(painter, rect, m_string);
    painter->setOpacity(opacity);
}

void DQTextLayer::drawString(QPainter *painter, const QRectF &rect, const QString &string) const
{
    if (string.isEmpty())
        return;
    painter->setFont(m_font);
    const QString shown = QFontMetricsF(m_font).elidedText(string, m_truncation, rect.width());
    // The single-line flag makes a line break in the string count as a space.
    const int flags = int(m_alignment) | Qt::TextSingleLine;
    if (m_shadow) {
        DQDrawing::drawTextWithShadow(painter, rect, flags, shown, m_color, *m_shadow);
    } else {
        painter->setPen(m_color);
        painter->drawText(rect, flags, shown);
    }
}
