#pragma once

#include <QSplitterHandle>

class DQSplitter;

// A divider of a DQSplitter: exactly the splitter's divider thickness, and dragged only as far as
// the splitter's delegate allows.
class DQSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    DQSplitterHandle(Qt::Orientation orientation, DQSplitter *parent);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    DQSplitter *dqSplitter() const;

private:
    int dividerIndex() const;

    // Where in the handle the drag took hold, along the axis; -1 while no drag runs.
    int m_grabOffset = -1;
};
