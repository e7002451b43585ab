#pragma once

#include "engine/DQPathComponent.h"
#include "results/DQGroupingRowView.h"
#include "results/DQPathControlCell.h"
#include "results/DQResultsRowDelegate.h"

#include <QCache>

#include <optional>

class DQFile;

// The files table's rows. A file row: its check box (its mark; an information button for a file
// that may not be removed), the type's icon, its title over its path (drawn and hit-tested by
// DQPathControlCell), its size and the reveal button. A grouping row: the grey band with the
// group's name and size; it is never drawn selected.
//
// The clicks on the row's controls are reported as signals and do not select the row; a double
// click on the path reports the element under the mouse, a right click on it reports the element
// and goes on to select the row and open the menu. GUI thread only.
class DQFileRowDelegate : public DQResultsRowDelegate
{
    Q_OBJECT

public:
    static constexpr int kFileRowHeight = 37;
    static constexpr int kGroupingRowHeight = 23;

    using DQResultsRowDelegate::DQResultsRowDelegate;

    int rowHeight(const QModelIndex &index) const override;

    // The parts of a file row, in the row's coordinates.
    static QRectF checkBoxRect(const QRectF &row);
    static QRectF iconRect(const QRectF &row);
    static QRectF titleRect(const QRectF &row);
    static QRectF pathRect(const QRectF &row);
    static QRectF sizeRect(const QRectF &row);
    static QRectF revealRect(const QRectF &row);

    // The path painter of the row's file, showing nothing for a file without a display path
    // (kept for the rows last painted, so scrolling does not build the path again and again).
    const DQPathControlCell &pathCell(const std::shared_ptr<DQFile> &file) const;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The check box's tooltip: what a click on it does.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    // A click on the check box of a file that may be removed; one that may not opens its
    // explanation instead.
    void checkBoxClicked(const QModelIndex &index);
    void revealClicked(const QModelIndex &index);
    void pathComponentClicked(const DQPathComponent &component);
    void pathComponentDoubleClicked(const DQPathComponent &component);

protected:
    const DQNotVibrantTableRowView &rowView(const QModelIndex &index) const override;
    void paintContent(QPainter *painter, const QRectF &rect, const QModelIndex &index,
                      const DQGrayTextTableCellView &colours) const override;

private:
    void paintGroupingRow(QPainter *painter, const QRectF &rect, const QModelIndex &index) const;
    void checkBoxReleased(const QModelIndex &index, const QRect &frame);

    DQGroupingRowView m_groupingRowView;
    mutable QCache<const DQFile *, DQPathControlCell> m_pathCells{400};
    mutable DQPathControlCell m_emptyPathCell;
    // The control a press began on, so that the release that ends it goes to the same control.
    QPersistentModelIndex m_pressedIndex;
    int m_pressedControl = 0;
};
