#pragma once

#include <QString>

class DQFile;

// What the results search narrows the groups to: members whose path, title or either holds the
// typed text. The filter is kept as data and matched as plain text, so whatever the user types
// ("50%", "it's", "a\b", "%@") is looked for character by character and can never fail to parse.
//
// Matching ignores case and compares both sides in Unicode normalization form C: names copied from
// some file systems arrive decomposed ("e" + combining acute) while the keyboard types the
// precomposed letter, and the user sees the same name either way.
struct DQMemberFilter
{
    enum Field { Path, Title, PathOrTitle };

    Field field = PathOrTitle;
    QString text;

    // No text means no filter: every group is listed.
    bool isEmpty() const { return text.isEmpty(); }

    bool matches(const DQFile &file) const;
    bool matches(const QString &path, const QString &title) const;

    // Case-insensitive, normalization-insensitive substring test.
    static bool containsText(const QString &haystack, const QString &needle);

    bool operator==(const DQMemberFilter &other) const = default;
};
