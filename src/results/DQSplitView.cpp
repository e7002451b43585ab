#include "results/DQSplitView.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "results/DQSplitViewHandle.h"

#include <QPainter>
#include <QtMath>

namespace {

// The grip is drawn this wide whatever the image's own width.
constexpr qreal kGripWidth = 20;
constexpr qreal kShadowOpacity = 0.3;

QRectF whole(const QPixmap &pixmap)
{
    return QRectF(QPointF(0, 0), pixmap.deviceIndependentSize());
}

} // namespace

DQSplitView::DQSplitView(Qt::Orientation orientation, QWidget *parent) : DQSplitter(orientation, parent)
{
    setHandleWidth(dividerThickness());
}

const DQSplitView::Images &DQSplitView::images(qreal devicePixelRatio) const
{
    if (m_images.ratio != devicePixelRatio) {
        m_images.ratio = devicePixelRatio;
        m_images.pattern = QBrush(DQNamedImages::pixmap(QStringLiteral("PreviewNoiseBG"), QSize(), devicePixelRatio));
        m_images.divider = DQNamedImages::pixmap(QStringLiteral("SplitViewDividerImage"), QSize(), devicePixelRatio);
        m_images.leftShadow = DQNamedImages::pixmap(QStringLiteral("NoSelectionLeftShadow"), QSize(), devicePixelRatio);
        m_images.shadow = DQNamedImages::pixmap(QStringLiteral("NoSelectionShadow"), QSize(), devicePixelRatio);
    }
    return m_images;
}

QBrush DQSplitView::patternColor(qreal devicePixelRatio) const
{
    return images(devicePixelRatio).pattern;
}

QPixmap DQSplitView::dividerImage(qreal devicePixelRatio) const
{
    return images(devicePixelRatio).divider;
}

QPixmap DQSplitView::leftShadowImage(qreal devicePixelRatio) const
{
    return images(devicePixelRatio).leftShadow;
}

QPixmap DQSplitView::shadowImage(qreal devicePixelRatio) const
{
    return images(devicePixelRatio).shadow;
}

int DQSplitView::dividerThickness() const
{
    // Asked for the ratio already loaded, so laying out does not swap the kept images back and forth.
    return qCeil(dividerImage(m_images.ratio > 0 ? m_images.ratio : 1).deviceIndependentSize().height()) + 4;
}

QSplitterHandle *DQSplitView::createHandle()
{
    return new DQSplitViewHandle(orientation(), this);
}

void DQSplitView::drawDivider(QPainter *painter, const QRect &rect)
{
    painter->save();
    const qreal opacity = painter->opacity();
    const Images &drawn = images(DQDrawing::devicePixelRatio(painter));

    // The pattern is laid from the split view's origin, as the preview pane lays its own, so the
    // noise runs on across the divider instead of starting afresh at its edge.
    painter->setBrushOrigin(0, 0);
    painter->fillRect(rect, drawn.pattern);

    const QRectF grip(rect.x() + qCeil((rect.width() - kGripWidth) / 2), rect.y(), kGripWidth,
                      drawn.divider.deviceIndependentSize().height());
    DQDrawing::drawPixmapPart(painter, grip, drawn.divider, whole(drawn.divider));

    painter->setOpacity(opacity * kShadowOpacity);
    DQDrawing::drawPixmapPart(painter, QRectF(1, rect.y(), 4, rect.height()), drawn.leftShadow,
                              whole(drawn.leftShadow));
    DQDrawing::drawPixmapPart(painter, QRectF(rect.x(), rect.y() + 7, rect.width(), 4), drawn.shadow,
                              whole(drawn.shadow));
    painter->restore();
}
