#pragma once

#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>

// Rectangles and points written as text the way the settings have always held them:
// "{{x, y}, {width, height}}" and "{x, y}".
class DQGeometryStrings
{
public:
    DQGeometryStrings() = delete;

    static QString stringFromRect(const QRect &rect);
    // No value unless the text is exactly that form with four finite numbers, a size that is not
    // negative and every figure within a screen's reach, so a damaged setting is never applied.
    static std::optional<QRect> rectFromString(const QString &text);

    static QString stringFromPoint(const QPointF &point);
    static std::optional<QPointF> pointFromString(const QString &text);
};
