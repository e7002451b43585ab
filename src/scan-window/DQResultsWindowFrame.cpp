/*
 * Computes window frames from rectangles and sizes alone, without touching a window. Growing to a
 * stored size takes half the size difference off the origin, and shrinking adds it back with the
 * same rounding, so a window that was neither moved, resized nor clamped in between returns to its
 * exact place. The results frame is fitted to the screen, the scan frame is not.
 */
#include "scan-window/DQResultsWindowFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds towards positive infinity for either sign: 501 gives 251, -501 gives -250.
int halfUp(int length)
{
    return int(std::ceil(length / 2.0));
}

// Moves [start, start + length) inside [low, high): in from the low edge first, then from the high one.
int keptInRange(int start, int length, int low, int high)
{
    // In a range from 0 to 1000, a length of 400 starting at -50 moves to 0, and one starting at
    // 800 moves to 600. The length must fit the range, or the second step would push the start
    // below the low edge; keptInside() caps it first.
    start = std::max(start, low);
    if (start + length > high)
        start = high - length;
    return start;
}

} // namespace

QRect DQResultsWindowFrame::resultsFrame(const QRect &current, const QSize &scanSize,
                                         const std::optional<QSize> &storedSize, const QRect &available)
{
    QRect frame;
    if (storedSize) {
        frame = QRect(current.x() - halfUp(storedSize->width() - scanSize.width()),
                      current.y() - halfUp(storedSize->height() - scanSize.height()), storedSize->width(),
                      storedSize->height());
    } else {
        // The window has never been sized for the results by hand.
        frame = QRect(current.x() - (kDefaultResultsSize.width() - current.width()) / 2,
                      current.y() - (kDefaultResultsSize.height() - current.height()) / 2, kDefaultResultsSize.width(),
                      kDefaultResultsSize.height());
    }
    return keptInside(frame, available);
}

QRect DQResultsWindowFrame::scanFrame(const QRect &current, const QSize &scanSize)
{
    return QRect(current.x() + halfUp(current.width() - scanSize.width()),
                 current.y() + halfUp(current.height() - scanSize.height()), scanSize.width(), scanSize.height());
}

QRect DQResultsWindowFrame::keptInside(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    // The high edges are built from the sizes because QRect::right() and bottom() lie one short of
    // them.
    return QRect(keptInRange(frame.x(), width, available.left(), available.left() + available.width()),
                 keptInRange(frame.y(), height, available.top(), available.top() + available.height()), width, height);
}
