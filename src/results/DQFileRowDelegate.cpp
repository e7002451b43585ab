/*
 * Paints the rows of the files table and turns mouse events on them into signals. The static rect
 * functions derive every part's place from the row's rectangle, and both paintContent() and
 * editorEvent() use them, so what is drawn and what can be clicked stay together. A press on the
 * check box or reveal button is remembered in m_pressedIndex and m_pressedControl, which painting
 * reads for the pressed look and the release compares before it acts. Path clicks are answered by
 * the same cached cells that draw the paths.
 */
#include "results/DQFileRowDelegate.h"

#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "results/DQAlertPopoversController.h"
#include "results/DQFilesModel.h"
#include "results/DQFilesTableButtonCell.h"
#include "results/DQRevealButtonCell.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
enum Control { NoControl = 0, CheckBox, RevealButton };
constexpr qreal kRevealSide = 14;
constexpr qreal kSizeWidth = 80;

// Null for an invalid index or one from another kind of model; callers test for that before they
// ask for a file.
const DQFilesModel *filesModel(const QModelIndex &index)
{
    return qobject_cast<const DQFilesModel *>(index.model());
}
} // namespace

int DQFileRowDelegate::rowHeight(const QModelIndex &index) const
{
    return index.data(DQFilesModel::GroupingRowRole).toBool() ? kGroupingRowHeight : kFileRowHeight;
}

QRectF DQFileRowDelegate::checkBoxRect(const QRectF &row)
{
    return QRectF(row.left() + 8, row.top() + std::round((row.height() - DQFilesTableButtonCell::kTileHeight) / 2),
                  DQFilesTableButtonCell::kTileWidth, DQFilesTableButtonCell::kTileHeight);
}

QRectF DQFileRowDelegate::iconRect(const QRectF &row)
{
    return QRectF(row.left() + 31, row.top() + std::round((row.height() - 32) / 2), 32, 32);
}

QRectF DQFileRowDelegate::revealRect(const QRectF &row)
{
    return QRectF(row.right() - 8 - kRevealSide, row.top() + std::round((row.height() - kRevealSide) / 2), kRevealSide,
                  kRevealSide);
}

// The right-hand parts are laid out from the right edge inwards. In a row from 0 to 400 the reveal
// button starts at 378 and the size column spans 290 to 370.
QRectF DQFileRowDelegate::sizeRect(const QRectF &row)
{
    return QRectF(revealRect(row).left() - 8 - kSizeWidth, row.top(), kSizeWidth, row.height());
}

// Takes what is left between icon and size: in a row from 0 to 400 it runs from 69 to 282, 8 short
// of the size column.
QRectF DQFileRowDelegate::titleRect(const QRectF &row)
{
    const qreal left = iconRect(row).right() + 6;
    return QRectF(left, row.top() + 2, sizeRect(row).left() - 8 - left, 16);
}

QRectF DQFileRowDelegate::pathRect(const QRectF &row)
{
    const QRectF title = titleRect(row);
    return QRectF(title.left(), title.bottom(), title.width(), 17);
}

// Gives the file's cell, made on first use and then kept under the file's address. Use the
// reference before asking for another file's cell, since adding one to the cache may drop this
// one.
const DQPathControlCell &DQFileRowDelegate::pathCell(const std::shared_ptr<DQFile> &file) const
{
    if (!file) {
        // One shared cell stands in for rows without a file; it is emptied each time, as there is
        // no address to cache it under.
        m_emptyPathCell.setObjectValue(nullptr);
        return m_emptyPathCell;
    }
    // A cached cell is only the file's own while it still holds that file: an address may be
    // taken by another file once the first has gone.
    DQPathControlCell *cell = m_pathCells.object(file.get());
    if (!cell || cell->objectValue() != file) {
        cell = new DQPathControlCell;
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        cell->setFont(font);
        cell->setObjectValue(file);
        m_pathCells.insert(file.get(), cell);
    }
    return *cell;
}

const DQNotVibrantTableRowView &DQFileRowDelegate::rowView(const QModelIndex &index) const
{
    if (index.data(DQFilesModel::GroupingRowRole).toBool())
        return m_groupingRowView;
    return DQResultsRowDelegate::rowView(index);
}

void DQFileRowDelegate::paintGroupingRow(QPainter *painter, const QRectF &rect, const QModelIndex &index) const
{
    const QColor text = DQGrayTextTableCellView::lightStyleTextColor();
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The size column is 40 wider here than in file rows. In a row from 0 to 400 it starts at 272
    // and the name ends at 264; the last unit of height stays free below both.
    const QRectF size(rect.right() - 8 - kSizeWidth - 40, rect.top(), kSizeWidth + 40, rect.height() - 1);
    drawText(painter, QRectF(rect.left() + 8, rect.top(), size.left() - 16 - rect.left(), rect.height() - 1),
             index.data(Qt::DisplayRole).toString(), text, bold);
    drawText(painter, size, index.data(DQFilesModel::SizeTextRole).toString(), text, QApplication::font(),
             Qt::AlignRight | Qt::AlignVCenter);
}

void DQFileRowDelegate::paintContent(QPainter *painter, const QRectF &rect, const QModelIndex &index,
                                     const DQGrayTextTableCellView &colours) const
{
    const DQFilesModel *model = filesModel(index);
    if (!model)
        return;
    if (model->isGroupingRow(index.row())) {
        paintGroupingRow(painter, rect, index);
        return;
    }
    const std::shared_ptr<DQFile> file = model->fileAt(index.row());
    const DQFile *raw = file.get();

    DQFilesTableButtonCell::State box;
    box.enabled = DQFilesTableButtonCell::isCheckBoxEnabled(raw);
    box.checked = index.data(DQFilesModel::NeedToRemoveRole).toBool();
    // Both the control and the row must match, or the same control would look pressed in other
    // rows.
    box.pressed = m_pressedControl == CheckBox && m_pressedIndex == index;
    DQFilesTableButtonCell::draw(painter, checkBoxRect(rect), DQFilesTableButtonCell::needsInfoButton(raw), box);

    iconForPath(index.data(DQFilesModel::PathRole).toString()).paint(painter, iconRect(rect).toRect());

    drawText(painter, titleRect(rect), index.data(Qt::DisplayRole).toString(), colours.controlsTextColor(),
             QApplication::font(), Qt::AlignLeft | Qt::AlignBottom);

    // Painting has to change the cell, hence the cast. The colours are applied on each paint
    // because the cell is cached while the colours come with the row being painted.
    DQPathControlCell &path = const_cast<DQPathControlCell &>(pathCell(file));
    colours.applyTo(path);
    const QRectF pathArea = pathRect(rect);
    path.updateCrossingLineSize(pathArea, 0);
    path.draw(painter, pathArea, true, DQPathControlCell::isStruckThrough(raw));

    QFont small = QApplication::font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    drawText(painter, sizeRect(rect), index.data(DQFilesModel::SizeTextRole).toString(), colours.controlsTextColor(),
             small, Qt::AlignRight | Qt::AlignVCenter);

    DQRevealButtonCell reveal;
    DQRevealButtonCell::State revealState;
    const QRectF revealFrame = revealRect(rect);
    if (table()) {
        // Hover is not tracked but read from the cursor at paint time, so it changes only when the
        // row is painted again. The position is mapped to the viewport, whose coordinates the row
        // rectangles use.
        const QPoint mouse = table()->viewport()->mapFromGlobal(QCursor::pos());
        revealState.mouseOver = DQRevealButtonCell::mouseOver(revealFrame, mouse);
    }
    revealState.pressed = m_pressedControl == RevealButton && m_pressedIndex == index;
    reveal.draw(painter, revealFrame, revealState);
}

// Ends a full click on the box. The file's mark is not changed here: an enabled box only emits the
// signal, and a disabled one without an info button does nothing.
void DQFileRowDelegate::checkBoxReleased(const QModelIndex &index, const QRect &frame)
{
    const DQFilesModel *files = filesModel(index);
    const std::shared_ptr<DQFile> file = files ? files->fileAt(index.row()) : nullptr;
    if (DQFilesTableButtonCell::isCheckBoxEnabled(file.get())) {
        Q_EMIT checkBoxClicked(index);
    } else if (file && DQFilesTableButtonCell::needsInfoButton(file.get()) && table()) {
        // A file that may not be removed explains why; a new popover each time, which deletes itself.
        auto *popover =
            new DQAlertPopoversController(DQFilesTableButtonCell::popoverTypeForFile(*file), table()->viewport());
        popover->showRelativeToRect(frame, table()->viewport());
    }
}

bool DQFileRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const DQFilesModel *files = filesModel(index);
    // Only the check box has a tip of its own; elsewhere in the row the base class handles the
    // event.
    if (event->type() == QEvent::ToolTip && files && !files->isGroupingRow(index.row()) &&
        checkBoxRect(option.rect).contains(event->pos())) {
        const std::shared_ptr<DQFile> file = files->fileAt(index.row());
        QToolTip::showText(event->globalPos(),
                           DQFilesTableButtonCell::toolTip(DQFilesTableButtonCell::needsInfoButton(file.get())), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Returns true for events it has used up and false for those the view may go on with. Anything but
// a press, release or double click goes to the base class.
bool DQFileRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const DQFilesModel *files = filesModel(index);
    if (!files || files->isGroupingRow(index.row()))
        return false;
    const QRectF row = option.rect;
    const QPointF point = mouse->position();
    const Control control = checkBoxRect(row).contains(point) ? CheckBox
                            : revealRect(row).contains(point) ? RevealButton
                                                              : NoControl;

    if (control == NoControl) {
        const QRectF pathArea = pathRect(row);
        const bool onPath = pathArea.contains(point);
        // A plain left click on the path is left to the view, so the component is looked up only
        // for the right button or a double click.
        if (onPath && (mouse->button() == Qt::RightButton || type == QEvent::MouseButtonDblClick)) {
            const std::optional<DQPathComponent> component =
                pathCell(files->fileAt(index.row())).componentAt(pathArea, point);
            if (component) {
                if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
                    Q_EMIT pathComponentDoubleClicked(*component);
                    return true;
                }
                // Emitted on the press alone, so the right button's release does not send it
                // twice. The event still returns false, which leaves the view free to handle the
                // click too.
                if (mouse->button() == Qt::RightButton && type == QEvent::MouseButtonPress)
                    Q_EMIT pathComponentClicked(*component);
            }
        }
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The controls take their own clicks, whole: the row's selection stays as it was.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        m_pressedIndex = index;
        m_pressedControl = control;
    } else {
        // Pressing the check box and releasing on the reveal button, or in another row, triggers
        // nothing. The comparison comes before the reset, and the reset before the signals, so
        // that whatever they set off finds no control pressed.
        const bool same = m_pressedControl == control && m_pressedIndex == index;
        m_pressedIndex = QPersistentModelIndex();
        m_pressedControl = NoControl;
        if (same && control == CheckBox)
            checkBoxReleased(index, checkBoxRect(row).toRect());
        else if (same && control == RevealButton)
            Q_EMIT revealClicked(index);
    }
    // Repaints the row so that the pressed look appears or goes.
    if (table())
        table()->viewport()->update(row.toRect());
    return true;
}
