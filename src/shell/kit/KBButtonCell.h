#pragma once

#include "shell/kit/DQButtonCell.h"

// A button drawn entirely by its image, a two-row sprite 58 pixels wide: the normal row on top,
// the pressed row below it, each 60 tall and one pixel apart. The row is scaled to the button.
class KBButtonCell : public DQButtonCell
{
    Q_OBJECT

public:
    explicit KBButtonCell(QAbstractButton *controlView);

    // The sprite row for the state, in y-down image coordinates.
    QRectF spriteSource() const;

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;
};
