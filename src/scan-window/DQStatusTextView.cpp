/*
 * Shows two lines of text through two text layers that it lays out and paints itself. The setters
 * drop unchanged values and hand the rest to the layers, which run the fades and report changes;
 * each report repaints just that layer's dirty rectangle. Frames are worked out from the view's
 * current size on construction, on resize and before each paint.
 */
#include "scan-window/DQStatusTextView.h"

#include "platform/ui/DQDrawing.h"
#include "scan-window/DQTextLayer.h"

#include <QApplication>
#include <QPainter>

namespace {

// Heights of the two lines, measured up from the bottom of the view.
constexpr qreal kSubStatusHeight = 17;
constexpr qreal kStatusHeight = 25;
constexpr int kStatusPixelSize = 17;
constexpr int kSubStatusPixelSize = 13;

QColor textGrey()
{
    return QColor::fromRgbF(0.26f, 0.26f, 0.26f, 1.0f);
}

} // namespace

DQStatusTextView::DQStatusTextView(QWidget *parent) : QWidget(parent)
{
    initLayers();
}

void DQStatusTextView::initLayers()
{
    m_textLayer = new DQTextLayer(QStringLiteral("status"), this);
    QFont statusFont = QApplication::font();
    // The line heights are fixed in pixels, so the fonts are too; a point size would vary with the
    // screen's DPI.
    statusFont.setPixelSize(kStatusPixelSize);
    statusFont.setBold(true);
    m_textLayer->setFont(statusFont);
    m_textLayer->setForegroundColor(textGrey());
    // An engraved look: a faint white line one pixel under the text.
    m_textLayer->setShadow(DQDrawing::Shadow{QPointF(0, 1), 0, QColor::fromRgbF(1, 1, 1, 0.55f)});

    m_subTextLayer = new DQTextLayer(QStringLiteral("subStatus"), this);
    QFont subStatusFont = QApplication::font();
    subStatusFont.setPixelSize(kSubStatusPixelSize);
    m_subTextLayer->setFont(subStatusFont);
    m_subTextLayer->setForegroundColor(textGrey());

    for (DQTextLayer *layer : {m_textLayer, m_subTextLayer}) {
        layer->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        layer->setTruncationMode(Qt::ElideMiddle);
        // The starting fade of both lines. For the sub-status it holds until setAnimationTime()
        // first changes the time.
        layer->setContentsTransition(0.25, DQDrawing::timingCurve(DQDrawing::Timing::Default));
        // toAlignedRect() rounds outward, so the soft edges of a frame at fractional coordinates
        // are repainted as well.
        connect(layer, &DQLayer::changed, this, [this, layer] { update(layer->dirtyRect().toAlignedRect()); });
    }
    layoutLayers();
}

void DQStatusTextView::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    m_textLayer->setString(status);
}

void DQStatusTextView::setSubStatus(const QString &subStatus)
{
    if (subStatus == m_subStatus)
        return;
    m_subStatus = subStatus;
    m_subTextLayer->setString(subStatus);
}

void DQStatusTextView::setAnimationTime(double seconds)
{
    // The stored time starts at 0, so a first call with 0 returns here and leaves the 0.25 s fade
    // set up in initLayers() in force.
    if (seconds == m_animationTime)
        return;
    m_animationTime = seconds;
    m_subTextLayer->setContentsTransition(seconds, DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
}

QRectF DQStatusTextView::rectForStatus() const
{
    // Flipping turns the distance from the bottom into Qt's distance from the top: in a view 60
    // high the status starts at 60 - 17 - 25 = 18 and the sub-status at 60 - 17 = 43.
    return DQDrawing::flippedRect(QRectF(0, kSubStatusHeight, width(), kStatusHeight), height());
}

QRectF DQStatusTextView::rectForSubStatus() const
{
    return DQDrawing::flippedRect(QRectF(0, 0, width(), kSubStatusHeight), height());
}

QSize DQStatusTextView::sizeHint() const
{
    // The height is 42, just enough for both lines; the minimum size keeps that height and gives
    // up width only.
    return QSize(460, int(kStatusHeight + kSubStatusHeight));
}

QSize DQStatusTextView::minimumSizeHint() const
{
    return QSize(100, int(kStatusHeight + kSubStatusHeight));
}

void DQStatusTextView::layoutLayers()
{
    m_textLayer->setFrame(rectForStatus());
    m_subTextLayer->setFrame(rectForSubStatus());
}

void DQStatusTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void DQStatusTextView::paintEvent(QPaintEvent *)
{
    // A hidden widget is resized without a resize event; make sure the lines fit the size painted.
    layoutLayers();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    m_textLayer->paint(&painter);
    m_subTextLayer->paint(&painter);
}
