/*
 * Works out where the bar above a window is and hands that frame to the controller's delegate. An
 * event filter on the enclosing window turns its moves and resizes into reports, and a change of
 * window state starts or stops a timer that polls the pointer in full screen. The poll chooses
 * between sliding down and up; both share one animation, and each of its steps that changes the
 * offset sends a new report. The filter has to move along when the view gets another parent, or it
 * would go on watching the old window.
 */
#include "scan-window/DQTitleBarTrackingView.h"

#include "platform/ui/DQDrawing.h"
#include "scan-window/DQTitleBarTrackingDelegate.h"
#include "scan-window/DQTitleBarTrackingViewController.h"

#include <QCursor>
#include <QEvent>
#include <QVariantAnimation>

namespace {

// The pointer is looked at this often in full screen; a slide needs no finer timing.
constexpr int kPointerPollMs = 100;
// The bar slides back up once the pointer is further down than the bar and a 55-point title bar.
constexpr int kConcealDistance = DQTitleBarTrackingView::kRevealedOffset + 55;
constexpr int kSlideMs = 250;

} // namespace

DQTitleBarTrackingView::DQTitleBarTrackingView(DQTitleBarTrackingViewController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    // Mouse events pass through to whatever lies beneath, so the view does not block the bar it
    // sits in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, kNaturalHeight);
    m_pointerTimer.setInterval(kPointerPollMs);
    connect(&m_pointerTimer, &QTimer::timeout, this, [this] { pollPointer(); });
    observeWindow();
}

QRect DQTitleBarTrackingView::trackedFrame() const
{
    const QWidget *top = window();
    if (!top || top == this)
        return geometry();
    if (!top->isFullScreen())
        return top->frameGeometry();
    const QRect frame = top->frameGeometry();
    // Only the top edge moves with the offset; the height stays 22. For a screen at 0,0 that is
    // 1920 wide, an offset of 11 gives the frame 0,11 1920x22.
    return QRect(frame.left(), frame.top() + qRound(m_revealOffset), frame.width(), kRevealedOffset);
}

void DQTitleBarTrackingView::setRevealOffset(qreal offset)
{
    // qFuzzyCompare() is relative and useless against 0, the resting offset, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(offset + 1, m_revealOffset + 1))
        return;
    m_revealOffset = offset;
    windowFrameChanged();
}

void DQTitleBarTrackingView::reveal()
{
    slideTo(kRevealedOffset);
}

void DQTitleBarTrackingView::conceal()
{
    slideTo(0);
}

void DQTitleBarTrackingView::slideTo(qreal offset)
{
    // The poll repeats its request every 100 ms while a slide takes 250 ms. Without this return
    // each poll would restart the easing from the current place.
    if (m_slide && qFuzzyCompare(m_slideTarget + 1, offset + 1))
        return;
    if (m_slide)
        m_slide->stop();
    m_slideTarget = offset;
    if (qFuzzyCompare(m_revealOffset + 1, offset + 1))
        return;
    auto *slide = new QVariantAnimation(this);
    slide->setStartValue(m_revealOffset);
    slide->setEndValue(offset);
    slide->setDuration(kSlideMs);
    slide->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
    connect(slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setRevealOffset(value.toDouble()); });
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool DQTitleBarTrackingView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_observedWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            windowFrameChanged();
            break;
        case QEvent::WindowStateChange:
            windowStateChanged();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DQTitleBarTrackingView::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        observeWindow();
    return QWidget::event(event);
}

void DQTitleBarTrackingView::observeWindow()
{
    QWidget *top = window();
    if (top == this)
        top = nullptr;
    if (top == m_observedWindow)
        return;
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = top;
    if (top)
        top->installEventFilter(this);
    // The new window may already be in full screen, in which case no state event would come to
    // start the timer.
    windowStateChanged();
}

void DQTitleBarTrackingView::windowFrameChanged()
{
    if (!m_controller)
        return;
    if (DQTitleBarTrackingDelegate *delegate = m_controller->delegate())
        delegate->titleBarTrackingViewController(m_controller, trackedFrame());
}

void DQTitleBarTrackingView::windowStateChanged()
{
    const bool fullScreen = m_observedWindow && m_observedWindow->isFullScreen();
    if (fullScreen) {
        if (!m_pointerTimer.isActive())
            m_pointerTimer.start();
        return;
    }
    // The offset is reset directly rather than through setRevealOffset(), so no report goes out
    // from here.
    m_pointerTimer.stop();
    if (m_slide)
        m_slide->stop();
    m_revealOffset = 0;
    m_slideTarget = 0;
}

void DQTitleBarTrackingView::pollPointer()
{
    if (!m_observedWindow || !m_observedWindow->isFullScreen())
        return;
    const QRect frame = m_observedWindow->frameGeometry();
    const QPoint pointer = QCursor::pos();
    // With the frame's top at 0, a pointer at y 0 or 1 reveals the bar, y 2 to 77 changes nothing,
    // and y 78 conceals it. The wide gap keeps the bar from flickering. The test below uses the
    // slide's target, not the current offset, so a slide still on its way down can be turned back.
    const bool overWindow = pointer.x() >= frame.left() && pointer.x() <= frame.right();
    if (overWindow && pointer.y() <= frame.top() + 1)
        reveal();
    else if (m_slideTarget > 0 && (!overWindow || pointer.y() > frame.top() + kConcealDistance))
        conceal();
}
