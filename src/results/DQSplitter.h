#pragma once

#include <QList>
#include <QRect>
#include <QSplitter>

class DQSplitterDelegate;

// A QSplitter whose divider drags and size changes a delegate may govern (DQSplitterDelegate):
// the delegate limits how far each divider goes and shares a change of the splitter's size out
// among the panes. Without a delegate it is a plain QSplitter.
//
// Panes never collapse and dividers move the panes live, so what the delegate allows is what the
// user sees. Hidden panes are not expected: every pane takes part in the layout.
class DQSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit DQSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);
    explicit DQSplitter(QWidget *parent = nullptr) : DQSplitter(Qt::Horizontal, parent) {}

    // Not owned; clear it before the delegate goes.
    DQSplitterDelegate *delegate() const { return m_delegate; }
    void setDelegate(DQSplitterDelegate *delegate) { m_delegate = delegate; }

    // The room between two panes, in points along the axis.
    virtual int dividerThickness() const { return handleWidth(); }

    // The frames of the panes in the splitter's coordinates. While the delegate lays the panes
    // out after a resize, these are the frames from before the resize.
    QList<QRect> paneFrames() const;

    // Gives the panes these lengths along the axis, one after the other from the splitter's start,
    // a divider between each two. The last pane takes what room is left (Qt keeps every pane
    // inside the splitter), so lengths that do not add up to the room change only the last pane.
    void setPaneLengths(const QList<int> &lengths);

    // Puts divider `dividerIndex`'s leading edge at `position`, as far as the panes' own minimum
    // sizes allow. The delegate's limits are for the user's drags and do not apply here.
    void setPosition(int position, int dividerIndex);

    // Where a drag of divider `dividerIndex` to `position` ends: inside the delegate's limits.
    int constrainedDividerPosition(int position, int dividerIndex);

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DQSplitterDelegate *m_delegate = nullptr;
    QList<QRect> m_framesBeforeResize;
    bool m_inDelegateLayout = false;
};
