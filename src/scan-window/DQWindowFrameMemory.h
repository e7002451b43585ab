#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where the main window was, kept in the user defaults: its centre after every move and live
// resize ("MainWindowCenterPosition", global coordinates), and the size the user gave the results
// ("ResultsWindowBounds"). Both are stored as rectangle strings (DQRectString). Main thread only.
class DQWindowFrameMemory
{
public:
    DQWindowFrameMemory() = delete;

    static const QString CenterPositionKey; // "MainWindowCenterPosition"
    static const QString ResultsBoundsKey;  // "ResultsWindowBounds"

    // Where a window of `size` opens: around the stored centre while the middle of its title bar
    // (`titleBarHeight` high) lies on a screen, else centred on the primary screen; none without
    // a screen.
    static std::optional<QPoint> startPosition(const QSize &size, int titleBarHeight);
    static void storeCenter(const QRect &frame);
    // The results' size, unless it is the size the window started with.
    static void storeResultsSize(const QSize &size, const QSize &initialSize);
    // The stored results size; none when nothing (or nothing readable, or nothing above 0) is stored.
    static std::optional<QSize> storedResultsSize();
};
