/*
 * Paints a category row from the model's roles: a dot whose left edge depends on the row, the name
 * in the space left over, and the size text in a fixed column at the right.
 */
#include "results/DQMetaGroupRowDelegate.h"

#include "platform/ui/DQNamedImages.h"
#include "results/DQMetaGroupsModel.h"

#include <QApplication>
#include <QPainter>

void DQMetaGroupRowDelegate::paintContent(QPainter *painter, const QRectF &rect, const QModelIndex &index,
                                          const DQGrayTextTableCellView &colours) const
{
    const qreal x = rect.left() + indentation(index.row());
    const QRectF dot(x, rect.top() + std::round((rect.height() - kDotSide) / 2), kDotSide, kDotSide);
    const QString dotImage = index.data(DQMetaGroupsModel::DotImageRole).toString();
    // The named image wins; a category without one, or whose image does not exist, gets a plain
    // circle in its own colour.
    if (!dotImage.isEmpty() && DQNamedImages::exists(dotImage)) {
        painter->drawPixmap(dot,
                            DQNamedImages::pixmap(dotImage, QSize(int(kDotSide), int(kDotSide)),
                                                  painter->device()->devicePixelRatioF()),
                            QRectF());
    } else {
        // Saved so that the missing pen and the dot's brush do not reach the text drawn below.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(index.data(DQMetaGroupsModel::ColorRole).value<QColor>());
        painter->drawEllipse(dot);
        painter->restore();
    }

    QFont font = QApplication::font();
    if (index.row() == 0)
        font.setBold(true);
    const qreal sizeWidth = 70;
    // In a rect from 0 to 300, row 1 has its dot at 35 to 45, so the name runs from 51 to 222,
    // where the size column starts.
    const QRectF nameRect(dot.right() + 6, rect.top(), rect.right() - sizeWidth - 8 - dot.right() - 6, rect.height());
    drawText(painter, nameRect, index.data(Qt::DisplayRole).toString(), colours.controlsTextColor(), font);
    QFont small = QApplication::font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    drawText(painter, QRectF(rect.right() - sizeWidth - 8, rect.top(), sizeWidth, rect.height()),
             index.data(DQMetaGroupsModel::SizeTextRole).toString(), colours.controlsTextColor(), small,
             Qt::AlignRight | Qt::AlignVCenter);
}
