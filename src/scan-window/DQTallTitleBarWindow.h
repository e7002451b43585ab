#pragma once

#include "scan-window/DQMainWindow.h"

#include <QPointer>

// The older main-window layout (framework version 1265 or below, reachable here only through the
// environment override): the content starts below a 22-point strip, the standard title-bar height,
// and the 55-point title bar lies on top of the content's first 33 points. Sheets open 33 points
// lower than they would below the strip, that is just below the title bar.
class DQTallTitleBarWindow : public DQMainWindow
{
    Q_OBJECT

public:
    // The height of the title bar a desktop frame would give the window.
    static constexpr int kStandardTitleBarHeight = 22;
    static constexpr int kSheetOffset = 33;

    explicit DQTallTitleBarWindow(const QSize &size, QWidget *parent = nullptr);

    QWidget *frameView() override { return this; }
    QWidget *contentView() const override { return m_contentView; }
    QWidget *setContentView(QWidget *view) override;
    QRect contentRectForFrameRect(const QRect &frame) const override;
    QRect windowWillPositionSheet(QWidget *sheet, const QRect &rect) const override;

    void windowWillEnterFullScreen() override;
    void windowDidEnterFullScreen() override;
    void windowDidExitFullScreen() override;

protected:
    void insertTitleBarView(TLTitlebarView *view) override;
    bool &seasonalSetupDone() override;
    void layoutTrafficLightsAndContent() override;
    double minimumTitlebarHeight() const override;
    void windowDidResize() override;
    void windowDidMoveExtra() override;
    void windowDidChangeActivation() override;

private:
    void doInitialWindowSetup();

    QPointer<QWidget> m_contentView;
};
