/*
 * Works out where the divider between the preview and the files table may stand, during a drag and
 * after a resize. The constrain methods give the limits of a drag; resizeSubviews measures the
 * panes, has previewLengthAfterResize divide the new length and sets the result. Row heights are
 * read through m_rows at each call, so the limits follow the table's current rows.
 */
#include "results/DQFilesSplitDelegate.h"

#include "results/DQSplitter.h"

#include <algorithm>
#include <cmath>

qreal DQFilesSplitDelegate::neededRoom(const Rows &rows)
{
    // A grouping row of 23 and file rows of 37 need 23 + 55.5 + 1 = 79.5; file rows alone need 2 *
    // 37 + 2 = 76.
    const qreal table =
        rows.firstIsGroupingRow ? rows.firstHeight + 1.5 * rows.secondHeight + 1 : 2 * rows.firstHeight + 2;
    return table + rows.headerHeight;
}

qreal DQFilesSplitDelegate::draggedRoom(const Rows &rows)
{
    const qreal table =
        rows.firstIsGroupingRow ? rows.firstHeight + 1.42 * rows.secondHeight : 2 * rows.firstHeight + 2;
    return table + rows.headerHeight;
}

qreal DQFilesSplitDelegate::constrainMinCoordinate(DQSplitter *, qreal, int)
{
    return kPreviewMinimum;
}

qreal DQFilesSplitDelegate::constrainMaxCoordinate(DQSplitter *splitView, qreal, int)
{
    const qreal length = splitView->orientation() == Qt::Vertical ? splitView->height() : splitView->width();
    return length - draggedRoom(m_rows()) - splitView->dividerThickness();
}

qreal DQFilesSplitDelegate::previewLengthAfterResize(const QList<qreal> &oldLengths, qreal length,
                                                     qreal dividerThickness, const Rows &rows)
{
    // The panes first share the change in proportion to their lengths, as a splitter does.
    const qreal oldTotal = oldLengths.value(0) + oldLengths.value(1);
    const qreal room = length - dividerThickness;
    // Panes that both had zero length give no proportion to keep, so the room is halved.
    qreal preview = oldTotal > 0 ? std::round(oldLengths.value(0) * room / oldTotal) : room / 2;
    if (preview < kPreviewMinimum)
        preview = kPreviewMinimum;
    const qreal needed = neededRoom(rows);
    // Tested after the preview's minimum, so the files side wins when both cannot fit: with a room
    // of 360 and 100 needed, a preview raised to 300 is cut to 260.
    if (room - preview < needed)
        preview = std::max(qreal(0), room - needed);
    return preview;
}

bool DQFilesSplitDelegate::resizeSubviews(DQSplitter *splitView, const QSize &oldSize)
{
    Q_UNUSED(oldSize)
    const QList<QRect> frames = splitView->paneFrames();
    if (frames.size() != 2)
        return false;
    const bool vertical = splitView->orientation() == Qt::Vertical;
    const QList<qreal> old{qreal(vertical ? frames[0].height() : frames[0].width()),
                           qreal(vertical ? frames[1].height() : frames[1].width())};
    const qreal length = vertical ? splitView->height() : splitView->width();
    const qreal thickness = splitView->dividerThickness();
    const qreal preview = previewLengthAfterResize(old, length, thickness, m_rows());
    splitView->setPaneLengths({int(preview), int(length - thickness - preview)});
    return true;
}
