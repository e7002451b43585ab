#pragma once

#include "shell/kit/DQButtonCell.h"

#include <QColor>

// The About window's buttons: a translucent rounded plate under a white, shadowed title.
class DQAboutPanelButtonCell : public DQButtonCell
{
    Q_OBJECT

public:
    explicit DQAboutPanelButtonCell(QAbstractButton *controlView);

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;
    void drawTitleWithFrame(QPainter *painter, const QRectF &frame);

    // The plate's gradient runs up from the first colour at its bottom edge to the second at its top.
    static QColor gradientStart(bool highlighted);
    static QColor gradientEnd(bool highlighted);
};
