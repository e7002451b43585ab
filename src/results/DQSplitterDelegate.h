#pragma once

#include <QSize>
#include <QtGlobal>

class DQSplitter;

// What a DQSplitter asks of the object that governs its panes. Divider i lies between pane i and
// pane i + 1 (Qt's handle i + 1); coordinates run along the splitter's axis (x when the panes
// stand side by side, y when they are stacked), in the splitter's own coordinates, and name the
// divider's leading edge, which is where pane i ends.
//
// Every answer has a default that leaves Qt's own behaviour in place, so a delegate overrides only
// what it governs. Held by the splitter without ownership; main thread only.
class DQSplitterDelegate
{
public:
    virtual ~DQSplitterDelegate() = default;

    // The nearest the user may drag divider `dividerIndex` towards the splitter's start.
    // `proposedMinimum` is what the splitter would allow by its panes' own minimum sizes.
    virtual qreal constrainMinCoordinate(DQSplitter *splitView, qreal proposedMinimum, int dividerIndex)
    {
        Q_UNUSED(splitView)
        Q_UNUSED(dividerIndex)
        return proposedMinimum;
    }

    // The farthest the user may drag divider `dividerIndex` towards the splitter's end.
    virtual qreal constrainMaxCoordinate(DQSplitter *splitView, qreal proposedMaximum, int dividerIndex)
    {
        Q_UNUSED(splitView)
        Q_UNUSED(dividerIndex)
        return proposedMaximum;
    }

    // Called after the splitter changed size from `oldSize`; the panes still show their frames from
    // before (DQSplitter::paneFrames()). Answers false to let the splitter share the change out
    // its own way; a delegate that answers true sets the panes' lengths itself
    // (DQSplitter::setPaneLengths()).
    virtual bool resizeSubviews(DQSplitter *splitView, const QSize &oldSize)
    {
        Q_UNUSED(splitView)
        Q_UNUSED(oldSize)
        return false;
    }
};
