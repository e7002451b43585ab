#pragma once

#include "results/DQSplitterDelegate.h"

#include <QList>
#include <QMap>

// Governs a DQSplitter by two tables: a minimum length per pane, below which no divider drag
// takes a pane, and an order of priority in which the panes take a change of the splitter's size.
// The results browser gives its group splitter one: the groups pane (0) at priority 1 with 200
// points, the files side (1) at priority 0 with 560, so a window that grows or shrinks changes the
// files side first.
//
// Lengths are in points along the splitter's axis. Main thread only.
class OVSplitViewDelegate : public DQSplitterDelegate
{
public:
    // Pane index to minimum length; a pane not in it has a minimum of 0.
    const QMap<int, qreal> &lengthsByViewIndex() const { return m_lengthsByViewIndex; }
    // Priority to pane index. Keyed by priority: a second pane given the same priority replaces
    // the first.
    const QMap<int, int> &viewIndicesByPriority() const { return m_viewIndicesByPriority; }

    // Replaces any earlier minimum of that pane.
    void setMinimumLength(qreal minimumLength, int viewIndex);
    // Priority 0 is served first.
    void setPriority(int priority, int viewIndex);

    qreal minimumLength(int viewIndex) const { return m_lengthsByViewIndex.value(viewIndex, 0); }

    // The panes' lengths after the splitter's length changed by `delta`: the panes take the change
    // in ascending priority, each growing by all of it or shrinking down to its minimum and passing
    // the rest on; panes without a priority keep their length; a shrink left over when every
    // prioritised pane is at its minimum is dropped.
    QList<qreal> resizedLengths(const QList<qreal> &lengths, qreal delta) const;

    // Divider i goes no nearer the start than pane i's origin plus pane i's minimum, and no nearer
    // the end than leaves pane i + 1 its minimum. The proposals are not used.
    qreal constrainMinCoordinate(DQSplitter *splitView, qreal proposedMinimum, int dividerIndex) override;
    qreal constrainMaxCoordinate(DQSplitter *splitView, qreal proposedMaximum, int dividerIndex) override;
    // Shares the change since `oldSize` out by resizedLengths() and lays the panes out one after
    // the other.
    bool resizeSubviews(DQSplitter *splitView, const QSize &oldSize) override;

private:
    QMap<int, qreal> m_lengthsByViewIndex;
    QMap<int, int> m_viewIndicesByPriority;
};
