#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class DQShredderAnimationView;

// The transparent window over the whole screen in which the shreds fall while a removal runs. It
// floats above the main window, lets every click through and never takes the focus; a portion of
// shreds starts every 0.2 s until it is closed.
class DQJunkWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPortionMs = 200;

    // `mainWindowFrame` answers the main window's frame in global coordinates.
    DQJunkWindow(const QRect &screenFrame, std::function<QRect()> mainWindowFrame, bool dropCandies);
    ~DQJunkWindow() override;

    DQShredderAnimationView *animationView() const { return m_view; }
    QTimer *junkDropDownTimer() { return &m_timer; }
    void closeAndStop();

private:
    DQShredderAnimationView *m_view;
    QTimer m_timer;
};
