#include "shell/kit/DQCentredView.h"

#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "shell/kit/DQSuperviewTracker.h"

#include <QVariantAnimation>

#include <cmath>

DQCentredView::DQCentredView(QWidget *parent) : QWidget(parent)
{
    // The parent's resize re-centres the bar, as an autoresized frame would.
    new DQSuperviewTracker(this, [this] { setFrame(geometry()); });
    awakeFromNib();
}

void DQCentredView::awakeFromNib()
{
    m_controlsAreExpanded = false;
    setFrame(QRect(pos(), QSize(kNarrowWidth, kHeight)));
}

int DQCentredView::centredX(int width) const
{
    const double parentWidth = parentWidget() ? parentWidget()->width() : 0;
    // Rounded up in single precision, as the layout has always done: 164.5 becomes 165.
    return int(std::ceil(float(parentWidth * 0.5 - width * 0.5)));
}

void DQCentredView::setFrame(const QRect &frame)
{
    setGeometry(QRect(QPoint(centredX(frame.width()), frame.y()), frame.size()));
}

QVariantAnimation *DQCentredView::runningAnimation() const
{
    return m_animation;
}

void DQCentredView::toggleAdvancedControls()
{
    const int targetWidth = m_controlsAreExpanded ? kNarrowWidth : kWideWidth;
    const QRect target(centredX(targetWidth), y(), targetWidth, kHeight);
    if (m_animation) {
        // A toggle during a toggle starts from wherever the bar is now.
        m_animation->stop();
        m_animation->deleteLater();
    }
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setDuration(kToggleDurationMs);
    animation->setEasingCurve(DQDrawing::timingCurve(0.61, 0, 0.61, 1));
    animation->setStartValue(geometry());
    animation->setEndValue(target);
    // Every step goes through setFrame, so the bar stays centred while it grows.
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFrame(value.toRect()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        animation->deleteLater();
        if (m_expandButton)
            m_expandButton->setIcon(DQNamedImages::icon(m_controlsAreExpanded ? QStringLiteral("LeftFacingTriangle")
                                                                              : QStringLiteral("RightFacingTriangle")));
        Q_EMIT toggleFinished();
    });
    animation->start();
    m_controlsAreExpanded = !m_controlsAreExpanded;
}
