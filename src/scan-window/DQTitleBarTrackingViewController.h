#pragma once

#include <QObject>
#include <QPointer>

class DQTitleBarTrackingDelegate;
class DQTitleBarTrackingView;
class QWidget;

// The title-bar accessory of the full-size main window: owns the tracking view that reports where
// the full-screen title bar is, and passes the reports to its delegate (the window, not owned).
class DQTitleBarTrackingViewController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFullScreenMinHeight = 18;

    explicit DQTitleBarTrackingViewController(DQTitleBarTrackingDelegate *delegate, QObject *parent = nullptr);
    ~DQTitleBarTrackingViewController() override;

    DQTitleBarTrackingDelegate *delegate() const { return m_delegate; }
    void setDelegate(DQTitleBarTrackingDelegate *delegate) { m_delegate = delegate; }

    int fullScreenMinHeight() const { return kFullScreenMinHeight; }

    // The tracking view, made on first request (loadView), without a parent until
    // attachToWindow() gives it one.
    DQTitleBarTrackingView *view();
    // Puts the tracking view into `window`, which from then on is the window it watches.
    void attachToWindow(QWidget *window);

private:
    DQTitleBarTrackingDelegate *m_delegate = nullptr;
    QPointer<DQTitleBarTrackingView> m_view;
};
