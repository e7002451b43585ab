#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct DQDesktopEntry;

// Starts the application of a desktop entry with files to open. The entry's "Exec" line becomes an
// argument list by the desktop entry rules (quoting, escapes, field codes) and the program is started
// directly, never through a shell, so no file name can turn into a command. A line that breaks the
// rules is refused rather than guessed at.
class DQDesktopEntryLauncher
{
public:
    // Starts one process; answers whether it could be started.
    using Starter =
        std::function<bool(const QString &program, const QStringList &arguments, const QString &workingDirectory)>;

    // The command lines for an Exec value as stored in the entry (general escapes unresolved).
    // %f %F are local paths, %u %U file URLs; a line with %f or %u opens several files with one
    // command per file. %i is "--icon <icon>" (nothing without an icon), %c the name, %k the entry
    // file, %% a percent sign; the retired codes (%d %D %n %N %v %m) vanish. None for a malformed
    // line: an open quote, a quote inside a word, an unquoted reserved character, a bad escape, a
    // field code inside quotes, an unknown code, a list code inside a word, or no program.
    static std::optional<QList<QStringList>> commandLines(const QString &execValue, const QStringList &files,
                                                          const QString &name = QString(),
                                                          const QString &icon = QString(),
                                                          const QString &entryPath = QString());

    // Starts the entry's application with the files; false when the entry cannot be launched, its
    // Exec line is malformed, or a process failed to start.
    static bool launch(const DQDesktopEntry &entry, const QStringList &files);

    // Tests record the processes instead of starting them; an empty function restores the real start.
    static void setStarterForTesting(Starter starter);
};
