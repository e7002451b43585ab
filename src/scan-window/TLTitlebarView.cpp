#include "scan-window/TLTitlebarView.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQViewSlide.h"

#include <QPaintEvent>
#include <QPainter>

TLTitlebarView::TLTitlebarView(QWidget *parent) : QWidget(parent)
{
    auto *lights = new BRTrafficLightsView(this);
    setTrafficLightsView(lights);
    lights->move(trafficLightsFrame(false).topLeft());
}

QPainterPath TLTitlebarView::clippingPathWithRect(const QRectF &rect, qreal cornerRadius)
{
    const QRectF inset = rect.adjusted(cornerRadius, cornerRadius, -cornerRadius, -cornerRadius);
    const qreal diameter = 2 * cornerRadius;
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.right(), rect.bottom());
    // Top right, then top left: quarter circles about the inset rectangle's top corners.
    path.arcTo(QRectF(inset.right() - cornerRadius, inset.top() - cornerRadius, diameter, diameter), 0, 90);
    path.arcTo(QRectF(inset.left() - cornerRadius, inset.top() - cornerRadius, diameter, diameter), 90, 90);
    path.closeSubpath();
    return path;
}

QRect TLTitlebarView::trafficLightsFrame(bool visible) const
{
    const int x = visible ? kTrafficLightsShownX : kTrafficLightsHiddenX;
    const QRect upward(x, kTrafficLightsBottomInset, BRTrafficLightsView::kWidth, BRTrafficLightsView::kHeight);
    return DQDrawing::flippedRect(upward, height());
}

void TLTitlebarView::setTrafficLightsVisible(bool visible, bool animated)
{
    if (!m_trafficLightsView)
        return;
    DQViewSlide::moveTo(m_trafficLightsView, trafficLightsFrame(visible).topLeft(), animated, m_lightsAnimation);
    m_trafficLightsView->mouseExited();
}

void TLTitlebarView::updateGraphics()
{
    update();
    if (parentWidget())
        parentWidget()->update();
    if (m_trafficLightsView)
        m_trafficLightsView->setNeedsDisplay();
}

void TLTitlebarView::setResultsActive(bool resultsActive)
{
    if (m_resultsActive == resultsActive)
        return;
    m_resultsActive = resultsActive;
    update();
}

void TLTitlebarView::setRoundedCorners(bool rounded)
{
    if (m_roundedCorners == rounded)
        return;
    m_roundedCorners = rounded;
    update();
}

QString TLTitlebarView::backgroundImageName() const
{
    return m_resultsActive ? QStringLiteral("ResultsWindowBGTop") : QStringLiteral("WelcomeWindowBGTop");
}

void TLTitlebarView::setTrafficLightsView(BRTrafficLightsView *view)
{
    if (view == m_trafficLightsView)
        return;
    delete m_trafficLightsView;
    m_trafficLightsView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
}

void TLTitlebarView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The artwork is rendered for what we paint on, so a 2x grab or screen gets 2x pixels.
    const qreal ratio = DQDrawing::devicePixelRatio(&painter);
    const QPixmap image = DQNamedImages::pixmap(backgroundImageName(), QSize(), ratio);
    if (image.isNull())
        return; // a missing image leaves the bar blank
    // The rounded corners are kept for partial redraws too, so a control fading in a corner never
    // leaves a square corner behind until the next full redraw.
    if (m_roundedCorners) {
        painter.setClipPath(clippingPathWithRect(rect(), kCornerRadius));
        painter.setClipRect(event->rect(), Qt::IntersectClip);
    } else {
        painter.setClipRect(event->rect());
    }
    // The tile's bottom row meets the bar's bottom edge, as when tiles are laid from the bottom.
    const qreal imageHeight = image.height() / image.devicePixelRatio();
    const QRectF band(0, height() - imageHeight, width(), imageHeight);
    DQDrawing::tilePixmap(&painter, band, image);
}
