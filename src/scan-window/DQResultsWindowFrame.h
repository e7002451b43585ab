#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// Where the main window goes when the results come in and when it goes back to the scan view. The
// window grows and shrinks about its centre (halves rounded up), so it seems to open out of itself.
class DQResultsWindowFrame
{
public:
    DQResultsWindowFrame() = delete;

    // The results' size when the user never gave the window one.
    static constexpr QSize kDefaultResultsSize{1100, 600};

    // The frame for the results: `storedSize` (the size the user last gave the results) or the
    // default size, centred on the `current` frame, which is `scanSize` big when the scan view shows.
    // The frame is then kept inside `available` (the screen's free area; empty: no screen known):
    // no larger than it and moved in from whichever edge it passes.
    static QRect resultsFrame(const QRect &current, const QSize &scanSize, const std::optional<QSize> &storedSize,
                              const QRect &available);

    // Back to `scanSize`, shrunk about the centre of the `current` frame.
    static QRect scanFrame(const QRect &current, const QSize &scanSize);

    // `frame` no larger than `available` and inside it; unchanged when `available` is empty.
    static QRect keptInside(const QRect &frame, const QRect &available);
};
