/*
 * Turns an "Exec" value and a list of files into argument lists and starts one detached process
 * for each. commandLines() resolves the general escapes, ExecParser splits the result into words
 * made of pieces, and expand() fills in files, URLs and icon. Parsing happens once, while
 * expansion may run once per file. launch() checks the entry, builds all lines before it starts
 * anything, and hands each to startProcess(), which a test can redirect through the mutex-guarded
 * g_starter.
 */
#include "platform/DQDesktopEntryLauncher.h"

#include "platform/DQDesktopEntry.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"

#include <QProcess>
#include <QUrl>

#include <mutex>

namespace {

// What one word of the command line stands for.
enum class WordKind { Plain, Files, Urls, Icon };

// A plain word is literal text with single-file codes at some places.
struct Piece
{
    // File and Url pieces carry no text; expand() puts the current file in their place.
    enum Kind { Text, File, Url } kind = Text;
    QString text;
};

// Only a Plain word uses its pieces. The other kinds stand for a whole word and may expand to no
// argument or several.
struct Word
{
    WordKind kind = WordKind::Plain;
    QList<Piece> pieces;
    bool dropWhenEmpty = false; // a word that was nothing but a retired code or a file code
};

// Characters that must be quoted to be part of an argument.
bool isReserved(QChar c)
{
    // The percent sign is not listed because plainWord() handles it first. The double quote is,
    // which refuses a quote in the middle of a word.
    static const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Tab and newline count because the general escapes are resolved before parsing, so "\t" in the
// entry also separates words.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

class ExecParser
{
public:
    // Keeps references only, so the three strings must outlive the parser.
    ExecParser(const QString &command, const QString &name, const QString &entryPath)
        : m_command(command), m_name(name), m_entryPath(entryPath)
    {}

    // Both word functions advance i past their word, to a space or the end. One bad word refuses
    // the whole line.
    std::optional<QList<Word>> parse()
    {
        QList<Word> words;
        qsizetype i = 0;
        while (i < m_command.size()) {
            if (isSpace(m_command.at(i))) {
                ++i;
                continue;
            }
            std::optional<Word> word = m_command.at(i) == QLatin1Char('"') ? quotedWord(i) : plainWord(i);
            if (!word)
                return std::nullopt;
            words.append(*word);
        }
        return words;
    }

private:
    // From the opening quote to the closing one, which must end the word.
    std::optional<Word> quotedWord(qsizetype &i)
    {
        QString text;
        for (++i; i < m_command.size(); ++i) {
            const QChar c = m_command.at(i);
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\')) {
                if (i + 1 == m_command.size())
                    return std::nullopt;
                // This is the second level of escapes. A literal backslash in a quoted argument
                // takes four in the entry file: unescapedValue() makes them two, and this step
                // makes them one.
                const QChar escaped = m_command.at(++i);
                if (!QStringLiteral("\"`$\\").contains(escaped))
                    return std::nullopt;
                text += escaped;
            } else if (c == QLatin1Char('%')) {
                // Field codes have no defined meaning inside quotes; only the literal percent sign.
                if (i + 1 == m_command.size() || m_command.at(i + 1) != QLatin1Char('%'))
                    return std::nullopt;
                text += c;
                ++i;
            } else {
                text += c;
            }
        }
        // The loop ran to the end without meeting a closing quote.
        if (i == m_command.size())
            return std::nullopt;
        ++i; // the closing quote
        if (i < m_command.size() && !isSpace(m_command.at(i)))
            return std::nullopt;
        Word word;
        // Added even when the text is empty, so "" stays a real, empty argument; dropWhenEmpty is
        // left false.
        word.pieces.append(Piece{Piece::Text, text});
        return word;
    }

    std::optional<Word> plainWord(qsizetype &i)
    {
        const qsizetype start = i;
        Word word;
        // Stays true while the word has only file, list, icon or retired codes. "%f" may then
        // vanish without a file, while "--in=%f" leaves "--in=".
        bool onlyCodes = true;
        QString text;
        // Closes the literal text before a file code to keep the order: "--in=%f.bak" becomes the
        // text "--in=", a File piece and the text ".bak".
        auto flushText = [&] {
            if (!text.isEmpty())
                word.pieces.append(Piece{Piece::Text, text});
            text.clear();
        };
        for (; i < m_command.size() && !isSpace(m_command.at(i)); ++i) {
            const QChar c = m_command.at(i);
            if (c != QLatin1Char('%')) {
                // Only characters written in the command are checked. A name or path put in by %c
                // or %k may hold spaces or reserved characters and still stays within one
                // argument.
                if (isReserved(c))
                    return std::nullopt;
                text += c;
                onlyCodes = false;
                continue;
            }
            if (i + 1 == m_command.size())
                return std::nullopt;
            const QChar code = m_command.at(++i);
            // i is now on the code letter, so i - 1 is its percent sign. "%F" alone passes;
            // "--list=%F" and "%F%F" do not.
            const bool standalone = i - 1 == start && (i + 1 == m_command.size() || isSpace(m_command.at(i + 1)));
            switch (code.unicode()) {
            case '%':
                text += code;
                onlyCodes = false;
                break;
            case 'f':
            case 'u':
                flushText();
                word.pieces.append(Piece{code == QLatin1Char('f') ? Piece::File : Piece::Url, {}});
                break;
            case 'F':
            case 'U':
            case 'i':
                if (!standalone)
                    return std::nullopt;
                word.kind = code == QLatin1Char('F')   ? WordKind::Files
                            : code == QLatin1Char('U') ? WordKind::Urls
                                                       : WordKind::Icon;
                break;
            case 'c':
                text += m_name;
                onlyCodes = false;
                break;
            case 'k':
                text += m_entryPath;
                onlyCodes = false;
                break;
            // Retired codes add nothing and leave onlyCodes true, so a lone "%d" yields no
            // argument.
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;
            default:
                return std::nullopt;
            }
        }
        // Text after the last code is still waiting here.
        flushText();
        word.dropWhenEmpty = onlyCodes;
        return word;
    }

    const QString &m_command;
    const QString &m_name;
    const QString &m_entryPath;
};

QString urlOf(const QString &path)
{
    return DQPath::fileURL(path).toString(QUrl::FullyEncoded);
}

// One command line, with `file` standing for the single-file codes (none: they vanish).
QStringList expand(const QList<Word> &words, const QStringList &files, const std::optional<QString> &file,
                   const QString &icon)
{
    // A Plain word gives at most one argument, however many spaces the file name holds. A list
    // code gives one argument per file.
    QStringList arguments;
    for (const Word &word : words) {
        switch (word.kind) {
        case WordKind::Files:
            arguments << files;
            continue;
        case WordKind::Urls:
            for (const QString &each : files)
                arguments << urlOf(each);
            continue;
        case WordKind::Icon:
            if (!icon.isEmpty())
                arguments << QStringLiteral("--icon") << icon;
            continue;
        case WordKind::Plain:
            break;
        }
        QString argument;
        for (const Piece &piece : word.pieces) {
            if (piece.kind == Piece::Text)
                argument += piece.text;
            else if (file)
                argument += piece.kind == Piece::File ? *file : urlOf(*file);
        }
        // Drops "%f" when there is no file, but keeps an empty argument that was written as "".
        if (!(word.dropWhenEmpty && argument.isEmpty()))
            arguments << argument;
    }
    return arguments;
}

// Looks for %f and %u only; %F and %U are word kinds and leave no pieces.
bool takesSingleFile(const QList<Word> &words)
{
    for (const Word &word : words) {
        for (const Piece &piece : word.pieces) {
            if (piece.kind != Piece::Text)
                return true;
        }
    }
    return false;
}

std::mutex g_starterMutex;
DQDesktopEntryLauncher::Starter g_starter;

bool startProcess(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    {
        // The replacement runs with the lock held, so it must not call setStarterForTesting(). The
        // block ends before the real start, which needs no lock.
        std::lock_guard lock(g_starterMutex);
        if (g_starter)
            return g_starter(program, arguments, workingDirectory);
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // The process is detached and outlives this QProcess. True means that it started, not that it
    // went on to succeed.
    return process.startDetached();
}

} // namespace

std::optional<QList<QStringList>> DQDesktopEntryLauncher::commandLines(const QString &execValue,
                                                                       const QStringList &files, const QString &name,
                                                                       const QString &icon, const QString &entryPath)
{
    // Must come before parsing, since the quoting rules apply to the text with its general escapes
    // resolved.
    const QString command = DQDesktopEntry::unescapedValue(execValue);
    const std::optional<QList<Word>> words = ExecParser(command, name, entryPath).parse();
    if (!words || words->isEmpty())
        return std::nullopt;
    // The program is written out, never left to a field code.
    const Word &program = words->first();
    // Refuses a first word such as "%F", "%d" or "app%f", which is not a single piece of text.
    if (program.kind != WordKind::Plain || program.pieces.size() != 1 || program.pieces.first().kind != Piece::Text)
        return std::nullopt;

    QList<QStringList> lines;
    // With two files, "viewer %f" gives two lines and "viewer %F" gives one line with both.
    // Without files either gives the single line "viewer".
    if (takesSingleFile(*words) && !files.isEmpty()) {
        for (const QString &file : files)
            lines.append(expand(*words, files, file, icon));
    } else {
        // With files present this branch has no single-file code, so the file passed here is not
        // used. Without files, the empty value makes %f and %u vanish.
        lines.append(expand(*words, files, files.isEmpty() ? std::nullopt : std::optional(files.first()), icon));
    }
    // Catches a program that parsed as text but is empty, such as "".
    for (const QStringList &line : std::as_const(lines)) {
        if (line.isEmpty() || line.first().isEmpty())
            return std::nullopt;
    }
    return lines;
}

bool DQDesktopEntryLauncher::launch(const DQDesktopEntry &entry, const QStringList &files)
{
    if (!entry.isLaunchable()) {
        DQLog::format(QStringLiteral("The application %@ cannot be launched"), entry.path);
        return false;
    }
    const std::optional<QList<QStringList>> lines = commandLines(entry.exec, files, entry.name, entry.icon, entry.path);
    if (!lines) {
        DQLog::format(QStringLiteral("The command line of the application %@ is malformed"), entry.path);
        return false;
    }
    // One failed start does not stop the remaining lines, but it makes the whole result false.
    bool started = true;
    for (const QStringList &line : *lines) {
        if (!startProcess(line.first(), line.mid(1), entry.workingDirectory)) {
            DQLog::format(QStringLiteral("Failed to launch %@"), line.first());
            started = false;
        }
    }
    return started;
}

void DQDesktopEntryLauncher::setStarterForTesting(Starter starter)
{
    std::lock_guard lock(g_starterMutex);
    g_starter = std::move(starter);
}
