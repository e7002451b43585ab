#include "results/DQSplitViewHandle.h"

#include "results/DQSplitView.h"

#include <QPainter>

DQSplitViewHandle::DQSplitViewHandle(Qt::Orientation orientation, DQSplitView *parent)
    : DQSplitterHandle(orientation, parent)
{}

void DQSplitViewHandle::paintEvent(QPaintEvent *)
{
    auto *view = qobject_cast<DQSplitView *>(splitter());
    if (!view)
        return;
    // The split view draws in its own coordinates, so its pattern lines up with the pane beside it.
    QPainter painter(this);
    painter.translate(-pos());
    view->drawDivider(&painter, geometry());
}
