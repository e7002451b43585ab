#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A regular expression in the ICU syntax, matched case-insensitively on Unicode text, compiled
// once and then shared read-only by every thread (each match gets a matcher of its own).
//
// The pattern text is brought to Unicode normalization form C before it is compiled, so it
// meets names that were normalized the same way; callers normalize the text they match.
//
// Every match runs under ICU's time limit: a match that would take too long ends the search and
// is reported as a time-out, which the caller treats as it sees fit. Our own patterns are written
// to run in linear time; the limit is the backstop should one of them ever meet input they were
// not written for.
class DQCompiledPattern
{
public:
    struct Match
    {
        qsizetype start = 0;
        qsizetype end = 0; // one past the last matched UTF-16 unit
    };

    explicit DQCompiledPattern(const QString &pattern);
    ~DQCompiledPattern();
    DQCompiledPattern(const DQCompiledPattern &) = delete;
    DQCompiledPattern &operator=(const DQCompiledPattern &) = delete;

    QString pattern() const { return m_pattern; }
    // False when the text did not compile (logged once); such a pattern matches nothing.
    bool isValid() const;

    // The first match in the text, if any.
    std::optional<Match> findFirst(const QString &text, bool *timedOut = nullptr) const;
    // Every match, left to right and not overlapping. A time-out ends the search: the matches
    // found before it are answered and *timedOut is set.
    QList<Match> findAll(const QString &text, bool *timedOut = nullptr) const;

private:
    struct Compiled;

    QList<Match> find(const QString &text, bool firstOnly, bool *timedOut) const;

    const QString m_pattern;
    std::unique_ptr<Compiled> m_compiled;
};
