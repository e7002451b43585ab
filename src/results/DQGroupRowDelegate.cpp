/*
 * Paints a groups row from two sources: the model's group gives the icon, and the index's roles
 * give the name, the size and the counts. The counts go into the badge first, since titleWidth
 * needs them to tell how much of the row the two lines of text may take. The badge is drawn last,
 * at the right end.
 */
#include "results/DQGroupRowDelegate.h"

#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "results/DQCellBadgeView.h"
#include "results/DQGroupsModel.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr qreal kLeftMargin = 6;
// 6 + 32 + 6, so both texts start 44 from the row's left edge.
constexpr qreal kTextLeft = kLeftMargin + DQGroupRowDelegate::kIconSide + 6;
} // namespace

qreal DQGroupRowDelegate::titleWidth(qreal rowWidth, qint64 totalCount, qint64 deletedCount)
{
    // A row 300 wide passes 300 - 44 - 34 = 222 on; the counts then decide what more the badge
    // takes.
    return DQCellBadgeView::titleWidth(rowWidth - kTextLeft - kOneDigitBadgeRoom, totalCount, deletedCount);
}

void DQGroupRowDelegate::paintContent(QPainter *painter, const QRectF &rect, const QModelIndex &index,
                                      const DQGrayTextTableCellView &colours) const
{
    // An index from another kind of model gives no group: the row then goes without an icon, but
    // its texts are still read through the roles.
    const auto *model = qobject_cast<const DQGroupsModel *>(index.model());
    const std::shared_ptr<DQGroup> group = model ? model->groupAt(index.row()) : nullptr;
    if (group) {
        // The members share one content, so the first one's type stands for the group's.
        const auto members = group->childrenSnapshot();
        // In a row 38 high this leaves 3 above and 3 below.
        const QRectF iconRect(rect.left() + kLeftMargin, rect.top() + (rect.height() - kIconSide) / 2, kIconSide,
                              kIconSide);
        iconForPath(members.empty() ? group->name() : members.front()->path()).paint(painter, iconRect.toRect());
    }

    DQCellBadgeView badge;
    badge.setTotalCount(index.data(DQGroupsModel::ChildrenCountRole).toLongLong());
    badge.setDeletedCount(index.data(DQGroupsModel::FilesToRemoveCountRole).toLongLong());
    const qreal width = titleWidth(rect.width(), badge.totalCount(), badge.deletedCount());

    QFont font = QApplication::font();
    const qreal half = rect.height() / 2;
    drawText(painter, QRectF(rect.left() + kTextLeft, rect.top() + 2, width, half - 2),
             index.data(Qt::DisplayRole).toString(), colours.controlsTextColor(), font,
             Qt::AlignLeft | Qt::AlignBottom);
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    drawText(painter, QRectF(rect.left() + kTextLeft, rect.top() + half, width, half - 2),
             index.data(DQGroupsModel::SizeTextRole).toString(), colours.controlsTextColor(), small,
             Qt::AlignLeft | Qt::AlignTop);

    badge.draw(painter,
               QRectF(rect.left(), rect.top() + (rect.height() - kBadgeHeight) / 2, rect.width() - 8, kBadgeHeight));
}
