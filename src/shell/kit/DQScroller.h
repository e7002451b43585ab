#pragma once

#include <QScrollBar>

// A scroll bar that draws only its knob: the track behind it stays transparent, so the view
// beneath shows through.
class DQScroller : public QScrollBar
{
    Q_OBJECT

public:
    explicit DQScroller(QWidget *parent = nullptr);
    explicit DQScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Draws nothing: there is no track.
    void drawKnobSlotInRect(QPainter *painter, const QRectF &rect, bool highlight);

protected:
    void paintEvent(QPaintEvent *event) override;
};
