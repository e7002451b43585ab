#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One application's desktop entry as the program needs it: what to call it, what to show, what to
// run, and which file types it says it opens. Values are the entry's own strings with the general
// escapes (\s \n \t \r \\) resolved; "Exec" stays as written, its quoting is the launcher's business.
struct DQDesktopEntry
{
    QString desktopId; // "org.example.Viewer.desktop", subfolders joined with "-"
    QString path;      // the entry file
    QString name;      // "Name", in the current locale when the entry has a translation
    QString icon;      // a theme icon name or an absolute image path
    QString exec;
    QString workingDirectory; // "Path"
    QString version;          // an application version where the entry carries one
    QStringList mimeTypes;
    bool hidden = false;    // "Hidden": the user deleted it; it also hides entries of the same id below it
    bool noDisplay = false; // "NoDisplay": not for menus, still opens files

    // The entry at the path; none when it cannot be read or is no "[Desktop Entry]" at all.
    static std::optional<DQDesktopEntry> read(const QString &path, const QString &desktopId = QString());

    // An application that can be started here: of type Application, not hidden, with a command,
    // and a "TryExec" program (when it names one) that exists.
    bool isLaunchable() const;

    // The string escapes every desktop-entry value may hold. An unknown escape keeps its backslash,
    // so the Exec quoting can still read "\"" and "\$".
    static QString unescapedValue(const QString &value);

private:
    QString m_type;
    QString m_tryExec;
};
