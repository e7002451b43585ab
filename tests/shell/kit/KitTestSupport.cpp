/*
 * Renders widgets into images for the kit's tests, optionally saving a copy to look at, and
 * compares colours within a tolerance.
 */
#include "KitTestSupport.h"

#include <QPainter>

#include <cstdlib>

namespace kittest {

QImage render(QWidget *widget, qreal ratio)
{
    QImage image = transparentImage(widget->size(), ratio);
    // DrawWindowBackground is left out so that pixels the widget doesn't paint stay transparent;
    // tests that expect alpha 0 depend on it.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage snapshot(QWidget *widget, const QString &name, qreal ratio)
{
    // Only the variable's presence counts, so even an empty value turns saving on.
    if (std::getenv("DUPLIQA_KIT_SNAPSHOTS")) {
        // On the window's own background, as a person sees it.
        QImage seen = transparentImage(widget->size(), ratio);
        widget->render(&seen, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        seen.save(QStringLiteral("/tmp/kit-%1%2.png").arg(name, ratio > 1 ? QStringLiteral("@2x") : QString()));
    }
    return render(widget, ratio);
}

bool nearColour(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace kittest
