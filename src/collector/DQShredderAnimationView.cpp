/*
 * Makes shreds in portions and lets each fall and spin on an animation of its own, whose end
 * removes it. A shred's frame, image, swing and fall are fixed when it is made; painting works out
 * place, angle and opacity from the animation's elapsed time alone. One generator feeds every
 * random choice, so changing the order of the draws changes what a given seed yields.
 */
#include "collector/DQShredderAnimationView.h"

#include "platform/ui/DQNamedImages.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

DQShredderAnimationView::DQShredderAnimationView(const QRect &screenFrame, QWidget *parent) : QWidget(parent)
{
    setGeometry(screenFrame);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DQShredderAnimationView::~DQShredderAnimationView()
{
    // The animations are children of the view and go with it; the shreds belong to the list alone.
    qDeleteAll(m_shreds);
}

void DQShredderAnimationView::setShouldDropCandies(bool candies)
{
    m_shouldDropCandies = candies;
    if (candies)
        m_junkSize = QSizeF(130, 88);
}

void DQShredderAnimationView::generateNewPortionOfJunk()
{
    const int count = kPortionShreds + (m_shouldDropCandies ? 0 : kExtraShredsWithoutCandies);
    for (int i = 0; i < count; ++i)
        generateNewJunk();
}

QRectF DQShredderAnimationView::randomFrameForNewJunk()
{
    m_lastMainWindowFrame = m_mainWindowFrame ? m_mainWindowFrame() : QRect();
    const QRect window = m_lastMainWindowFrame;
    // At least one point of range, so a window narrower than 300 points still drops its shreds.
    const quint32 range = quint32(std::max(1, window.width() - 300));
    // The draw places the shred's centre, hence half its width comes off: a window at x 200 and
    // 1000 wide gives centres from 350 to 1049, and a 25-point shred centred on 350 starts at
    // 337.5.
    const qreal x = qreal(random() % range) + 150 + window.x() - m_junkSize.width() / 2;
    const qreal top = window.y() + window.height() - 20;
    return {QPointF(x, top), m_junkSize};
}

QString DQShredderAnimationView::randomImageForJunk()
{
    const int number = 1 + int(random() % 5);
    return (m_shouldDropCandies ? QStringLiteral("ShredderJunkItemHallo%1") : QStringLiteral("ShredderJunkItem%1"))
        .arg(number);
}

void DQShredderAnimationView::generateNewJunk()
{
    if (m_mainWindowFrame && m_mainWindowFrame().isEmpty())
        return;
    auto *shred = new Shred;
    shred->startFrame = randomFrameForNewJunk();
    shred->imageName = randomImageForJunk();
    shred->image = DQNamedImages::pixmap(shred->imageName, m_junkSize.toSize(), devicePixelRatioF());
    // 500 to 950 ms, in steps of 50.
    shred->rotationMs = int(random() % 10 + 10) * 50;
    // The two signs are drawn separately, so a shred may swing through zero or stay on one side of
    // it.
    const qreal from = (random() % 2) ? 0.1 : -0.1;
    const qreal to = (random() % 2) ? 3 * std::numbers::pi / 4 : -3 * std::numbers::pi / 4;
    shred->rotationFrom = from;
    shred->rotationTo = to;
    // Down to just below the screen's bottom, at 100 points per 0.15 s.
    shred->fallDistance = height() - shred->startFrame.top();
    shred->fallMs = int(std::max<qreal>(shred->fallDistance, 0) / 100 * 150);
    m_shreds.append(shred);
    dropDownJunk(shred);
    update();
}

void DQShredderAnimationView::dropDownJunk(Shred *shred)
{
    // The clock of the fall runs 0.1 s past its end, below the screen, before the shred goes.
    const int lifetime = std::max(shred->fallMs, 0) + 100;
    auto *fall = new QVariantAnimation(this);
    // The value runs evenly up to the same number as the duration, so painting can read it as
    // elapsed milliseconds.
    fall->setStartValue(0);
    fall->setEndValue(lifetime);
    fall->setDuration(lifetime);
    shred->fall = fall;
    connect(fall, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(fall, &QVariantAnimation::finished, this, [this, shred] { removeShred(shred); });
    fall->start(QAbstractAnimation::DeleteWhenStopped);
}

void DQShredderAnimationView::removeShred(Shred *shred)
{
    if (m_shreds.removeOne(shred))
        delete shred;
    update();
}

QPointF DQShredderAnimationView::centreAt(const Shred &shred, int elapsedMs)
{
    const qreal progress = shred.fallMs > 0 ? std::clamp(qreal(elapsedMs) / shred.fallMs, 0.0, 1.0) : 1.0;
    const QPointF start = shred.startFrame.center();
    // The extra half height takes the whole shred out of sight: in a view 900 high, a 124-point
    // shred with its top at 700 has its centre go from 762 to 1024, which leaves its unrotated top
    // edge at 962.
    return {start.x(), start.y() + progress * (shred.fallDistance + shred.startFrame.height() / 2)};
}

qreal DQShredderAnimationView::rotationAt(const Shred &shred, int elapsedMs)
{
    if (shred.rotationMs <= 0)
        return shred.rotationFrom;
    // Swings from the start angle to the end one and back, without end, easing in and out.
    const int swing = elapsedMs / shred.rotationMs;
    // With swings of 500 ms, 875 ms is the second swing at 0.75, turned round to 0.25 and eased to
    // about 0.15 of the way to the end angle.
    qreal t = qreal(elapsedMs % shred.rotationMs) / shred.rotationMs;
    if (swing % 2)
        t = 1 - t;
    const qreal eased = (1 - std::cos(t * std::numbers::pi)) / 2;
    return shred.rotationFrom + (shred.rotationTo - shred.rotationFrom) * eased;
}

void DQShredderAnimationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Shred *shred : std::as_const(m_shreds)) {
        const int elapsed = shred->fall ? shred->fall->currentValue().toInt() : 0;
        const QPointF centre = centreAt(*shred, elapsed);
        painter.save();
        // Fades from 0.7 to full while it falls.
        const qreal progress = shred->fallMs > 0 ? std::clamp(qreal(elapsed) / shred->fallMs, 0.0, 1.0) : 1.0;
        painter.setOpacity(0.7 + 0.3 * progress);
        // Moving the origin to the centre before rotating makes the shred turn about its own
        // middle.
        painter.translate(centre);
        painter.rotate(rotationAt(*shred, elapsed) * 180 / std::numbers::pi);
        const QSizeF size = shred->startFrame.size();
        painter.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), shred->image,
                           QRectF(shred->image.rect()));
        painter.restore();
    }
}
