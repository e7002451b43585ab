/*
 * Paints a check box in two passes so that its title can have its own colour. The widget's style
 * first draws the control with the text removed and tells where the contents belong, then the
 * title is painted into that rectangle. The widget is the source of state, text and font; the cell
 * keeps just the colour.
 */
#include "major-upgrade/BRCheckBoxCell.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QStyleOptionButton optionFor(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    // initFrom copies only what every widget has, such as rectangle, palette and enabled state, so
    // the button's own state is added by hand.
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (box->isDown())
        option.state |= QStyle::State_Sunken;
    option.text = box->text();
    option.icon = box->icon();
    option.iconSize = box->iconSize();
    return option;
}

} // namespace

BRCheckBoxCell::BRCheckBoxCell(QCheckBox *controlView) : DQCell(controlView) {}

void BRCheckBoxCell::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    if (controlView())
        controlView()->update();
}

QRectF BRCheckBoxCell::drawCheckMark(QPainter *painter, QCheckBox *box)
{
    QStyleOptionButton option = optionFor(box);
    QStyle *style = box->style();
    // Asked for while the option still holds the text, so a style that measures the title can take
    // it into account.
    const QRect textRect = style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    option.text.clear();
    style->drawControl(QStyle::CE_CheckBox, &option, painter, box);
    return textRect;
}

void BRCheckBoxCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    Q_UNUSED(frame)
    auto *box = qobject_cast<QCheckBox *>(controlView());
    if (!box)
        return;
    const QRectF textRect = drawCheckMark(painter, box);
    // Set here because drawTitle uses whatever font the painter already has.
    painter->setFont(box->font());
    drawTitle(painter, box->text(), textRect);
}

QRectF BRCheckBoxCell::drawTitle(QPainter *painter, const QString &title, const QRectF &frame)
{
    painter->save();
    auto *box = qobject_cast<QCheckBox *>(controlView());
    // An invalid colour, the initial state, means the palette decides; black is left for when
    // there is no check box to ask.
    painter->setPen(m_titleColor.isValid() ? m_titleColor
                                           : (box ? box->palette().color(QPalette::WindowText) : QColor(Qt::black)));
    QRectF drawn;
    // An ampersand marks the shortcut letter, so "&Later" appears as "Later" with the L
    // underlined.
    painter->drawText(frame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, title, &drawn);
    painter->restore();
    return drawn;
}
