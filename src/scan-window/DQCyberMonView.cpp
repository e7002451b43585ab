#include "scan-window/DQCyberMonView.h"

#include "platform/ui/DQNamedImages.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {
constexpr int kFadeMilliseconds = 200;

// A picture at its own size, with its bottom-left corner `fromBottomLeft` above and right of the
// parent's bottom-left corner (the artwork's measures run from the bottom).
QLabel *pictureLabel(const QString &name, QWidget *parent, const QPoint &fromBottomLeft)
{
    auto *label = new QLabel(parent);
    const QSize size = DQNamedImages::naturalSize(name);
    label->setPixmap(DQNamedImages::pixmap(name, size, parent->devicePixelRatioF()));
    label->setGeometry(fromBottomLeft.x(), parent->height() - fromBottomLeft.y() - size.height(), size.width(),
                       size.height());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

DQCyberMonView::DQCyberMonView(QWidget *parent) : QAbstractButton(parent)
{
    resize(kWidth, kHeight);
    setCursor(m_cursor);
    setAttribute(Qt::WA_Hover);

    m_bgView = new QLabel(this);
    m_bgView->setGeometry(rect());
    m_bgView->setPixmap(DQNamedImages::pixmap(QStringLiteral("CyberBanner"), size(), devicePixelRatioF()));
    m_bgView->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_robotView = new QWidget(this);
    m_robotView->setGeometry(19, kHeight - 2 - 57, 70, 57);
    m_robotView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_robotBottom = pictureLabel(QStringLiteral("RobotBottom"), m_robotView, {2, 10});
    m_robotTop = pictureLabel(QStringLiteral("RobotTop"), m_robotView, {6, 23});

    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);

    // The bottom half sinks and the top half rises, then both come back, endlessly; the top half
    // a little out of step.
    makeFly(m_robotBottom, kFlyDistance)->start();
    auto *topStart = new QSequentialAnimationGroup(this);
    topStart->addPause(kTopHalfDelayMilliseconds);
    QSequentialAnimationGroup *topFly = makeFly(m_robotTop, -kFlyDistance);
    topFly->setParent(nullptr);
    topStart->addAnimation(topFly);
    topStart->start();

    // Connected before anyone else can be: the speed-up ends before the click is acted on.
    connect(this, &QAbstractButton::clicked, this, [this] { setRobotSpeed(1.0); });
}

QSequentialAnimationGroup *DQCyberMonView::makeFly(QLabel *layer, int distance)
{
    auto *fly = new QSequentialAnimationGroup(this);
    const QPoint rest = layer->pos();
    const QPoint away = rest + QPoint(0, distance);
    for (const auto &[from, to] : {std::pair{rest, away}, std::pair{away, rest}}) {
        auto *move = new QPropertyAnimation(layer, "pos", fly);
        move->setStartValue(from);
        move->setEndValue(to);
        move->setDuration(kFlyMilliseconds);
        move->setEasingCurve(QEasingCurve::InOutSine);
        fly->addAnimation(move);
        m_flyMoves.append(move);
    }
    fly->setLoopCount(-1);
    return fly;
}

void DQCyberMonView::setRobotSpeed(double speed)
{
    if (qFuzzyCompare(m_robotSpeed, speed))
        return;
    m_robotSpeed = speed;
    for (QPropertyAnimation *move : std::as_const(m_flyMoves)) {
        // Keep the robot where it is in its bob: the same fraction of the new, shorter way.
        const double fraction = move->duration() > 0 ? double(move->currentTime()) / move->duration() : 0.0;
        move->setDuration(int(kFlyMilliseconds / speed));
        if (move->state() == QAbstractAnimation::Running)
            move->setCurrentTime(int(fraction * move->duration()));
    }
}

void DQCyberMonView::setBannerHidden(bool hidden)
{
    m_bannerHidden = hidden;
    if (m_fade)
        m_fade->stop();
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(kFadeMilliseconds);
    m_fade->setEndValue(hidden ? 0.0 : 1.0);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_robotView->setVisible(!hidden);
}

void DQCyberMonView::paintEvent(QPaintEvent *)
{
    // Only the pictures show: no bezel, no title.
}

void DQCyberMonView::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setRobotSpeed(kHoverSpeed);
}

void DQCyberMonView::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setRobotSpeed(1.0);
}
