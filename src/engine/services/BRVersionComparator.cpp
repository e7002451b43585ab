/*
 * Orders two version strings by cutting each into segments and comparing them pairwise from the
 * left. splitVersionString() makes the segments, typeOfCharacter() classifies them, and the first
 * pair that differs in kind or content decides. When every shared pair is equal, the first extra
 * segment of the longer version decides.
 */
#include "engine/services/BRVersionComparator.h"

namespace {

using Result = BRVersionComparator::Result;

BRVersionComparator::Kind kindOf(QChar c)
{
    if (c == QLatin1Char('.'))
        return BRVersionComparator::Period;
    return c.isDigit() ? BRVersionComparator::Number : BRVersionComparator::String;
}

Result resultOf(int difference)
{
    if (difference < 0)
        return BRVersionComparator::OrderedAscending;
    return difference > 0 ? BRVersionComparator::OrderedDescending : BRVersionComparator::OrderedSame;
}

// Compares two digit runs by value without converting them to a machine integer, so a
// build number longer than 64 bits still orders correctly instead of overflowing.
Result compareNumbers(const QString &a, const QString &b)
{
    // Drops leading zeros but keeps the last digit, so "007" becomes "7" and "000" becomes "0".
    // The views point into a and b, which outlive them here.
    auto significant = [](const QString &digits) {
        qsizetype start = 0;
        while (start + 1 < digits.size() && digits.at(start).digitValue() == 0)
            ++start;
        return QStringView(digits).mid(start);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    // Without leading zeros, the longer run is the larger number: "10" beats "9" before a digit is
    // looked at.
    if (x.size() != y.size())
        return resultOf(x.size() < y.size() ? -1 : 1);
    for (qsizetype i = 0; i < x.size(); ++i) {
        // isDigit() also accepts decimal digits of other scripts, so digits are compared by value,
        // not by character code.
        const int difference = x.at(i).digitValue() - y.at(i).digitValue();
        if (difference != 0)
            return resultOf(difference);
    }
    return BRVersionComparator::OrderedSame;
}

// Rank of the kinds when two segments of different kinds meet: a letter run is below
// everything, and a number is above a period.
int rankOf(BRVersionComparator::Kind kind)
{
    switch (kind) {
    case BRVersionComparator::String:
        return 0;
    case BRVersionComparator::Period:
        return 1;
    case BRVersionComparator::Number:
        return 2;
    }
    return 0;
}

} // namespace

BRVersionComparator::Kind BRVersionComparator::typeOfCharacter(const QString &text)
{
    if (text == QLatin1String("."))
        return Period;
    if (!text.isEmpty() && text.at(0).isDigit())
        return Number;
    return String;
}

QStringList BRVersionComparator::splitVersionString(const QString &version)
{
    QStringList segments;
    QString current;
    for (const QChar c : version) {
        const Kind kind = kindOf(c);
        // A period closes the segment before it even when that is a period too, so "1..2" gives
        // "1", ".", ".", "2".
        if (!current.isEmpty() && (kind != kindOf(current.back()) || kind == Period)) {
            segments.append(current);
            current.clear();
        }
        current.append(c);
    }
    if (!current.isEmpty())
        segments.append(current);
    return segments;
}

BRVersionComparator::Result BRVersionComparator::compareVersion(const QString &version, const QString &toVersion)
{
    const QStringList left = splitVersionString(version);
    const QStringList right = splitVersionString(toVersion);
    const qsizetype common = qMin(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Kind leftKind = typeOfCharacter(left.at(i));
        const Kind rightKind = typeOfCharacter(right.at(i));
        // "1.b" against "1.1" differs in kind at the third segment: rank 0 minus 2 is negative, so
        // "1.b" is older.
        if (leftKind != rightKind)
            return resultOf(rankOf(leftKind) - rankOf(rightKind));
        Result result = OrderedSame;
        if (leftKind == Number)
            result = compareNumbers(left.at(i), right.at(i));
        else if (leftKind == String)
            result = resultOf(left.at(i).compare(right.at(i), Qt::CaseSensitive));
        if (result != OrderedSame)
            return result;
    }
    if (left.size() == right.size())
        return OrderedSame;

    // A letter run after the common part marks a pre-release of it; anything else extends it.
    const bool leftIsLonger = left.size() > right.size();
    // The sizes differ, so the longer list has a segment at index common.
    const QString &next = leftIsLonger ? left.at(common) : right.at(common);
    const bool longerIsNewer = typeOfCharacter(next) != String;
    // "1.0b1" against "1.0": the left is longer and next is "b", so longerIsNewer is false and the
    // answer is ascending. "1.0.1" against "1.0" has "." next, so it is descending.
    return (leftIsLonger == longerIsNewer) ? OrderedDescending : OrderedAscending;
}
