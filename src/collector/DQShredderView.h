#pragma once

#include "collector/DQCollectorPieceView.h"

// One piece of the shredder at the foot of the collector: the top piece (27 points high, with the
// slot) or the bottom piece. Edges and stripes reach 170 points in from either side, where the
// machine's sides stand; its body is tiled between them.
class DQShredderView : public DQCollectorPieceView
{
    Q_OBJECT

public:
    static constexpr int kTopPieceHeight = 27;

    explicit DQShredderView(const QRect &frame, QWidget *parent = nullptr);

    QList<Piece> pieces(qreal width, qreal height) const override;

private:
    QRectF m_rStripeLeft;
    QRectF m_rStripeFill;
    QRectF m_rShredderLeft;
    QRectF m_rShredderFill;
    QRectF m_rShredderRight;
    QRectF m_rStripeRight;
};
