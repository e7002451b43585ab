/*
 * Turns a byte count into a localized number with its unit, and formats plain numbers for the same
 * locale. stringWithSize answers the unknown and zero sizes first, may round up to a block, picks
 * a decimal unit and passes the value to formatNumber. That asks for the locale name on each call
 * and uses the calling thread's cached ICU formatter, so a changed locale takes effect at the next
 * call on any thread.
 */
#include "engine/DQSizeText.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQStringFormat.h"

#include <QByteArray>
#include <QLocale>
#include <QMutex>

#include <cmath>
#include <limits>
#include <memory>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace {

constexpr quint64 unknownSize = std::numeric_limits<quint64>::max();
constexpr quint64 finderBlock = 4000;

QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

// Touch this only while holding overrideMutex. An empty name means no override.
QString &localeOverride()
{
    static QString name;
    return name;
}

QString currentLocaleName()
{
    {
        // One lock covers both the test and the copy, so the name cannot change between them.
        QMutexLocker lock(&overrideMutex());
        if (!localeOverride().isEmpty())
            return localeOverride();
    }
    return QLocale::system().name();
}

// Making an ICU formatter costs far more than using one, and tables format sizes by the thousand,
// so each thread keeps its own per rounding mode (a formatter is not safe to share between threads)
// and makes it anew only when the locale changes.
struct CachedFormatter
{
    QString localeName;
    std::unique_ptr<icu::NumberFormat> formatter;
};

icu::NumberFormat *formatterFor(const QString &localeName, DQSizeText::Rounding rounding)
{
    thread_local CachedFormatter cache[2];
    CachedFormatter &cached = cache[rounding == DQSizeText::Rounding::HalfEven ? 1 : 0];
    if (cached.formatter && cached.localeName == localeName)
        return cached.formatter.get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName.toLatin1().constData());
    std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    if (U_FAILURE(status) || !formatter) {
        // ICU calls do nothing when handed a failed status, so it is cleared before the root
        // locale is tried.
        status = U_ZERO_ERROR;
        formatter.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), UNUM_DECIMAL, status));
        if (U_FAILURE(status) || !formatter)
            return nullptr;
    }
    formatter->setGroupingUsed(false);
    formatter->setMinimumIntegerDigits(1);
    formatter->setMinimumFractionDigits(0);
    formatter->setRoundingMode(rounding == DQSizeText::Rounding::HalfEven ? icu::NumberFormat::kRoundHalfEven
                                                                          : icu::NumberFormat::kRoundDown);
    // The requested name is stored even when the root locale stood in, so later calls reuse that
    // formatter instead of failing again.
    cached.localeName = localeName;
    cached.formatter = std::move(formatter);
    // The cache keeps ownership: the pointer is good only on this thread, and only until this
    // rounding mode is asked for with another locale.
    return cached.formatter.get();
}

} // namespace

QString DQSizeText::stringWithSize(quint64 size)
{
    return stringWithSize(size, false, 2);
}

QString DQSizeText::stringWithSize(quint64 size, bool finderStyle, unsigned fractDigits)
{
    if (size == unknownSize)
        return DQLocalizedStrings::localizedString(QStringLiteral("StringValue_Unavailable"));
    if (size == 0)
        return DQLocalizedStrings::localizedString(QStringLiteral("StringValue_Zero"));

    quint64 bytes = size;
    if (finderStyle) {
        // The result is the block boundary above the size: 3999 gives 4000, while 4000 and 7999
        // both give 8000. Near the top of the range the sum would wrap, so it stops at the
        // maximum.
        const quint64 whole = size / finderBlock * finderBlock;
        bytes =
            size < finderBlock ? finderBlock : (whole > unknownSize - finderBlock ? unknownSize : whole + finderBlock);
    }

    // Single precision on purpose: the texts the program has always shown come from this
    // arithmetic, rounding artefacts included (1,999,999 bytes show as 2 MB).
    const float hundredfold = static_cast<float>(bytes) * 100.0f;
    float scaled;
    QString unitKey;
    // The limits are inclusive: 1,000,000 bytes still show as 1000 in the smaller unit.
    if (bytes <= 1000000) {
        scaled = hundredfold / 1000.0f;
        unitKey = QStringLiteral("StringValue_KiloByte");
    } else if (bytes <= 1000000000) {
        scaled = hundredfold / 1000000.0f;
        unitKey = QStringLiteral("StringValue_MegaByte");
    } else {
        scaled = hundredfold / 1000000000.0f;
        unitKey = QStringLiteral("StringValue_GigaByte");
    }
    // Rounds to hundredths before the formatter cuts towards zero: 1,290,000 bytes give 129, then
    // 1.29, which shows as 1.2 when one digit is allowed.
    const double value = static_cast<double>(std::round(scaled)) / 100.0;

    return DQStringFormat::format(QStringLiteral("%@ %@"),
                                  {formatNumber(value, int(qMin(fractDigits, 15u)), Rounding::TowardsZero),
                                   DQLocalizedStrings::localizedString(unitKey)});
}

QString DQSizeText::formatNumber(double value, int maxFractionDigits, Rounding rounding)
{
    icu::NumberFormat *formatter = formatterFor(currentLocaleName(), rounding);
    if (!formatter)
        return QString::number(value, 'f', qMax(0, maxFractionDigits));
    // Set on every call, because the cached formatter still carries the previous caller's limit.
    formatter->setMaximumFractionDigits(qMax(0, maxFractionDigits));
    icu::UnicodeString text;
    formatter->format(value, text);
    // The length is passed because the ICU buffer need not end in a null character.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

void DQSizeText::setLocaleNameForTesting(const QString &localeName)
{
    // Cached formatters are left alone; each thread notices the new name when it next formats.
    QMutexLocker lock(&overrideMutex());
    localeOverride() = localeName;
}
