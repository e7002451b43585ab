/*
 * Cuts the shredder's artwork into vertical slices and lays them out for a given width, fixed
 * edges outside and fills between.
 */
#include "collector/DQShredderView.h"

// The slices lie side by side, each starting where the last one ends: 10 + 51 + 19 + 16 + 19 + 10
// = 125 points.
DQShredderView::DQShredderView(const QRect &frame, QWidget *parent)
    : DQCollectorPieceView(frame, kTopPieceHeight, QStringLiteral("CollectorShredderTop"),
                           QStringLiteral("CollectorShredderBottom"), parent)
    , m_rStripeLeft(0, 0, 10, frame.height())
    , m_rStripeFill(10, 0, 51, frame.height())
    , m_rShredderLeft(61, 0, 19, frame.height())
    , m_rShredderFill(80, 0, 16, frame.height())
    , m_rShredderRight(96, 0, 19, frame.height())
    , m_rStripeRight(115, 0, 10, frame.height())
{}

QList<DQShredderView::Piece> DQShredderView::pieces(qreal width, qreal height) const
{
    const float h = float(height);
    // 170 - 10 - 19 leaves 141, so the left stripe spans 10 to 151; at width 500 the body spans
    // 170 to 330.
    const qreal stripe = 170 - m_rStripeLeft.width() - m_rShredderLeft.width();
    return {
        {QRectF(0, 0, m_rStripeLeft.width(), h), m_rStripeLeft, false},
        {QRectF(10, 0, stripe, h), m_rStripeFill, true},
        {QRectF(151, 0, m_rShredderLeft.width(), h), m_rShredderLeft, false},
        {QRectF(170, 0, width - 340, h), m_rShredderFill, true},
        {QRectF(width - 170, 0, m_rShredderRight.width(), h), m_rShredderRight, false},
        {QRectF(width - 151, 0, stripe, h), m_rStripeFill, true},
        {QRectF(width - 10, 0, m_rStripeRight.width(), h), m_rStripeRight, false},
    };
}
