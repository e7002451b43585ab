#pragma once

#include <QString>
#include <QStringList>

// Orders dotted version strings the way bundle versions are meant to be read:
// numbers by value ("10" after "9"), a letter suffix before the release it leads up to
// ("1.0b1" before "1.0"), and a further numbered segment after it ("1.0.1" after "1.0").
// Stateless; safe from any thread.
class BRVersionComparator
{
public:
    enum Result { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

    // What a segment is made of, decided by its first character.
    enum Kind { Number = 0, String = 1, Period = 2 };

    // Ascending when version is the older one, descending when it is the newer one.
    static Result compareVersion(const QString &version, const QString &toVersion);

    // Period for exactly ".", Number when the text starts with a decimal digit, String otherwise.
    static Kind typeOfCharacter(const QString &text);

    // Splits into runs of digits, runs of other characters and single periods ("1.0b1" ->
    // "1", ".", "0", "b", "1"). An empty version has no segments.
    static QStringList splitVersionString(const QString &version);
};
