/*
 * Limits divider drags and shares out size changes by a minimum length per pane and an order of
 * priority. On a resize, resizeSubviews() measures the change, resizedLengths() distributes it and
 * the rounded lengths go back to the splitter. During a drag the two constrain methods answer from
 * the panes' current frames.
 */
#include "results/OVSplitViewDelegate.h"

#include "results/DQSplitter.h"

#include <QtMath>

namespace {

bool sideBySide(const DQSplitter *splitView)
{
    return splitView->orientation() == Qt::Horizontal;
}

int origin(const DQSplitter *splitView, const QRect &frame)
{
    return sideBySide(splitView) ? frame.x() : frame.y();
}

int length(const DQSplitter *splitView, const QSize &size)
{
    return sideBySide(splitView) ? size.width() : size.height();
}

} // namespace

void OVSplitViewDelegate::setMinimumLength(qreal minimumLength, int viewIndex)
{
    m_lengthsByViewIndex.insert(viewIndex, minimumLength);
}

void OVSplitViewDelegate::setPriority(int priority, int viewIndex)
{
    m_viewIndicesByPriority.insert(priority, viewIndex);
}

QList<qreal> OVSplitViewDelegate::resizedLengths(const QList<qreal> &lengths, qreal delta) const
{
    QList<qreal> result = lengths;
    // QMap runs its keys in ascending order: priority 0 first.
    for (const int index : m_viewIndicesByPriority) {
        if (index < 0 || index >= result.size())
            continue;
        qreal &paneLength = result[index];
        const qreal minimum = minimumLength(index);
        // With lengths 300 and 600, minimums 200 and 560, pane 1 first and a delta of -100, pane 1
        // stops at 560 and gives 40; the remaining -60 takes pane 0 to 240. Once delta is 0, later
        // panes keep their length, even one below its minimum.
        if (delta > 0 || paneLength + delta >= minimum) {
            paneLength += delta;
            delta = 0;
        } else if (delta < 0) {
            delta += paneLength - minimum;
            paneLength = minimum;
        }
    }
    return result;
}

qreal OVSplitViewDelegate::constrainMinCoordinate(DQSplitter *splitView, qreal proposedMinimum, int dividerIndex)
{
    const QList<QRect> frames = splitView->paneFrames();
    if (dividerIndex < 0 || dividerIndex >= frames.size())
        return proposedMinimum;
    return origin(splitView, frames.at(dividerIndex)) + minimumLength(dividerIndex);
}

qreal OVSplitViewDelegate::constrainMaxCoordinate(DQSplitter *splitView, qreal proposedMaximum, int dividerIndex)
{
    const QList<QRect> frames = splitView->paneFrames();
    if (dividerIndex < 0 || dividerIndex + 1 >= frames.size())
        return proposedMaximum;
    const QRect pane = frames.at(dividerIndex);
    const QRect next = frames.at(dividerIndex + 1);
    // The divider's thickness cancels out, since it lies before the next pane both now and after
    // the move. With origin 0, lengths 300 and 600 and a next minimum of 560, the limit is 340.
    return origin(splitView, pane) + length(splitView, pane.size()) + length(splitView, next.size()) -
           minimumLength(dividerIndex + 1);
}

bool OVSplitViewDelegate::resizeSubviews(DQSplitter *splitView, const QSize &oldSize)
{
    const qreal delta = length(splitView, splitView->size()) - length(splitView, oldSize);
    QList<qreal> lengths;
    // During this call the splitter answers with the frames saved before the resize; frames
    // already fitted to the new size would count the change twice.
    for (const QRect &frame : splitView->paneFrames())
        lengths.append(length(splitView, frame.size()));
    QList<int> whole;
    for (const qreal each : resizedLengths(lengths, delta))
        whole.append(qRound(each));
    // Across the axis every pane already fills the splitter: QSplitter sees to that.
    splitView->setPaneLengths(whole);
    return true;
}
