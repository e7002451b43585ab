#pragma once

#include "shell/kit/DQButtonCell.h"

// A button that shows only its icon until the pointer is over it (in the active window); then
// the three-slice sprite appears behind the icon. No title.
class DQHoverButtonCell : public DQButtonCell
{
    Q_OBJECT

public:
    explicit DQHoverButtonCell(QAbstractButton *controlView);

    bool isHovered() const { return m_isHovered; }
    void mouseEntered();
    void mouseExited();

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;

    // The icon's top-left corner in the button: centred (rounded up), one pixel to the left,
    // and one pixel lower when the tag is 1.
    QPointF iconOrigin(const QSizeF &frameSize) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_isHovered = false;
};
