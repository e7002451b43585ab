#pragma once

#include <QLabel>

// An image in the title bar that does not stop the user from dragging the window: a press on it
// goes on to the window, which moves. Used for the seasonal pumpkins.
class DQDragWindowView : public QLabel
{
    Q_OBJECT

public:
    explicit DQDragWindowView(QWidget *parent = nullptr);

    bool mouseDownCanMoveWindow() const { return true; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
