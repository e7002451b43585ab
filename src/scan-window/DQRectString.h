#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// Rectangles in the text form the settings have always used: "{{x, y}, {width, height}}".
// The main window keeps its centre and its results size this way, and whoever sizes the window
// for the results reads the size back.
class DQRectString
{
public:
    DQRectString() = delete;

    // "{{10, 20}, {300, 200}}"; whole numbers are written without a fraction.
    static QString toString(const QRectF &rect);

    // Reads the numbers in order (x, y, width, height); missing or unreadable ones count as 0, so
    // text that does not parse at all gives the empty rectangle at (0, 0).
    static QRectF fromString(const QString &text);

    // Strict reading for stored window geometry: exactly four finite numbers of sensible size
    // (at most a million pixels either way), else nothing, so a damaged setting is ignored.
    static std::optional<QRectF> parse(const QString &text);
};
