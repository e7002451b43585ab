/*
 * Draws a flat, single-selection list whose selection pill and context-menu outline are painted by
 * drawRow instead of the style. The right-clicked row and the outlined row are separate numbers:
 * mousePressEvent records the first, while the second changes through
 * drawContextMenuHighlightForRow.
 */
#include "collector/DQOutlineView.h"

#include "collector/DQCollectorRowView.h"

#include <QKeyEvent>
#include <QPainter>

DQOutlineView::DQOutlineView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The pill is drawn by drawRow; the style's own highlight would cover it.
    setStyleSheet(QStringLiteral("QTreeView { background: white; selection-background-color: transparent; "
                                 "selection-color: white; show-decoration-selected: 0; }"));
}

void DQOutlineView::drawContextMenuHighlightForRow(int row)
{
    // Repaints the whole viewport, so the row that had the outline before loses it in the same
    // pass; -1 matches no row and removes it.
    m_contextMenuRow = row;
    viewport()->update();
}

void DQOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        Q_EMIT showQuickLook();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void DQOutlineView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Stored before the base class handles the press, so whatever that sets off already reads
        // the new row.
        const QModelIndex index = indexAt(event->position().toPoint());
        m_clickedRow = index.isValid() ? index.row() : -1;
    }
    QTreeView::mousePressEvent(event);
}

void DQOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    const QRectF rowRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    if (selected)
        DQCollectorRowView::drawSelectionInRect(painter, rowRect.adjusted(2, 0, -2, 0), window()->isActiveWindow());
    // The option is const, so the focus flag is cleared in a copy. The pill lies under the row's
    // contents, the outline on top of them.
    QStyleOptionViewItem rowOption(option);
    rowOption.state &= ~QStyle::State_HasFocus;
    QTreeView::drawRow(painter, rowOption, index);
    if (index.row() == m_contextMenuRow)
        DQCollectorRowView::drawMenuSelectionInRect(painter, rowRect, selected);
}
