#pragma once

#include <QRect>
#include <QWidget>

// The tutorial's window: borderless and see-through outside its rounded background, of a fixed
// size. It is dragged by its background (a movable view its controller lays over the page's top
// band) and can become the active window like any other.
class DQTutorialWindow : public QWidget
{
    Q_OBJECT

public:
    // Only the rectangle matters: the window always has the same look.
    explicit DQTutorialWindow(const QRect &contentRect);
    ~DQTutorialWindow() override;

    bool canBecomeKeyWindow() const { return true; }

Q_SIGNALS:
    // The window became the active one.
    void didBecomeKey();
    // The desktop asked to close the window (its close shortcut, the task bar): the window stays
    // until its controller decides, as for its own close button.
    void closeRequested();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
