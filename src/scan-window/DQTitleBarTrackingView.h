#pragma once

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class DQTitleBarTrackingViewController;

// Reports the frame of the bar it lives in whenever that frame changes, to its controller's delegate.
//
// A full-screen window on the Linux desktops has no title bar that slides down from the top edge,
// so this view stands in for one: in full screen it watches the pointer, and when the pointer
// touches the top edge of the screen the bar slides down by 22 points (and back up once the pointer
// has left the bar and the title bar below it). The frame it reports is then that of the sliding
// bar; outside full screen it is the window's frame.
class DQTitleBarTrackingView : public QWidget
{
    Q_OBJECT

public:
    // How far the stand-in bar slides down: the height of the desktop's menu bar it makes room for.
    static constexpr int kRevealedOffset = 22;
    static constexpr int kNaturalHeight = 18;

    explicit DQTitleBarTrackingView(DQTitleBarTrackingViewController *controller, QWidget *parent = nullptr);

    DQTitleBarTrackingViewController *controller() const { return m_controller; }
    void setController(DQTitleBarTrackingViewController *controller) { m_controller = controller; }

    // intrinsicContentSize: no width, 18 points high.
    QSize sizeHint() const override { return QSize(0, kNaturalHeight); }

    // The frame of the bar that holds this view, in global coordinates.
    QRect trackedFrame() const;

    // How far the full-screen bar has slid down (0 hidden, 22 shown); setting it reports the new frame.
    qreal revealOffset() const { return m_revealOffset; }
    void setRevealOffset(qreal offset);
    // Slides the bar down or up.
    void reveal();
    void conceal();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void observeWindow();
    void windowFrameChanged();
    void windowStateChanged();
    void pollPointer();
    void slideTo(qreal offset);

    QPointer<DQTitleBarTrackingViewController> m_controller;
    QPointer<QWidget> m_observedWindow;
    QTimer m_pointerTimer;
    qreal m_revealOffset = 0;
    qreal m_slideTarget = 0;
    QPointer<QVariantAnimation> m_slide;
};
