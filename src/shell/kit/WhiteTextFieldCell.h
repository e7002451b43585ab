#pragma once

#include "platform/ui/DQDrawing.h"
#include "shell/kit/DQCell.h"

#include <QLabel>

// Text of a label drawn over a soft shadow chosen by tag: a light glow (tag 0), a light shadow
// below (111), a dark shadow below with a wider blur (2), a dark glow (any other tag). The text
// fills the whole label without inset, in the label's font, colour and alignment.
class WhiteTextFieldCell : public DQCell
{
    Q_OBJECT

public:
    explicit WhiteTextFieldCell(QLabel *controlView);

    static DQDrawing::Shadow shadowForTag(int tag);

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;
    void drawInteriorWithFrame(QPainter *painter, const QRectF &frame);
};
