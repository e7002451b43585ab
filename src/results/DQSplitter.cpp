#include "results/DQSplitter.h"

#include "results/DQSplitterDelegate.h"
#include "results/DQSplitterHandle.h"

#include <QResizeEvent>
#include <QSignalBlocker>
#include <QtMath>

#include <algorithm>

DQSplitter::DQSplitter(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    // A pane that collapses under the pointer would step over the delegate's minimum lengths, and a
    // rubber band would show a position the delegate has not seen yet.
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle *DQSplitter::createHandle()
{
    return new DQSplitterHandle(orientation(), this);
}

QList<QRect> DQSplitter::paneFrames() const
{
    if (m_inDelegateLayout)
        return m_framesBeforeResize;
    QList<QRect> frames;
    frames.reserve(count());
    for (int i = 0; i < count(); ++i)
        frames.append(widget(i)->geometry());
    return frames;
}

void DQSplitter::setPaneLengths(const QList<int> &lengths)
{
    const bool sideBySide = orientation() == Qt::Horizontal;
    int start = sideBySide ? contentsRect().left() : contentsRect().top();
    for (int i = 0; i + 1 < count() && i < lengths.size(); ++i) {
        setPosition(start + lengths.at(i), i);
        // The next pane starts where Qt really put it, in case a pane's own minimum size held the
        // divider back.
        const QRect next = widget(i + 1)->geometry();
        start = sideBySide ? next.left() : next.top();
    }
}

void DQSplitter::setPosition(int position, int dividerIndex)
{
    if (dividerIndex < 0 || dividerIndex + 1 >= count())
        return;
    moveSplitter(position, dividerIndex + 1);
}

int DQSplitter::constrainedDividerPosition(int position, int dividerIndex)
{
    if (!m_delegate || dividerIndex < 0 || dividerIndex + 1 >= count())
        return position;
    int qtMinimum = 0;
    int qtMaximum = 0;
    getRange(dividerIndex + 1, &qtMinimum, &qtMaximum);
    const int low = qCeil(m_delegate->constrainMinCoordinate(this, qtMinimum, dividerIndex));
    const int high = qFloor(m_delegate->constrainMaxCoordinate(this, qtMaximum, dividerIndex));
    // When the two limits cross (panes too short for both minimums), the leading pane keeps its own.
    return std::max(low, std::min(high, position));
}

void DQSplitter::resizeEvent(QResizeEvent *event)
{
    // The first layout (no old size) is Qt's; so is every one without a delegate.
    const bool delegated = m_delegate && event->oldSize().isValid() && count() > 0;
    if (delegated) {
        m_framesBeforeResize.clear();
        for (int i = 0; i < count(); ++i)
            m_framesBeforeResize.append(widget(i)->geometry());
    }
    // Qt first fits its own records of the panes to the new size, so that the dividers the
    // delegate then moves are measured against the splitter as it now is.
    QSplitter::resizeEvent(event);
    if (!delegated)
        return;
    // Laying out after a resize is no divider drag: splitterMoved() stays for the user's moves.
    const QSignalBlocker quiet(this);
    m_inDelegateLayout = true;
    m_delegate->resizeSubviews(this, event->oldSize());
    m_inDelegateLayout = false;
    m_framesBeforeResize.clear();
}
