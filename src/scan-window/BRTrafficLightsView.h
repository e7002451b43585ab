#pragma once

#include <QWidget>

class DQWindowButton;

// The close, minimise and zoom buttons of a window as one 54 x 14 group. The main window's own
// title bar carries one (shown in full screen while its bar is down); the frameless main window
// also uses one in place of the buttons a desktop title bar would give it.
//
// The buttons are 16 points high in the 14-point view, reaching 2 points above it; their dots sit
// inside the view. Close closes the window (its close question included), minimise minimises it,
// and zoom enters or leaves full screen.
class BRTrafficLightsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 54;
    static constexpr int kHeight = 14;

    explicit BRTrafficLightsView(QWidget *parent = nullptr);

    DQWindowButton *closeButton() const { return m_closeButton; }
    DQWindowButton *minimizeButton() const { return m_minimizeButton; }
    DQWindowButton *zoomButton() const { return m_zoomButton; }

    // Brings the hover look in line with where the pointer is now (after the view moved under a
    // resting pointer, say).
    void updateTrackingAreas();
    // Highlights (entered) or unhighlights (exited) every enabled button; disabled ones are left alone.
    void mouseEntered();
    void mouseExited();

    // Repaints and refreshes the enabled states from the window: close while it is closable and has
    // no sheet, minimise while it can be minimised and is not in full screen, zoom while it is resizable.
    void setNeedsDisplay();

    // The green button: full screen in and out rather than zooming.
    void toggleZoom();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void performClose();
    void performMiniaturize();

    DQWindowButton *m_closeButton = nullptr;
    DQWindowButton *m_minimizeButton = nullptr;
    DQWindowButton *m_zoomButton = nullptr;
};
