#pragma once

#include "shell/kit/DQCell.h"

#include <QColor>
#include <QRectF>

class QCheckBox;

// A check box whose title is drawn in a colour of its own (white on the offer's picture).
class BRCheckBoxCell : public DQCell
{
    Q_OBJECT

public:
    explicit BRCheckBoxCell(QCheckBox *controlView);

    // Without a title colour the title takes the palette's text colour.
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);

    void drawWithFrame(QPainter *painter, const QRectF &frame) override;
    // Draws the title into `frame` in the title colour and answers the rectangle it took.
    QRectF drawTitle(QPainter *painter, const QString &title, const QRectF &frame);

    // The box without its title; answers where the title goes.
    static QRectF drawCheckMark(QPainter *painter, QCheckBox *box);

private:
    QColor m_titleColor;
};
