/*
 * Expands a printf-like format against a list of variants, in a single loop over the text. Each
 * directive is parsed in a fixed order (position, flags, width, precision, length, conversion),
 * its argument is turned into text by conversion, and pad brings that text to the width. Text that
 * is no valid directive is copied through, so a bad format loses nothing and raises no error.
 */
#include "platform/DQStringFormat.h"

#include <QDateTime>

namespace {

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QStringList:
        return value.toStringList().join(QStringLiteral(", "));
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    default:
        break;
    }
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}

// Widens text to width and never cuts it. Left alignment wins over zero filling, as zeros after a
// number would change its value.
QString pad(QString text, int width, bool leftAlign, bool zeroPad)
{
    if (width <= text.size())
        return text;
    const qsizetype fill = width - text.size();
    if (leftAlign)
        return text + QString(fill, QLatin1Char(' '));
    if (zeroPad) {
        // The sign has to stay ahead of the zeros: -5 at width 4 has a fill of 2 and becomes -005,
        // not 00-5.
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative)
            text.remove(0, 1);
        return (negative ? QStringLiteral("-") : QString()) + QString(fill, QLatin1Char('0')) + text;
    }
    return QString(fill, QLatin1Char(' ')) + text;
}

} // namespace

QString DQStringFormat::format(const QString &format, const QVariantList &arguments)
{
    QString out;
    out.reserve(format.size() + 16 * arguments.size());
    qsizetype nextArgument = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype j = i + 1;
        if (format.at(j) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            i = j + 1;
            continue;
        }
        // Optional position: digits followed by '$' ("%2$@").
        qsizetype position = -1;
        {
            // The digits are read ahead with k, and j moves only if a '$' follows. In "%05d" none
            // does, so the same digits are read again below as the flag 0 and the width 5. The cap
            // keeps a long run of digits from overflowing.
            qsizetype k = j;
            qsizetype value = 0;
            while (k < n && format.at(k).isDigit())
                value = qMin<qsizetype>(value * 10 + format.at(k++).digitValue(), 1 << 20);
            if (k > j && k < n && format.at(k) == QLatin1Char('$') && value > 0) {
                position = value - 1;
                j = k + 1;
            }
        }
        bool leftAlign = false;
        bool zeroPad = false;
        while (j < n && (format.at(j) == QLatin1Char('-') || format.at(j) == QLatin1Char('0'))) {
            (format.at(j) == QLatin1Char('-') ? leftAlign : zeroPad) = true;
            ++j;
        }
        int width = 0;
        while (j < n && format.at(j).isDigit())
            width = qMin(width * 10 + format.at(j++).digitValue(), 4096);
        int precision = -1;
        if (j < n && format.at(j) == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < n && format.at(j).isDigit())
                precision = qMin(precision * 10 + format.at(j++).digitValue(), 64);
        }
        while (j < n && QStringLiteral("hlqzjt").contains(format.at(j)))
            ++j;
        // The format ended inside a directive, as in "%-5"; what there is of it is copied.
        if (j >= n) {
            out.append(format.mid(start));
            break;
        }
        const QChar conversion = format.at(j);
        static const QString known = QStringLiteral("@diuxXfsc");
        // A positional directive leaves nextArgument alone: "%2$@ %@" with a and b gives "b a".
        const qsizetype index = position >= 0 ? position : nextArgument;
        if (!known.contains(conversion) || index < 0 || index >= arguments.size()) {
            // Unknown directive or no argument left: keep the text as written.
            out.append(format.mid(start, j - start + 1));
            i = j + 1;
            continue;
        }
        if (position < 0)
            ++nextArgument;
        const QVariant &arg = arguments.at(index);
        QString text;
        switch (conversion.unicode()) {
        case '@':
        case 's':
            text = valueText(arg);
            // Here the precision is a maximum length: "%.3s" turns abcdef into abc.
            if (precision >= 0)
                text.truncate(precision);
            break;
        case 'c':
            // A string gives its first character; other values are read as a number and taken as
            // one UTF-16 unit, so 65 gives A.
            text = arg.typeId() == QMetaType::QString ? arg.toString().left(1) : QString(QChar(arg.toInt()));
            break;
        case 'd':
        case 'i':
            text = QString::number(arg.toLongLong());
            break;
        case 'u':
            text = QString::number(arg.toULongLong());
            break;
        case 'x':
            text = QString::number(arg.toULongLong(), 16);
            break;
        case 'X':
            text = QString::number(arg.toULongLong(), 16).toUpper();
            break;
        case 'f':
            text = QString::number(arg.toDouble(), 'f', precision >= 0 ? precision : 6);
            break;
        }
        out.append(pad(text, width, leftAlign, zeroPad && conversion != QLatin1Char('@')));
        i = j + 1;
    }
    return out;
}
