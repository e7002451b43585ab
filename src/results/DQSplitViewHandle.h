#pragma once

#include "results/DQSplitterHandle.h"

class DQSplitView;

// A divider of a DQSplitView; the split view draws it (DQSplitView::drawDivider()).
class DQSplitViewHandle : public DQSplitterHandle
{
    Q_OBJECT

public:
    DQSplitViewHandle(Qt::Orientation orientation, DQSplitView *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
