#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QPainter;

// The painting half of a control: a cell is attached to a widget (its control view) and draws
// that widget in place of the widget's own painting, reading the widget's state (enabled, down,
// text, font) as it draws. The widget keeps its behaviour (clicks, focus, signals). The cell is
// a child of the widget and goes with it.
class DQCell : public QObject
{
    Q_OBJECT

public:
    explicit DQCell(QWidget *controlView);

    QWidget *controlView() const { return m_controlView; }

    // The interface's tag: several cells choose a variant of their look by it.
    int tag() const { return m_tag; }
    void setTag(int tag);

    // Draws the whole control into `frame` (the control view's rectangle when it paints itself).
    virtual void drawWithFrame(QPainter *painter, const QRectF &frame) = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_controlView;
    int m_tag = 0;
};
