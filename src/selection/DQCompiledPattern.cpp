#include "selection/DQCompiledPattern.h"

#include "platform/DQLog.h"

#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace {

// ICU counts its limit in steps of its match engine, each on the order of a millisecond. Names
// and paths are short, so a sound match ends far below this.
constexpr int32_t kMatchTimeLimit = 50;

icu::UnicodeString toUnicodeString(const QString &text)
{
    // Read-only alias of the QString's UTF-16 buffer: match offsets are QString offsets.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

struct DQCompiledPattern::Compiled
{
    std::unique_ptr<icu::RegexPattern> regex;
};

DQCompiledPattern::DQCompiledPattern(const QString &pattern)
    : m_pattern(pattern.normalized(QString::NormalizationForm_C)), m_compiled(std::make_unique<Compiled>())
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const QString text = m_pattern;
    m_compiled->regex.reset(
        icu::RegexPattern::compile(toUnicodeString(text), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status)) {
        m_compiled->regex.reset();
        DQLog::format(
            QStringLiteral("Failed to create regular exp from string %@ with error %@"), m_pattern,
            QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset));
    }
}

DQCompiledPattern::~DQCompiledPattern() = default;

bool DQCompiledPattern::isValid() const
{
    return m_compiled->regex != nullptr;
}

std::optional<DQCompiledPattern::Match> DQCompiledPattern::findFirst(const QString &text, bool *timedOut) const
{
    const QList<Match> matches = find(text, true, timedOut);
    if (matches.isEmpty())
        return std::nullopt;
    return matches.first();
}

QList<DQCompiledPattern::Match> DQCompiledPattern::findAll(const QString &text, bool *timedOut) const
{
    return find(text, false, timedOut);
}

QList<DQCompiledPattern::Match> DQCompiledPattern::find(const QString &text, bool firstOnly, bool *timedOut) const
{
    if (timedOut)
        *timedOut = false;
    QList<Match> matches;
    if (!m_compiled->regex)
        return matches;
    const icu::UnicodeString input = toUnicodeString(text);
    UErrorCode status = U_ZERO_ERROR;
    // The shared pattern is never touched by a match: each search has a matcher of its own.
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->regex->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return matches;
    matcher->setTimeLimit(kMatchTimeLimit, status);
    while (U_SUCCESS(status) && matcher->find(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status))
            break;
        matches.append(Match{start, end});
        if (firstOnly)
            break;
    }
    if (status == U_REGEX_TIME_OUT && timedOut)
        *timedOut = true;
    return matches;
}
