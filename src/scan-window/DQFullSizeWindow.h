#pragma once

#include "scan-window/DQMainWindow.h"
#include "scan-window/DQTitleBarTrackingDelegate.h"

#include <QPointer>

class DQTitleBarTrackingViewController;

// The main window used on every system here: the content fills the whole window and the 55-point
// title bar is drawn on top of it (the content's first 55 points lie under the bar). A holder view
// carries both; contentView() is always the content the controller gave, never the holder.
//
// In full screen the title bar follows the bar that slides down from the top edge (reported by
// the title-bar tracking view); while that bar is down the title bar's own traffic lights show and
// the back button moves right to make room for them.
class DQFullSizeWindow : public DQMainWindow, public DQTitleBarTrackingDelegate
{
    Q_OBJECT

public:
    static constexpr double kInitialTitleBarHeight = 22;
    static constexpr double kMinimumTitleBarHeight = 52;

    explicit DQFullSizeWindow(const QSize &size, QWidget *parent = nullptr);

    QWidget *frameView() override { return m_holderView; }
    QWidget *contentView() const override { return m_realContentView; }
    QWidget *setContentView(QWidget *view) override;
    QRect contentRectForFrameRect(const QRect &frame) const override { return frame; }
    void setStyleMask(StyleMask mask) override;
    QRect windowWillPositionSheet(QWidget *sheet, const QRect &rect) const override;

    void windowWillEnterFullScreen() override;
    void windowDidEnterFullScreen() override;
    void windowWillExitFullScreen() override;
    void windowDidExitFullScreen() override;

    void titleBarTrackingViewController(DQTitleBarTrackingViewController *controller,
                                        const QRect &trackedFrame) override;

    bool shouldRespondToMenuBarChanges() const { return m_shouldRespondToMenuBarChanges; }
    // The plain view the window puts its content and title bar in.
    QWidget *holderView() const { return m_holderView; }
    DQTitleBarTrackingViewController *trackingViewController() const { return m_trackingController; }

protected:
    void insertTitleBarView(TLTitlebarView *view) override;
    std::pair<int, int> searchViewPlacement() const override { return {16, 22}; }
    bool &seasonalSetupDone() override;
    void recalculateFrameForTitleBarView() override;
    void layoutTrafficLightsAndContent() override;
    double minimumTitlebarHeight() const override { return kMinimumTitleBarHeight; }
    void windowDidResize() override;
    void windowWillBeginSheet() override;
    void windowDidEndSheet() override;

private:
    void doInitialWindowSetup();

    bool m_shouldRespondToMenuBarChanges = false;
    QWidget *m_holderView = nullptr;
    QPointer<QWidget> m_realContentView;
    DQTitleBarTrackingViewController *m_trackingController = nullptr;
};
