#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Text helpers shared by the whole program: digests and encodings, URL escapes, path tests,
// digit gathering and small editing helpers. All static, stateless and safe from any thread.
class DQStringAdditions
{
public:
    // One step of a byte conversion (Base64 in either direction, for instance); answers no
    // value when it refuses its input.
    using Transform = std::function<std::optional<QByteArray>(const QByteArray &)>;

    // Decides whether a character (a whole code point) belongs to a set.
    using CharacterSet = std::function<bool(char32_t)>;

    // MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
    static QString md5Hash(const QString &string);

    // Standard Base64 (with padding) as ASCII text.
    static QString base64enc(const QByteArray &data);
    // The UTF-8 bytes of the text decoded from standard Base64; no value when the text is not Base64.
    static std::optional<QByteArray> base64dec(const QString &string);
    // Runs the transform on the data; no value when the transform is missing or refuses the data.
    static std::optional<QByteArray> base64helper(const QByteArray &data, const Transform &transform);

    // Percent-escapes (UTF-8) every character outside the unreserved set, which includes each
    // of "!*'();:@&=+$,/?%#[]", so the text can stand as one query value.
    static QString stringByEncodingURLEscapes(const QString &string);
    // Turns every "+" into a blank, then decodes the percent escapes as UTF-8. No value when an
    // escape is malformed or the bytes are not UTF-8.
    static std::optional<QString> stringByDecodingURLEscapes(const QString &string);

    // The mount point of the volume that holds the path; a null string when it cannot be found.
    static QString volumePath(const QString &path);
    // True when the path equals the parent or lies below it on a "/" boundary; every absolute
    // path lies below "/". Case-sensitive.
    static bool isSubpathOf(const QString &path, const QString &parent);
    // Every decimal digit of the text, in order, read as one number ("copy 2 (3)" -> 23); 0 without
    // digits. Digits of any script count; a run too long for 64 bits answers INT64_MAX.
    static qint64 agglutinateInteger(const QString &string);

    // The text without white space (line ends included) at either end.
    static QString trimWhiteSpace(const QString &string);
    // True for a null or empty text and for one that is only white space.
    static bool stringIsEmpty(const QString &string);
    // Replaces every character of the text that belongs to the set by the substitute; characters
    // the substitute brings in are not looked at again. The text itself when nothing matches.
    static QString stringWithSubstitute(const QString &string, const QString &substitute,
                                        const CharacterSet &forCharactersFromSet);
    // The first count blank-separated parts, joined again by blanks; no ellipsis mark is added.
    static QString ellipsizeAfterNWords(const QString &string, qsizetype count);
    // Drops everything inside angle brackets and writes a blank where each outermost tag closes.
    static QString stripHTML(const QString &string);
    // A new random UUID as its standard upper-case text.
    static QString stringWithUUID();
};
