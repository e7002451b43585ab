/*
 * Lays out one printer piece as five slices, with a stretching middle between two fixed edges.
 */
#include "collector/DQPrinterView.h"

DQPrinterView::DQPrinterView(const QRect &frame, QWidget *parent)
    : DQCollectorPieceView(frame, kTopPieceHeight, QStringLiteral("CollectorPrinterTop"),
                           QStringLiteral("CollectorPrinterBottom"), parent)
    , m_rStripeFill(0, 0, 49, frame.height())
    , m_rShredderLeft(49, 0, 49, frame.height())
    , m_rShredderFill(98, 0, 70, frame.height())
    , m_rShredderRight(168, 0, 51, frame.height())
{}

QList<DQPrinterView::Piece> DQPrinterView::pieces(qreal width, qreal height) const
{
    const float h = float(height);
    // At width 600 the middle runs from 129 to 421 and the right edge to 472; 308 is 129 + 51 +
    // 128, so the slices meet without gaps.
    return {
        {QRectF(0, 0, 80, h), m_rStripeFill, true},
        {QRectF(80, 0, m_rShredderLeft.width(), h), m_rShredderLeft, false},
        {QRectF(129, 0, width - 308, h), m_rShredderFill, true},
        {QRectF(width - 179, 0, m_rShredderRight.width(), h), m_rShredderRight, false},
        {QRectF(width - 128, 0, 128, h), m_rStripeFill, true},
    };
}
