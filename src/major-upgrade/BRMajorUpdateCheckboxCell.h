#pragma once

#include "major-upgrade/BRCheckBoxCell.h"

#include <QColor>
#include <QRectF>

class QCheckBox;

// The offer's "do not show again" box on a faint white rounded plate, so it reads on the picture.
class BRMajorUpdateCheckboxCell : public BRCheckBoxCell
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 3;
    static QColor plateColor() { return QColor::fromRgbF(1, 1, 1, 0.4); }

    explicit BRMajorUpdateCheckboxCell(QCheckBox *controlView);

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;

protected:
    void drawBackgroundWithColor(QPainter *painter, const QColor &color, const QRectF &frame);
};
