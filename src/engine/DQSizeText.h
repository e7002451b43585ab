#pragma once

#include <QString>

// The short size text every window shows for a byte count ("1.5 GB"): powers of 1000, units from
// kilobytes to gigabytes, the number in the user's locale. The all-ones count marks an unknown size.
//
// Also the one place that formats size numbers with the locale's rules, for OVFileSizer's second
// size text. Stateless apart from a locale override for tests; safe from any thread.
class DQSizeText
{
public:
    DQSizeText() = delete;

    // stringWithSize(size, false, 2).
    static QString stringWithSize(quint64 size);
    // finderStyle rounds up to the next whole 4000 bytes first, as the file manager's block count
    // would (1 -> 4000, 4000 -> 8000). At most fractDigits decimals, cut off rather than rounded.
    static QString stringWithSize(quint64 size, bool finderStyle, unsigned fractDigits);

    enum class Rounding { TowardsZero, HalfEven };
    // value with at least one integer digit, at most maxFractionDigits decimals, no grouping, in
    // the user's locale (QLocale::system(), or the override below).
    static QString formatNumber(double value, int maxFractionDigits, Rounding rounding);

    // Formats as in the given locale ("en_US"); an empty name restores the user's.
    static void setLocaleNameForTesting(const QString &localeName);
};
