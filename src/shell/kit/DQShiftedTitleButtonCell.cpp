/*
 * Draws a push button through the widget's style in separate steps (bevel, label, focus frame), so
 * that the label alone can be moved. Both drawing methods start from styleOption(), which reads
 * the button afresh on every call, so no drawing state is kept between them.
 */
#include "shell/kit/DQShiftedTitleButtonCell.h"

#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

DQShiftedTitleButtonCell::DQShiftedTitleButtonCell(QAbstractButton *controlView) : DQButtonCell(controlView) {}

QStyleOptionButton DQShiftedTitleButtonCell::styleOption(const QRectF &frame) const
{
    QStyleOptionButton option;
    QAbstractButton *control = button();
    if (!control)
        return option;
    option.initFrom(control);
    option.rect = frame.toRect();
    option.text = control->text();
    option.icon = control->icon();
    option.iconSize = control->iconSize();
    // initFrom() covers only what any widget has, such as enabled, focus and hover; down and
    // checked belong to buttons and are added by hand.
    option.state |= control->isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (control->isCheckable() && control->isChecked())
        option.state |= QStyle::State_On;
    if (const auto *push = qobject_cast<const QPushButton *>(control)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->isDefault() || push->autoDefault())
            option.features |=
                push->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::AutoDefaultButton;
    }
    return option;
}

void DQShiftedTitleButtonCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    QAbstractButton *control = button();
    if (!control)
        return;
    QStyleOptionButton option = styleOption(frame);
    control->style()->drawControl(QStyle::CE_PushButtonBevel, &option, painter, control);
    drawTitle(painter, control->text(), frame);
    if (control->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(control);
        // The option still holds the whole frame here, because drawTitle() shifts an option of its
        // own; the focus frame therefore does not move down with the title.
        focus.rect = control->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, control);
        control->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, control);
    }
}

QRectF DQShiftedTitleButtonCell::drawTitle(QPainter *painter, const QString &title, const QRectF &frame)
{
    QAbstractButton *control = button();
    if (!control)
        return {};
    QStyleOptionButton option = styleOption(frame);
    option.text = title;
    // The style is asked for the contents while option.rect is still the whole frame; only then
    // does the result replace it. Contents starting at y 3 are drawn from y 4.
    option.rect = control->style()->subElementRect(QStyle::SE_PushButtonContents, &option, control).translated(0, 1);
    control->style()->drawControl(QStyle::CE_PushButtonLabel, &option, painter, control);
    return option.rect;
}
