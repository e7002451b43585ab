/*
 * Converts in both directions with a strict reader. The writers need no checks, while both readers
 * build an anchored pattern from kNumber and let figures() turn the captured groups into bounded
 * doubles, so any deviation ends as no value.
 */
#include "shell/preferences/DQGeometryStrings.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Beyond this no window or screen position is meaningful; it also keeps the figures inside int.
constexpr double kLargestFigure = 1.0e6;

// The inner groups do not capture, so each use adds exactly one group in figures(). It takes "12",
// "-.5" and "1e-07".
const QString kNumber = QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");

QString figure(double value)
{
    // QString::number ignores the locale, so a decimal comma can never clash with the separator.
    return QString::number(value, 'g', 12);
}

std::optional<QList<double>> figures(const QRegularExpression &form, const QString &text)
{
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QList<double> values;
    // Group 0 is the whole match. The number groups are all mandatory, so a match yields four
    // values for a rectangle and two for a point, which makes the callers' at() indexes valid.
    for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
        bool ok = false;
        const double value = match.captured(group).toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::abs(value) > kLargestFigure)
            return std::nullopt;
        values.append(value);
    }
    return values;
}

} // namespace

QString DQGeometryStrings::stringFromRect(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

std::optional<QRect> DQGeometryStrings::rectFromString(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*\{\s*\{\s*(%1)\s*,\s*(%1)\s*\}\s*,\s*\{\s*(%1)\s*,\s*(%1)\s*\}\s*\}\s*$)").arg(kNumber));
    const std::optional<QList<double>> values = figures(form, text);
    if (!values || values->at(2) < 0 || values->at(3) < 0)
        return std::nullopt;
    // Halves round away from zero: 80.5 becomes 81 and -80.5 becomes -81.
    return QRect(int(std::lround(values->at(0))), int(std::lround(values->at(1))), int(std::lround(values->at(2))),
                 int(std::lround(values->at(3))));
}

QString DQGeometryStrings::stringFromPoint(const QPointF &point)
{
    return QStringLiteral("{%1, %2}").arg(figure(point.x()), figure(point.y()));
}

std::optional<QPointF> DQGeometryStrings::pointFromString(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*\{\s*(%1)\s*,\s*(%1)\s*\}\s*$)").arg(kNumber));
    const std::optional<QList<double>> values = figures(form, text);
    if (!values)
        return std::nullopt;
    return QPointF(values->at(0), values->at(1));
}
