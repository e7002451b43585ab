/*
 * Turns a desktop entry file into a DQDesktopEntry. read() takes the key-value map from
 * DQApplications, picks the translated name and resolves the escapes of most strings, but leaves
 * "Exec" raw for the launcher. isLaunchable() then judges the filled fields. The type and
 * "TryExec" are private and set only by read(), so an entry built by hand is never launchable.
 */
#include "platform/DQDesktopEntry.h"

#include "platform/DQApplications.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>

namespace {

// "Name[de_DE]", then "Name[de]", then "Name", as the entry rules pick a translated key.
QString localizedValue(const QHash<QString, QString> &values, const QString &key)
{
    const QString locale = QLocale().name(); // "de_DE"
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    for (const QString &candidate : {key + QLatin1Char('[') + locale + QLatin1Char(']'),
                                     key + QLatin1Char('[') + language + QLatin1Char(']'), key}) {
        const auto found = values.constFind(candidate);
        // An empty translation counts as missing: with "Name[de]=" the search goes on to plain
        // "Name".
        if (found != values.constEnd() && !found->isEmpty())
            return *found;
    }
    return {};
}

// Only the exact lower-case word counts; "True", "1" and a missing key are all false.
bool isTrue(const QString &value)
{
    return value == QLatin1String("true");
}

} // namespace

std::optional<DQDesktopEntry> DQDesktopEntry::read(const QString &path, const QString &desktopId)
{
    const QHash<QString, QString> values = DQApplications::desktopEntryValues(path);
    if (values.isEmpty())
        return std::nullopt;
    DQDesktopEntry entry;
    // The file name alone knows nothing of subfolders, so a caller that wants them in the id must
    // pass it.
    entry.desktopId = desktopId.isEmpty() ? QFileInfo(path).fileName() : desktopId;
    entry.path = path;
    entry.name = unescapedValue(localizedValue(values, QStringLiteral("Name")));
    entry.icon = unescapedValue(values.value(QStringLiteral("Icon")));
    // Kept raw because commandLines() resolves the escapes itself. Doing it here too would halve
    // the backslashes twice.
    entry.exec = values.value(QStringLiteral("Exec"));
    entry.workingDirectory = unescapedValue(values.value(QStringLiteral("Path")));
    // Desktop entries have no version key of their own ("Version" is the entry format's); AppImages
    // write theirs.
    entry.version = unescapedValue(values.value(QStringLiteral("X-AppImage-Version")));
    // The list usually ends with a semicolon; skipping empty parts keeps "text/plain;image/png;"
    // at two types.
    for (const QString &type : values.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        entry.mimeTypes << type.trimmed();
    entry.hidden = isTrue(values.value(QStringLiteral("Hidden")));
    entry.noDisplay = isTrue(values.value(QStringLiteral("NoDisplay")));
    entry.m_type = values.value(QStringLiteral("Type"));
    entry.m_tryExec = unescapedValue(values.value(QStringLiteral("TryExec")));
    return entry;
}

bool DQDesktopEntry::isLaunchable() const
{
    if (m_type != QLatin1String("Application") || hidden || exec.trimmed().isEmpty())
        return false;
    if (m_tryExec.isEmpty())
        return true;
    // An absolute path is tested directly, and isFile() rules out folders, which carry execute
    // bits too. A bare name is searched for in PATH.
    if (QFileInfo(m_tryExec).isAbsolute()) {
        const QFileInfo program(m_tryExec);
        return program.isFile() && program.isExecutable();
    }
    return !QStandardPaths::findExecutable(m_tryExec).isEmpty();
}

// Works in one pass from left to right: "a\sb\q" becomes "a b\q", and a doubled backslash before
// "n" gives one backslash and the letter, not a line break.
QString DQDesktopEntry::unescapedValue(const QString &value)
{
    static const QHash<QChar, QChar> escapes{{u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'\\', u'\\'}};
    QString result;
    result.reserve(value.size());
    qsizetype i = 0;
    while (i < value.size()) {
        const qsizetype backslash = value.indexOf(QLatin1Char('\\'), i);
        // Without a further backslash, or with a lone one at the very end, the rest is copied as
        // it stands.
        if (backslash < 0 || backslash + 1 == value.size()) {
            result += QStringView(value).mid(i);
            break;
        }
        result += QStringView(value).mid(i, backslash - i);
        const QChar escaped = value.at(backslash + 1);
        const auto known = escapes.constFind(escaped);
        if (known != escapes.constEnd())
            result += *known;
        else
            result += QStringView(value).mid(backslash, 2);
        // Steps over both characters, so the second backslash of a pair cannot start another
        // escape.
        i = backslash + 2;
    }
    return result;
}
