#pragma once

#include <QPixmap>
#include <QToolButton>

// The small button that shows or hides the category diagram. It draws only its picture, a 14 x 13
// point tile of a two-tile strip: the upper tile while the button is on (the diagram hidden), the
// lower one while it is off; at 0.8 opacity, full while pressed. It stands in front of the views
// beside it, so the sliding diagram never covers it.
class DQPieChartButtonCell : public QToolButton
{
    Q_OBJECT

public:
    static constexpr QSize kTileSize{14, 13};

    explicit DQPieChartButtonCell(QWidget *parent = nullptr);

    // The strip of two tiles, drawn here: the bundle has no picture for it.
    static QPixmap tileStrip(qreal devicePixelRatio = 1);
    // Where the tile for the state lies in the strip.
    static QRect tileRect(bool on);
    qreal drawnOpacity() const;

    QSize sizeHint() const override { return kTileSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
