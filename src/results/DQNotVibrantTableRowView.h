#pragma once

class QPainter;
class QRectF;
class QStyleOptionViewItem;
class QWidget;

// The background of a results row. A selected row of the table that has the keyboard focus in the
// active window shows the regular highlight; the selected rows of any other table (or of a window in
// the background) a faint grey fill, so the user still sees which group the files belong to without
// taking it for the focus. Row painters of the results tables' delegates. GUI thread only.
class DQNotVibrantTableRowView
{
public:
    virtual ~DQNotVibrantTableRowView() = default;

    // Whether the selection draws as the active highlight: the table has the focus in the active
    // window.
    static bool isSelectionActive(const QWidget *table);
    // Fills `rect` with the selection's look; nothing for a row that is not selected.
    virtual void drawBackground(QPainter *painter, const QRectF &rect, bool selected, bool active,
                                const QStyleOptionViewItem &option) const;
    // The faint fill of an inactive selection: black at 10%.
    static void drawInactiveSelection(QPainter *painter, const QRectF &rect);
};
