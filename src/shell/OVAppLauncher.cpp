/*
 * Turns an application identifier into a running process. The launch path looks up the desktop
 * entry, reads its Exec, Name and Icon values, builds an argument list and hands that to QProcess.
 * Exec text passes through three steps whose order matters: string escapes are undone first, then
 * the text is cut into words by its quotes, and field codes are expanded last, so that a name or
 * path with spaces put in for a code stays one argument. A failed lookup, parse or start ends in a
 * log line and false.
 */
#include "shell/OVAppLauncher.h"

#include "platform/DQApplications.h"
#include "platform/DQLog.h"

#include <QFile>
#include <QProcess>

namespace {

// Desktop entries are a few kilobytes; a huge file is not one.

// The escapes every string value of a desktop entry may use.
QString unescapeString(const QString &value)
{
    // Escapes are undone only once: four backslashes in the file become two here, and splitWords()
    // makes one of them. A backslash at the very end has no partner and is kept.
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result += QLatin1Char(' ');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        default:
            // "\\" and the Exec quoting escapes ("\"", "\$", ...) keep their backslash for the
            // second step, which reads the quotes.
            if (next == QLatin1Char('\\'))
                result += QLatin1Char('\\');
            else
                result += QLatin1Char('\\') + QString(next);
            break;
        }
    }
    return result;
}

struct Word
{
    QString text;
    // Set when any part of the word stood in quotes; execArguments() then no longer treats a bare
    // field code as a list of values.
    bool quoted = false;
};

// Cuts at blanks outside quotes and drops the quotes themselves: a"b c"d gives the one word ab cd.
// An empty command gives an empty list, while an open quote gives no value.
std::optional<QList<Word>> splitWords(const QString &command)
{
    QList<Word> words;
    Word current;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < command.size()) {
                current.text += command.at(++i);
            } else {
                current.text += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words.append(current);
            current = Word();
            inWord = false;
            continue;
        }
        // Set before the quote is looked at, so that "" yields an empty argument instead of
        // vanishing.
        inWord = true;
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            current.quoted = true;
        } else if (c == QLatin1Char('\\') && i + 1 < command.size()) {
            current.text += command.at(++i);
        } else {
            current.text += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inWord)
        words.append(current);
    return words;
}

} // namespace

OVAppLauncher &OVAppLauncher::sharedInstance()
{
    static OVAppLauncher instance;
    return instance;
}

bool OVAppLauncher::launchAndWaitAppWithBundle(const QString &bundleIdentifier, bool inBackground)
{
    (void)inBackground;
    const QString entryPath = DQApplications::pathForApplicationWithIdentifier(bundleIdentifier);
    if (entryPath.isEmpty()) {
        DQLog::format(QStringLiteral("Failed to find app with name %@"), bundleIdentifier);
        return false;
    }
    // Only Exec is passed still escaped, because execArguments() undoes its escapes itself.
    const std::optional<QStringList> command =
        execArguments(desktopEntryValue(entryPath, QStringLiteral("Exec")),
                      unescapeString(desktopEntryValue(entryPath, QStringLiteral("Name"))),
                      unescapeString(desktopEntryValue(entryPath, QStringLiteral("Icon"))), entryPath);
    // first() relies on execArguments() giving a value only when there is a program. Success means
    // the process was started and says nothing of how it fares afterwards.
    if (!command || !QProcess::startDetached(command->first(), command->mid(1))) {
        DQLog::format(QStringLiteral("Failed to launch app with name %@ at path %@"), bundleIdentifier, entryPath);
        return false;
    }
    return true;
}

std::optional<QStringList> OVAppLauncher::execArguments(const QString &execValue, const QString &name,
                                                        const QString &icon, const QString &entryPath)
{
    const std::optional<QList<Word>> words = splitWords(unescapeString(execValue));
    if (!words)
        return std::nullopt;

    // With the name My Photos and the icon cam, viewer --title=%c %i %f becomes viewer, --title=My
    // Photos, --icon, cam.
    QStringList arguments;
    for (const Word &word : *words) {
        // A word that is only a field code stands for a list of values (or none) in its place.
        if (!word.quoted && word.text.size() == 2 && word.text.at(0) == QLatin1Char('%')) {
            switch (word.text.at(1).unicode()) {
            case 'i':
                if (!icon.isEmpty())
                    arguments << QStringLiteral("--icon") << icon;
                continue;
            case 'c':
                arguments << name;
                continue;
            case 'k':
                arguments << entryPath;
                continue;
            case '%':
                arguments << QStringLiteral("%");
                continue;
            default:
                // Files and URLs (%f %F %u %U) and the deprecated codes: nothing to open here.
                continue;
            }
        }
        QString expanded;
        for (qsizetype i = 0; i < word.text.size(); ++i) {
            const QChar c = word.text.at(i);
            // A percent sign at the end of a word stays: 100% is passed as it is, and 50%% becomes
            // 50%. Inserted names and paths are not searched for codes again.
            if (c != QLatin1Char('%') || i + 1 == word.text.size()) {
                expanded += c;
                continue;
            }
            const QChar code = word.text.at(++i);
            if (code == QLatin1Char('%'))
                expanded += QLatin1Char('%');
            else if (code == QLatin1Char('c'))
                expanded += name;
            else if (code == QLatin1Char('k'))
                expanded += entryPath;
            // Any other code inside a word expands to nothing.
        }
        arguments << expanded;
    }
    // An Exec of just %f leaves no arguments, and "%f" in quotes leaves one empty word; neither
    // names a program.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    return arguments;
}

QString OVAppLauncher::desktopEntryValue(const QString &entryPath, const QString &key)
{
    return DQApplications::desktopEntryValues(entryPath).value(key);
}
