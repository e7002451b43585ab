#pragma once

#include "results/DQSplitterDelegate.h"

#include <QList>

#include <functional>

// Governs the files splitter, the preview pane (0) above the files table (1). The preview keeps at
// least 300 points; the files side keeps room for its header strip and about two rows, so the user
// always sees a file under the preview: with a grouping row first, that row and one and a half file
// rows; otherwise two rows. A drag may leave a little less than that (1.42 rows), a resize not.
// Main thread only.
class DQFilesSplitDelegate : public DQSplitterDelegate
{
public:
    static constexpr qreal kPreviewMinimum = 300;

    struct Rows
    {
        bool firstIsGroupingRow = false;
        qreal firstHeight = 0;
        qreal secondHeight = 0;
        qreal headerHeight = 0;
    };
    // Reads the files table as it is now.
    using RowsProvider = std::function<Rows()>;

    explicit DQFilesSplitDelegate(RowsProvider rows) : m_rows(std::move(rows)) {}

    // The length the files side needs after a resize, its header included.
    static qreal neededRoom(const Rows &rows);
    // The most a drag may leave the files side, its header included.
    static qreal draggedRoom(const Rows &rows);

    qreal constrainMinCoordinate(DQSplitter *splitView, qreal proposedMinimum, int dividerIndex) override;
    qreal constrainMaxCoordinate(DQSplitter *splitView, qreal proposedMaximum, int dividerIndex) override;
    bool resizeSubviews(DQSplitter *splitView, const QSize &oldSize) override;

    // The preview's length after a resize to `length` from panes of `oldLengths`, by the rules above.
    static qreal previewLengthAfterResize(const QList<qreal> &oldLengths, qreal length, qreal dividerThickness,
                                          const Rows &rows);

private:
    RowsProvider m_rows;
};
