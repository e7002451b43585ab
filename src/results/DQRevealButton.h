#pragma once

#include "results/DQRevealButtonCell.h"

#include <QAbstractButton>

// A file row's reveal button as a widget: DQRevealButtonCell's drawing, with the mouse's place
// read at each paint. Entering and leaving repaint it; so do a release and a wheel turn, after
// which the row under the mouse may be another one. The wheel goes on to the table.
class DQRevealButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DQRevealButton(QWidget *parent = nullptr);

    DQRevealButtonCell &cell() { return m_cell; }
    // Whether the mouse is over the button now.
    bool mouseOver() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DQRevealButtonCell m_cell;
};
