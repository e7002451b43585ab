/*
 * Paints a button in two steps: a rounded plate with a vertical gradient and a thin light outline,
 * then the title twice, as shadow and as text. The highlighted state changes only the gradient's
 * greys; outline and title stay the same.
 */
#include "shell/DQAboutPanelButtonCell.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kCornerRadius = 5;
constexpr int kTitleFontSize = 13;

QColor grey(float level, float alpha)
{
    return QColor::fromRgbF(level, level, level, alpha);
}
} // namespace

DQAboutPanelButtonCell::DQAboutPanelButtonCell(QAbstractButton *controlView) : DQButtonCell(controlView) {}

QColor DQAboutPanelButtonCell::gradientStart(bool highlighted)
{
    // The level is a share of 255: 228 gives about 0.89, and 150 about 0.59 while pressed.
    return grey((highlighted ? 150.0f : 228.0f) / 255.0f, 0.45f);
}

QColor DQAboutPanelButtonCell::gradientEnd(bool highlighted)
{
    return grey((highlighted ? 50.0f : 128.0f) / 255.0f, 0.40f);
}

void DQAboutPanelButtonCell::drawWithFrame(QPainter *painter, const QRectF &frame)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The outline is 1 wide and centred on the path, so half of it falls outside. With this inset
    // a 100 wide frame gets a plate from 0.5 to 99.5, and the stroke ends exactly at 0 and 100.
    const QRectF plate = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, kCornerRadius, kCornerRadius);
    QLinearGradient gradient(plate.bottomLeft(), plate.topLeft());
    gradient.setColorAt(0, gradientStart(isHighlighted()));
    gradient.setColorAt(1, gradientEnd(isHighlighted()));
    painter->fillPath(path, gradient);
    painter->setPen(QPen(grey(1.0f, 0.5f), 1));
    painter->drawPath(path);
    painter->restore();
    drawTitleWithFrame(painter, frame);
}

void DQAboutPanelButtonCell::drawTitleWithFrame(QPainter *painter, const QRectF &frame)
{
    painter->save();
    QFont font = painter->font();
    font.setPointSize(kTitleFontSize);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    painter->setFont(font);
    // White on the grey plate, lifted by a half-black shadow one point below.
    painter->setPen(grey(0.0f, 0.5f));
    // The shadow goes first so that the white title covers it.
    painter->drawText(frame.translated(0, 1), Qt::AlignCenter, title());
    painter->setPen(Qt::white);
    painter->drawText(frame, Qt::AlignCenter, title());
    painter->restore();
}
