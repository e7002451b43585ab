/*
 * Paints a push button from three pieces of a sprite with the title on top. paintEvent() takes the
 * sprite row for the current pressed state from sourceRow() and draws its columns into the left
 * cap, middle and right cap rectangles. These are worked out afresh from the width at each paint,
 * so a resize leaves nothing to update; the setters only store their value and ask for a repaint.
 */
#include "scan-window/DQScanWindowButtonCell.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "scan-window/DQLayer.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTitlePixelSize = 15;
// The title's top sits this far below the button's top, which centres a line of 15-pixel text
// in the 36-pixel sprite.
constexpr qreal kTitleTop = 10;
constexpr qreal kTitleHorizontalPadding = 24;

} // namespace

DQScanWindowButtonCell::DQScanWindowButtonCell(QWidget *parent) : DQScanWindowButtonCell(QString(), parent) {}

DQScanWindowButtonCell::DQScanWindowButtonCell(const QString &title, QWidget *parent)
    : QPushButton(title, parent), m_imageName(QStringLiteral("ScanWindowButton"))
{
    setFont(titleFont());
    setFlat(true);
    // Like the desktop's own big buttons: clicked, not tabbed to (Return reaches them by shortcut).
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

QFont DQScanWindowButtonCell::titleFont() const
{
    QFont font = QApplication::font();
    // A pixel size, unlike a point size, does not grow with the screen's DPI setting, so the text
    // keeps its fit in the fixed 36-pixel row.
    font.setPixelSize(kTitlePixelSize);
    return font;
}

void DQScanWindowButtonCell::setImageName(const QString &imageName)
{
    m_imageName = imageName;
    update();
}

void DQScanWindowButtonCell::setTag(int tag)
{
    m_tag = tag;
    update();
}

QRectF DQScanWindowButtonCell::sourceRow() const
{
    // The sprite is designed with y up: the resting row at y 36, the pressed row at y 0.
    const qreal spriteHeight = 2 * kRowHeight;
    // In the 72-pixel sprite the flip turns y 36 into 72 - 36 - 36 = 0, the upper row, and y 0
    // into 36, the lower row.
    const qreal rowY = isDown() ? 0 : kRowHeight;
    return DQDrawing::flippedRect(QRectF(0, rowY, kRightCapSource + kRightCap, kRowHeight), spriteHeight);
}

QRectF DQScanWindowButtonCell::leftCapRect() const
{
    return QRectF(0, 0, kLeftCap, kRowHeight);
}

QRectF DQScanWindowButtonCell::middleRect() const
{
    // A button 120 wide gets a middle from 20 to 90, 70 wide; at 50 or less the width is 0.
    return QRectF(kLeftCap, 0, std::max<qreal>(0, width() - kLeftCap - kRightCap), kRowHeight);
}

QRectF DQScanWindowButtonCell::rightCapRect() const
{
    return QRectF(width() - kRightCap, 0, kRightCap, kRowHeight);
}

QRectF DQScanWindowButtonCell::titleRect() const
{
    qreal shift = 0;
    if (m_tag == 11)
        shift = -2;
    else if (m_tag == 1)
        shift = 2;
    // The whole rectangle moves and keeps the button's width, so the centred title moves by the
    // same 2 pixels.
    return QRectF(shift, kTitleTop, width(), std::max<qreal>(0, height() - kTitleTop));
}

QSize DQScanWindowButtonCell::sizeHint() const
{
    const qreal titleWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // The caps and 40 pixels of middle make 90 the least width; a title 100 wide asks for 148.
    const qreal width = std::max(kLeftCap + kRightCap + 40, titleWidth + 2 * kTitleHorizontalPadding);
    return QSize(int(std::ceil(width)), int(kRowHeight));
}

QSize DQScanWindowButtonCell::minimumSizeHint() const
{
    return QSize(int(kLeftCap + kRightCap), int(kRowHeight));
}

void DQScanWindowButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const QPixmap sprite = DQNamedImages::pixmap(m_imageName, QSize(), DQLayer::pixelRatio(&painter));
    // Without the sprite the title is still drawn, so the button stays readable.
    if (!sprite.isNull()) {
        const QRectF row = sourceRow();
        DQDrawing::drawPixmapPart(&painter, leftCapRect(), sprite, QRectF(row.x(), row.y(), kLeftCap, kRowHeight));
        DQDrawing::drawPixmapPart(&painter, middleRect(), sprite, QRectF(kMiddleColumn, row.y(), 1, kRowHeight));
        DQDrawing::drawPixmapPart(&painter, rightCapRect(), sprite,
                                  QRectF(kRightCapSource, row.y(), kRightCap, kRowHeight));
    }

    painter.setFont(titleFont());
    painter.setPen(QColor::fromRgbF(0.26f, 0.26f, 0.26f, 1.0f));
    painter.drawText(titleRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}
