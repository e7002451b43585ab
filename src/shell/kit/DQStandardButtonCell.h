#pragma once

#include "shell/kit/DQButtonCell.h"

#include <QColor>
#include <QFont>

// The standard button look: a three-slice sprite with a row per state, an optional icon on the
// left (tag 1) and a dark title with a light engraved shadow.
class DQStandardButtonCell : public DQButtonCell
{
    Q_OBJECT

public:
    explicit DQStandardButtonCell(QAbstractButton *controlView);

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;
    void drawTitleWithFrame(QPainter *painter, const QRectF &frame);

    // Where the icon of a tag-1 button goes: (7, 4) of the button, its own width, 17 tall.
    QRectF iconRect() const;
    // The rectangle the title is laid out in: the frame moved 4 down and, by tag, 4 (tag 2),
    // 10 (other positive tags) or 0 to the right.
    QRectF titleRect(const QRectF &frame) const;
    QColor titleColor() const;
    static QFont titleFont();
};
