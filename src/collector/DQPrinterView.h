#pragma once

#include "collector/DQCollectorPieceView.h"

// One piece of the printer at the top of the collector, out of which the list of marked files
// comes: the top piece (53 points high) or the bottom piece. The printer sits 24 points left of
// centre: 80 points of stripe on its left, 128 on its right.
class DQPrinterView : public DQCollectorPieceView
{
    Q_OBJECT

public:
    static constexpr int kTopPieceHeight = 53;

    explicit DQPrinterView(const QRect &frame, QWidget *parent = nullptr);

    QList<Piece> pieces(qreal width, qreal height) const override;

private:
    QRectF m_rStripeFill;
    QRectF m_rShredderLeft;
    QRectF m_rShredderFill;
    QRectF m_rShredderRight;
};
