#pragma once

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QRect>
#include <QSplitter>
#include <QSplitterHandle>
#include <QWidget>

// Splitters in a shown host, where a resize reaches them at once with its old size, and divider
// drags sent as the mouse events a person's drag would make.
namespace splittest {

inline int along(Qt::Orientation orientation, const QRect &frame)
{
    return orientation == Qt::Horizontal ? frame.width() : frame.height();
}

inline int start(Qt::Orientation orientation, const QRect &frame)
{
    return orientation == Qt::Horizontal ? frame.x() : frame.y();
}

// The panes' lengths along the splitter's axis.
inline QList<int> lengths(const QSplitter &splitter)
{
    QList<int> result;
    for (int i = 0; i < splitter.count(); ++i)
        result.append(along(splitter.orientation(), splitter.widget(i)->geometry()));
    return result;
}

// A splitter `length` long along its axis and 100 across.
inline QSize sizeAlong(Qt::Orientation orientation, int length)
{
    return orientation == Qt::Horizontal ? QSize(length, 100) : QSize(100, length);
}

// Presses divider `dividerIndex` (Qt's handle dividerIndex + 1) one point inside its leading
// edge, drags it until that edge would stand at `to` and lets go.
inline void dragDivider(QSplitter &splitter, int dividerIndex, int to)
{
    QSplitterHandle *handle = splitter.handle(dividerIndex + 1);
    const bool sideBySide = splitter.orientation() == Qt::Horizontal;
    const QPoint grab = sideBySide ? QPoint(1, 10) : QPoint(10, 1);
    const QPoint target = sideBySide ? QPoint(to + 1, 10) : QPoint(10, to + 1);
    const QPoint globalTarget = splitter.mapToGlobal(target);
    QMouseEvent press(QEvent::MouseButtonPress, grab, handle->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(globalTarget), globalTarget, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(globalTarget), globalTarget, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

} // namespace splittest
