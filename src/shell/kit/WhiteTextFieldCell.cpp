/*
 * Paints a label's text with a shadow chosen by the cell's tag. Text, font, alignment and colour
 * are read from the label at each draw, so a change to the label shows at the next paint without
 * any syncing here.
 */
#include "shell/kit/WhiteTextFieldCell.h"

#include <QPainter>

WhiteTextFieldCell::WhiteTextFieldCell(QLabel *controlView) : DQCell(controlView) {}

DQDrawing::Shadow WhiteTextFieldCell::shadowForTag(int tag)
{
    // Offsets are y-down: (0, 1) is one pixel below the text.
    const QColor light = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.7f);
    const QColor dark = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.85f);
    switch (tag) {
    case 0:
        return {QPointF(0, 0), 1, light};
    case 111:
        return {QPointF(0, 1), 1, light};
    case 2:
        return {QPointF(0, 1), 2, dark};
    default:
        return {QPointF(0, 0), 1, dark};
    }
}

void WhiteTextFieldCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    drawInteriorWithFrame(painter, frame);
}

void WhiteTextFieldCell::drawInteriorWithFrame(QPainter *painter, const QRectF &frame)
{
    const auto *label = qobject_cast<const QLabel *>(controlView());
    if (!label)
        return;
    // QLabel keeps word wrap apart from its alignment, so the flag is added by hand; the alignment
    // alone would not make long text wrap.
    int flags = int(label->alignment());
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    painter->save();
    painter->setFont(label->font());
    DQDrawing::drawTextWithShadow(painter, frame, flags, label->text(), label->palette().color(label->foregroundRole()),
                                  shadowForTag(tag()));
    painter->restore();
}
