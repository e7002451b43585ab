#pragma once

#include "shell/kit/DQButtonCell.h"

class QStyleOptionButton;

// The platform's push button, with its title drawn one pixel lower than the style puts it.
class DQShiftedTitleButtonCell : public DQButtonCell
{
    Q_OBJECT

public:
    explicit DQShiftedTitleButtonCell(QAbstractButton *controlView);

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;
    // Draws the title (and icon) as the style would within `frame`, one pixel lower; answers the
    // rectangle the label was laid out in.
    QRectF drawTitle(QPainter *painter, const QString &title, const QRectF &frame);

    // The style's button option for the button's current state.
    QStyleOptionButton styleOption(const QRectF &frame) const;
};
