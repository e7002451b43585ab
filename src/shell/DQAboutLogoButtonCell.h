#pragma once

#include "shell/kit/DQButtonCell.h"

// Draws only the logo button's picture: a press shows as a slightly fainter picture, nothing else.
class DQAboutLogoButtonCell : public DQButtonCell
{
    Q_OBJECT

public:
    static constexpr qreal kPressedOpacity = 0.8;

    explicit DQAboutLogoButtonCell(QAbstractButton *controlView);

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;
};
