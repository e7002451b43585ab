/*
 * Converts, inspects and edits text, keeping nothing between calls. The decoders report malformed
 * input through an empty optional, so an empty result stays distinct from a refusal. Base64
 * decoding passes through base64helper() with a file-local transform, while path questions go on
 * to the platform classes.
 */
#include "engine/services/DQStringAdditions.h"

#include "platform/DQFileSystem.h"
#include "platform/DQPath.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

#include <limits>

namespace {

std::optional<QByteArray> decodeBase64(const QByteArray &data)
{
    // Line breaks and blanks are layout, not content: wrapped Base64 decodes like unwrapped.
    QByteArray compact;
    compact.reserve(data.size());
    for (const char c : data) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            compact.append(c);
    }
    // By default Qt skips characters outside the Base64 alphabet; this option turns them into a
    // failure. Empty input is still valid and decodes to an empty array.
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

// Answers 0 to 15, or -1 for a character that is no hexadecimal digit; 'b' gives 98 - 97 + 10 =
// 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString DQStringAdditions::md5Hash(const QString &string)
{
    return QString::fromLatin1(QCryptographicHash::hash(string.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString DQStringAdditions::base64enc(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> DQStringAdditions::base64dec(const QString &string)
{
    return base64helper(string.toUtf8(), decodeBase64);
}

std::optional<QByteArray> DQStringAdditions::base64helper(const QByteArray &data, const Transform &transform)
{
    if (!transform)
        return std::nullopt;
    return transform(data);
}

// A blank becomes "%20" and a real plus "%2B", so stringByDecodingURLEscapes() restores both: "a
// b+c" travels as "a%20b%2Bc".
QString DQStringAdditions::stringByEncodingURLEscapes(const QString &string)
{
    // Everything outside the unreserved set (letters, digits, "-._~") is escaped; the reserved
    // characters are named again so that no later change of the exclude set can let them through.
    static const QByteArray alwaysEscaped = QByteArrayLiteral("!*'();:@&=+$,/?%#[]");
    return QString::fromLatin1(QUrl::toPercentEncoding(string, QByteArray(), alwaysEscaped));
}

std::optional<QString> DQStringAdditions::stringByDecodingURLEscapes(const QString &string)
{
    QString spaced = string;
    // This must happen before the escapes are decoded, otherwise a plus that came from "%2B" would
    // turn into a blank too: "a+b%2Bc" gives "a b+c".
    spaced.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QByteArray input = spaced.toUtf8();
    QByteArray bytes;
    bytes.reserve(input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input.at(i) != '%') {
            bytes.append(input.at(i));
            continue;
        }
        // Both digits must exist: "%4" has size 2, so at i = 0 the test 2 >= 2 refuses it, while
        // "%41" passes and gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= input.size())
            return std::nullopt;
        const int high = hexValue(input.at(i + 1));
        const int low = hexValue(input.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        // Skips the two digits; the loop's own increment steps past the last of them.
        i += 2;
    }
    // Decoding waits until all bytes are gathered, because one character may span several escapes,
    // as "%C3%A9" does. Stateless makes a sequence cut off at the end an error instead of a state
    // held for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString DQStringAdditions::volumePath(const QString &path)
{
    const std::optional<DQFileSystem::Volume> volume = DQFileSystem::volumeOf(path);
    return volume ? volume->mountPoint : QString();
}

bool DQStringAdditions::isSubpathOf(const QString &path, const QString &parent)
{
    return DQPath::isSubpath(path, parent);
}

qint64 DQStringAdditions::agglutinateInteger(const QString &string)
{
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    // Whole code points, so digits outside the basic plane count as digits too.
    for (const char32_t c : string.toUcs4()) {
        if (!QChar::isDigit(c))
            continue;
        const int digit = QChar::digitValue(c);
        // Tests for overflow before multiplying, since signed overflow is undefined. With value
        // 922337203685477580 a digit 7 still fits and gives exactly the maximum; with 8 the limit
        // drops to 922337203685477579 and the maximum is returned.
        if (value > (maximum - digit) / 10)
            return maximum;
        value = value * 10 + digit;
    }
    return value;
}

QString DQStringAdditions::trimWhiteSpace(const QString &string)
{
    return string.trimmed();
}

bool DQStringAdditions::stringIsEmpty(const QString &string)
{
    return string.isEmpty() || trimWhiteSpace(string).isEmpty();
}

QString DQStringAdditions::stringWithSubstitute(const QString &string, const QString &substitute,
                                                const CharacterSet &forCharactersFromSet)
{
    if (!forCharactersFromSet)
        return string;
    const QList<uint> characters = string.toUcs4();
    bool replaced = false;
    QString result;
    result.reserve(string.size());
    for (const char32_t c : characters) {
        if (forCharactersFromSet(c)) {
            result.append(substitute);
            replaced = true;
        } else {
            result.append(QStringView(QChar::fromUcs4(c)));
        }
    }
    // Handing back the input when nothing matched also preserves unpaired surrogates, which
    // toUcs4() turns into replacement characters.
    return replaced ? result : string;
}

QString DQStringAdditions::ellipsizeAfterNWords(const QString &string, qsizetype count)
{
    // Blanks in a row produce empty parts that count as words, so "a", two blanks and "b" give
    // three parts. A negative count is raised to 0 below, because mid() would take a negative
    // length as "everything".
    const QStringList words = string.split(QLatin1Char(' '));
    return words.mid(0, qMax<qsizetype>(count, 0)).join(QLatin1Char(' '));
}

QString DQStringAdditions::stripHTML(const QString &string)
{
    QString result;
    result.reserve(string.size());
    // The depth may go negative after a stray ">"; text stays dropped until a "<" balances it.
    int depth = 0;
    for (const QChar c : string) {
        if (c == QLatin1Char('<')) {
            ++depth;
        } else if (c == QLatin1Char('>')) {
            // Only the return to depth 0 writes a blank, so nested brackets give one: "a<b>c</b>d"
            // becomes "a c d", and "a<x<y>>b" becomes "a b".
            if (--depth == 0)
                result.append(QLatin1Char(' '));
        } else if (depth == 0) {
            result.append(c);
        }
    }
    return result;
}

QString DQStringAdditions::stringWithUUID()
{
    // QUuid writes lower-case digits, hence the conversion.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
