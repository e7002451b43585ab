/*
 * Finds texts by key in string tables that are loaded from the program's resources on first use. A
 * lookup takes the mutex and, for a table not seen before, decodes the file and lets a small
 * reader turn it into key and value pairs, which stay in a process-wide hash. The reader is one
 * cursor moving forward over the decoded text. A missing table is kept as an empty one, so lookups
 * in it give back the key and do not try the file again.
 */
#include "platform/DQLocalizedStrings.h"

#include "platform/DQLog.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

namespace {

// Spelled out as ASCII ranges, so an accented letter outside quotes ends the token and turns up as
// a syntax error.
bool isUnquotedCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c == QLatin1Char('-');
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    // A null character, which peek gives past the end, lands here too and so ends a run of digits.
    return -1;
}

// A hand-written reader for the small ".strings" grammar; each call of next() reads one entry.
class StringsReader
{
public:
    explicit StringsReader(QString text) : m_text(std::move(text)) {}

    enum class Step { Entry, End, Error };

    // On Entry the cursor stands just after the semicolon, ready for the next call. After End or
    // Error the two strings may be cleared or half filled, so use them only on Entry.
    Step next(QString &key, QString &value)
    {
        if (!skipBlanks())
            return fail(QStringLiteral("unterminated comment"));
        if (atEnd())
            return Step::End;
        if (!readToken(key))
            return fail(QStringLiteral("expected a key"));
        if (!skipBlanks())
            return fail(QStringLiteral("unterminated comment"));
        if (peek() == QLatin1Char(';')) {
            // `"key";` stands for an entry whose text is its key.
            ++m_pos;
            value = key;
            return Step::Entry;
        }
        if (peek() != QLatin1Char('='))
            return fail(QStringLiteral("expected \"=\" after the key"));
        ++m_pos;
        if (!skipBlanks())
            return fail(QStringLiteral("unterminated comment"));
        if (!readToken(value))
            return fail(QStringLiteral("expected a value"));
        if (!skipBlanks())
            return fail(QStringLiteral("unterminated comment"));
        if (peek() != QLatin1Char(';'))
            return fail(QStringLiteral("expected \";\" after the value"));
        ++m_pos;
        return Step::Entry;
    }

    QString error() const { return m_error; }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives a null character past the end, so callers can compare without a bounds check: no
    // syntax character matches it.
    QChar peek(qsizetype ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar(); }

    Step fail(const QString &what)
    {
        const qsizetype line = m_text.left(m_pos).count(QLatin1Char('\n')) + 1;
        m_error = QStringLiteral("%1 on line %2").arg(what).arg(line);
        return Step::Error;
    }

    // Skips white space and comments; false when a block comment never ends.
    bool skipBlanks()
    {
        while (!atEnd()) {
            const QChar c = peek();
            // The byte-order mark is not white space to isSpace, so it needs its own test.
            if (c.isSpace() || c == QChar(0xFEFF)) {
                ++m_pos;
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
                const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // A quoted token may be empty, but an unquoted one may not; that is how a missing key or value
    // is noticed.
    bool readToken(QString &token)
    {
        token.clear();
        const QChar c = peek();
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return readQuoted(token);
        while (!atEnd() && isUnquotedCharacter(peek()))
            token.append(m_text.at(m_pos++));
        return !token.isEmpty();
    }

    // Only the quote that opened the token closes it, so the other kind can stand inside
    // unescaped.
    bool readQuoted(QString &token)
    {
        const QChar quote = m_text.at(m_pos++);
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == quote)
                return true;
            if (c != QLatin1Char('\\')) {
                token.append(c);
                continue;
            }
            // readEscape takes a character without checking, so a backslash at the very end must
            // stop here.
            if (atEnd())
                break;
            readEscape(token);
        }
        return false;
    }

    void readEscape(QString &token)
    {
        const QChar c = m_text.at(m_pos++);
        // The C escapes of control characters, as letter and character pairs.
        static constexpr char controls[] = "n\nt\tr\ra\ab\bf\fv\v";
        // The array's size counts the closing NUL; testing i + 1 keeps that byte from being taken
        // as the start of a pair.
        for (size_t i = 0; i + 1 < sizeof controls; i += 2) {
            if (c == QLatin1Char(controls[i])) {
                token.append(QLatin1Char(controls[i + 1]));
                return;
            }
        }
        if (c == QLatin1Char('U') || c == QLatin1Char('u')) {
            // Up to four hex digits name one UTF-16 unit; a surrogate pair is two escapes.
            int code = 0;
            int digits = 0;
            // For \U00e9 the code goes 0, 0, 14, 14 * 16 + 9 = 233. Without a hex digit the letter
            // itself is kept.
            while (digits < 4 && hexValue(peek()) >= 0) {
                code = code * 16 + hexValue(m_text.at(m_pos++));
                ++digits;
            }
            token.append(digits > 0 ? QChar(char16_t(code)) : c);
            return;
        }
        // One to three octal digits: \101 goes 1, 8, 65 and gives "A". The largest, \777, is 511
        // and fits one UTF-16 unit.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
            int code = c.unicode() - '0';
            for (int digits = 1; digits < 3 && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('7'); ++digits)
                code = code * 8 + (m_text.at(m_pos++).unicode() - '0');
            token.append(QChar(char16_t(code)));
            return;
        }
        // \" \' \\ and any other escaped character stand for themselves.
        token.append(c);
    }

    QString m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

QString decodedText(const QByteArray &data)
{
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    return decoder(data);
}

using Table = QHash<QString, QString>;

// Reads one bundled table; a problem worth a log line goes to *problem.
Table loadTable(const QString &table, QString *problem)
{
    QFile file(QStringLiteral(":/strings/%1.strings").arg(table));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = DQStringFormat::format(QStringLiteral("Localized strings: table %@ not found"), {table});
        return {};
    }
    QString error;
    Table entries = DQLocalizedStrings::parseStringsFile(file.readAll(), &error);
    if (!error.isEmpty())
        *problem =
            DQStringFormat::format(QStringLiteral("Localized strings: table %@ is malformed (%@); kept %lu entries"),
                                   {table, error, quint64(entries.size())});
    return entries;
}

// Guards the hash returned by tables(); hold it for as long as a reference or iterator into that
// hash is in use.
QMutex &tablesMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Table> &tables()
{
    static QHash<QString, Table> loaded;
    return loaded;
}

} // namespace

QHash<QString, QString> DQLocalizedStrings::parseStringsFile(const QByteArray &data, QString *error)
{
    Table entries;
    StringsReader reader(decodedText(data));
    QString key;
    QString value;
    StringsReader::Step step;
    // A key that occurs twice keeps its last value, since insert replaces the earlier one.
    while ((step = reader.next(key, value)) == StringsReader::Step::Entry)
        entries.insert(key, value);
    if (error)
        *error = step == StringsReader::Step::Error ? reader.error() : QString();
    return entries;
}

QString DQLocalizedStrings::localizedString(const QString &key, const QString &table)
{
    QString problem;
    QString text;
    {
        QMutexLocker lock(&tablesMutex());
        auto found = tables().constFind(table);
        // Loading under the lock means that threads asking for the same new table read it once.
        if (found == tables().constEnd())
            found = tables().insert(table, loadTable(table, &problem));
        // Copied while locked, because another thread's insert may move the entries that the
        // iterator points to.
        text = found->value(key, key);
    }
    // Logged once, by the call that loaded the table, and outside the lock so that a log sink
    // may itself look up texts.
    if (!problem.isEmpty())
        DQLog::write(problem);
    return text;
}

QString DQLocalizedStrings::format(const QString &key, const QString &table, const QVariantList &arguments)
{
    // With no entry for the key, the key itself serves as the format, so its placeholders are
    // still filled in.
    return DQStringFormat::format(localizedString(key, table), arguments);
}
