#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Tells a view when its parent's size changes or it gets another parent, so a view that places
// itself relative to its parent (pinned to a corner, centred) stays put as the window resizes.
// A child of the view.
class DQSuperviewTracker : public QObject
{
    Q_OBJECT

public:
    DQSuperviewTracker(QWidget *view, std::function<void()> superviewChanged);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchParent();

    QWidget *m_view;
    QPointer<QWidget> m_parent;
    std::function<void()> m_superviewChanged;
};
