/*
 * Works out how wide a count badge is, how much width it costs the title beside it, and paints it.
 * The counts set on the object drive everything: their digits feed updateViewWidths(), their
 * rendered text feeds badgeWidth() and draw(). All three tell the same cases apart, no marked
 * files, all marked, or some, so a change to one has to be carried into the others. A count of 0
 * marked is tested before equality, so an empty group gets a grey "0".
 */
#include "results/DQCellBadgeView.h"

#include <QApplication>
#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

namespace {
const QColor kGrey = QColor::fromRgbF(98 / 255.0, 100 / 255.0, 100 / 255.0, 0.8);
const QColor kRed = QColor::fromRgbF(0.6, 0, 0, 0.8);

// The text with its faint shadow one point below, in the badge's white.
void drawCount(QPainter *painter, const QPointF &topLeft, const QString &text, const QSizeF &size)
{
    // Sets its own pens because draw() switches the pen off for the shapes. The white text goes
    // second so that it covers the shadow.
    const QRectF rect(topLeft, size);
    painter->setPen(QColor::fromRgbF(0, 0, 0, 0.3));
    painter->drawText(rect.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, text);
    painter->setPen(Qt::white);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
}
} // namespace

bool DQCellBadgeView::setTotalCount(qint64 count)
{
    const bool changed = count != m_totalCount;
    m_totalCount = count;
    return changed;
}

bool DQCellBadgeView::setDeletedCount(qint64 count)
{
    const bool changed = count != m_deletedCount;
    m_deletedCount = count;
    return changed;
}

int DQCellBadgeView::countDigits(qint64 value)
{
    int digits = value < 0 ? 1 : 0;
    // Unsigned, so that the most negative value has a magnitude too.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    while (magnitude > 0) {
        ++digits;
        magnitude /= 10;
    }
    return digits;
}

// With 120 files and 3 marked this gives 3 + 1 = 4; with 120 of 120 marked it gives 3, as one
// number is drawn.
int DQCellBadgeView::digits(qint64 totalCount, qint64 deletedCount)
{
    if (deletedCount != 0 && deletedCount == totalCount)
        return countDigits(deletedCount);
    return countDigits(totalCount) + countDigits(deletedCount);
}

// Works by difference, so it must be given the width it returned last. Going from 1 digit to 4
// takes 3 * 6 = 18 off; an empty group has 0 digits and gains 6.
qreal DQCellBadgeView::updateViewWidths(qreal titleWidth)
{
    const int now = digits();
    if (now != m_currentDigits)
        titleWidth += (now < m_currentDigits ? 1 : -1) * kDigitWidth * std::abs(m_currentDigits - now);
    m_currentDigits = now;
    return titleWidth;
}

qreal DQCellBadgeView::titleWidth(qreal widthForOneDigit, qint64 totalCount, qint64 deletedCount)
{
    // A fresh badge starts at one digit, so a width of 200 with counts 120 and 3 always gives 182.
    DQCellBadgeView badge;
    badge.setTotalCount(totalCount);
    badge.setDeletedCount(deletedCount);
    return badge.updateViewWidths(widthForOneDigit);
}

QFont DQCellBadgeView::textFont(qreal height)
{
    QFont font = QApplication::font();
    // A height of 18 gives 10.8, rounded to 11. The floor of 1 is there because QFont rejects a
    // pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(0.6 * height))));
    return font;
}

qreal DQCellBadgeView::badgeWidth(qreal height) const
{
    const QFontMetricsF metrics(textFont(height));
    const qreal tw = metrics.horizontalAdvance(QString::number(m_totalCount));
    const qreal dw = metrics.horizontalAdvance(QString::number(m_deletedCount));
    if (m_deletedCount == 0)
        return tw + 15;
    if (m_deletedCount == m_totalCount)
        return dw + 15;
    // The same 23 that draw() uses for the outermost control points on the left. The curve itself
    // reaches only three quarters of the way to them, 20 + tw + dw from the right end.
    return tw + dw + 23;
}

void DQCellBadgeView::draw(QPainter *painter, const QRectF &bounds) const
{
    const qreal H = bounds.height();
    const qreal W = bounds.width();
    const QFont font = textFont(H);
    const QFontMetricsF metrics(font);
    const QString total = QString::number(m_totalCount);
    const QString deleted = QString::number(m_deletedCount);
    const QSizeF totalSize(metrics.horizontalAdvance(total), metrics.height());
    const QSizeF deletedSize(metrics.horizontalAdvance(deleted), metrics.height());

    painter->save();
    painter->translate(bounds.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(font);
    painter->setPen(Qt::NoPen);

    const bool allMarked = m_deletedCount != 0 && m_deletedCount == m_totalCount;
    if (m_deletedCount == 0 || allMarked) {
        const QSizeF size = allMarked ? deletedSize : totalSize;
        // Keeps the capsule's right edge at W whatever the text's width; the 15 is the padding
        // that badgeWidth() adds.
        const qreal x = W - size.width() - 15;
        const qreal radius = std::ceil(H / 2);
        painter->setBrush(allMarked ? kRed : kGrey);
        painter->drawRoundedRect(QRectF(x, 0, size.width() + 15, H), radius, radius);
        drawCount(painter, QPointF(std::ceil(x + 8), std::ceil((H - size.height()) / 2)), allMarked ? deleted : total,
                  size);
        painter->restore();
        return;
    }

    // The two halves meet at x = W - 10 - tw. The right curve's control points lie at W + 3, yet
    // the curve itself stays just inside W.
    const qreal tw = totalSize.width();
    const qreal dw = deletedSize.width();
    QPainterPath right;
    right.moveTo(W - 10 - tw, 0);
    right.lineTo(W - 10, 0);
    right.cubicTo(W + 3, 0, W + 3, H, W - 9, H);
    right.lineTo(W - 10 - tw, H);
    right.closeSubpath();
    painter->fillPath(right, kGrey);

    QPainterPath left;
    left.moveTo(W - 10 - tw, 0);
    left.lineTo(W - 11 - tw - dw, 0);
    left.cubicTo(W - 23 - tw - dw, 0, W - 23 - tw - dw, H, W - 11 - tw - dw, H);
    left.lineTo(W - 10 - tw, H);
    left.closeSubpath();
    painter->fillPath(left, kRed);

    // The texts keep about 4 points from the seam on either side: the total starts at W - 6 - tw,
    // the marked count ends at W - 14 - tw.
    drawCount(painter, QPointF(std::ceil(W - 6 - tw), std::ceil((H - totalSize.height()) / 2)), total, totalSize);
    drawCount(painter, QPointF(std::ceil(W - 14 - tw - dw), std::ceil((H - deletedSize.height()) / 2)), deleted,
              deletedSize);
    painter->restore();
}
