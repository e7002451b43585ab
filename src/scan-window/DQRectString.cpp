/*
 * Writes rectangles as nested brace text and reads them back in two ways. fromString() picks out
 * numbers wherever they stand and fills the gaps with 0, while parse() wants the whole shape and
 * gives nothing otherwise.
 */
#include "scan-window/DQRectString.h"

#include <QList>
#include <QRegularExpression>

#include <cmath>

namespace {

QString number(qreal value)
{
    // %g keeps 1100 as "1100" and 10.5 as "10.5", the way the stored values always looked.
    return QString::number(value, 'g', 12);
}

} // namespace

QString DQRectString::toString(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

QRectF DQRectString::fromString(const QString &text)
{
    // Anything between numbers is skipped, so "{{10, 20}, {300" gives 10, 20, 300 and then 0 for
    // the height.
    static const QRegularExpression numberPattern(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    QList<qreal> values;
    auto it = numberPattern.globalMatch(text);
    while (it.hasNext() && values.size() < 4) {
        const qreal value = it.next().captured().toDouble();
        // Text such as 1e999 fits the pattern but converts to infinity, which is stored as 0.
        values.append(std::isfinite(value) ? value : 0);
    }
    while (values.size() < 4)
        values.append(0);
    return QRectF(values[0], values[1], values[2], values[3]);
}

std::optional<QRectF> DQRectString::parse(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*\\{\\s*\\{\\s*([^,{}]+),([^,{}]+)\\}\\s*,\\s*\\{([^,{}]+),([^,{}]+)\\}\\s*\\}\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    qreal values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = match.captured(i + 1).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(values[i]) || std::abs(values[i]) > 1e6)
            return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}
