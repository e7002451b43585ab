#pragma once

#include "shell/kit/DQSmartMovableView.h"

#include <QList>
#include <QRectF>
#include <QString>

// A piece of the printer or the shredder of the collector: one of two images, picked by the
// piece's height at creation, cut into parts that are drawn once or tiled across the width.
class DQCollectorPieceView : public DQSmartMovableView
{
    Q_OBJECT

public:
    struct Piece
    {
        QRectF target;
        QRectF source;
        bool tiled = false;
    };

    QString imageName() const { return m_imageName; }
    // Where each part of the image goes in a piece of that size, left to right.
    virtual QList<Piece> pieces(qreal width, qreal height) const = 0;

protected:
    // The top image when the frame is exactly `topHeight` high, the bottom one otherwise.
    DQCollectorPieceView(const QRect &frame, int topHeight, const QString &topImage, const QString &bottomImage,
                         QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageName;
};
