/*
 * Paints a wide picture clipped to a rounded shape and slides it sideways by pages. Two positions
 * are kept: the target, which moveBGWithPagesDelta() changes at once, and the presented one, which
 * the animation brings towards it, repainting at each step. Painting reads only the presented
 * position.
 */
#include "shell/DQCorneredBGView.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "shell/DQInnerShadowView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

const QString backgroundImageName = QStringLiteral("TutorialBGImage");

} // namespace

DQCorneredBGView::DQCorneredBGView(QWidget *parent)
    : QWidget(parent)
    , m_imageOrigin(initialImageFrame().topLeft())
    , m_presentedOrigin(m_imageOrigin)
    , m_animation(new QVariantAnimation(this))
    , m_innerShadowView(new DQInnerShadowView(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_animation->setDuration(MoveDurationMilliseconds);
    m_animation->setEasingCurve(DQDrawing::timingCurve(0.61, 0, 0.61, 1));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presentedOrigin = value.toPointF();
        update();
    });
    m_innerShadowView->setGeometry(rect());
}

DQCorneredBGView::~DQCorneredBGView() = default;

void DQCorneredBGView::moveBGWithPagesDelta(qint64 delta)
{
    // From the initial x of -300, four pages give -740, held at -700. The excess is forgotten:
    // four pages back then lead to -260, not to -300.
    const qreal x = std::clamp(m_imageOrigin.x() + qreal(delta) * PageShift, MinimumImageX, MaximumImageX);
    m_imageOrigin = QPointF(x, initialImageFrame().y());
    m_animation->stop();
    // Starting from where the picture is drawn lets a move interrupt a running one without a jump.
    m_animation->setStartValue(m_presentedOrigin);
    m_animation->setEndValue(m_imageOrigin);
    m_animation->start();
}

bool DQCorneredBGView::isMoving() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QRectF DQCorneredBGView::presentedImageRect() const
{
    // Measured upwards from the bottom edge, the frame spans y -60 to 472, so turning it to y down
    // needs the view's current height.
    QRectF frame = initialImageFrame();
    frame.moveTopLeft(m_presentedOrigin);
    return DQDrawing::flippedRect(frame, height());
}

void DQCorneredBGView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    painter.setClipPath(shape);

    const qreal ratio = DQDrawing::devicePixelRatio(&painter);
    // A picture that could not be loaded stays null, so it is asked for again at each paint and
    // the plain colour below stands in.
    if (m_image.isNull() || !qFuzzyCompare(m_imageRatio, ratio)) {
        // Stretched on both axes to the frame, as the design asks, and made once per screen ratio.
        m_image = DQNamedImages::pixmap(backgroundImageName, initialImageFrame().size().toSize(), ratio);
        m_imageRatio = ratio;
    }
    if (m_image.isNull())
        painter.fillPath(shape, QColor(0x2f, 0x4f, 0x8f));
    else
        painter.drawPixmap(presentedImageRect(), m_image, QRectF(m_image.rect()));
}

void DQCorneredBGView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_innerShadowView->setGeometry(rect());
}
