/*
 * Finds the applications for a MIME type by merging desktop entries with the associations in
 * mimeapps.list files. The public calls first turn a path or type name into a QMimeType, then
 * lookUp() does the work. It loads the installed entries, builds the ordered tiers of list files,
 * and walks the type and its ancestors through those tiers, once for the default and once for the
 * full list. Nothing is cached and no state is shared: each call reads the environment and the
 * folders again.
 */
#include "platform/DQOpenWithApplications.h"

#include "platform/DQApplications.h"
#include "platform/DQPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

namespace {

// In bytes. A longer list is cut here, so its tail is ignored rather than the whole file refused.
constexpr qint64 kMaxListSize = 256 * 1024;

// Relative entries are dropped, and the fallback counts only when no absolute one is left:
// "etc:/opt/xdg" gives just "/opt/xdg", while "etc" alone gives the fallback.
QStringList absoluteFolders(const char *variable, const QString &fallback)
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    if (folders.isEmpty() && !fallback.isEmpty())
        folders << fallback;
    return folders;
}

QString configHome()
{
    // An unset variable reads as an empty string, which is not absolute, so unset and relative
    // values both end at ~/.config.
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.config");
}

// One mimeapps.list: per MIME type, the desktop ids of each of its three groups.
struct MimeAppsList
{
    QHash<QString, QStringList> added;
    QHash<QString, QStringList> removed;
    QHash<QString, QStringList> defaults;

    static MimeAppsList read(const QString &path)
    {
        MimeAppsList list;
        QFile file(path);
        // A list that is absent or unreadable counts as empty, so callers can pass candidate paths
        // without checking them.
        if (!file.open(QIODevice::ReadOnly))
            return list;
        // Null before the first header and inside any unknown group; lines met then are skipped.
        QHash<QString, QStringList> *group = nullptr;
        for (const QString &rawLine : QString::fromUtf8(file.read(kMaxListSize)).split(QLatin1Char('\n'))) {
            const QString line = rawLine.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                group = line == QLatin1String("[Added Associations]")     ? &list.added
                        : line == QLatin1String("[Removed Associations]") ? &list.removed
                        : line == QLatin1String("[Default Applications]") ? &list.defaults
                                                                          : nullptr;
                continue;
            }
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (!group || line.startsWith(QLatin1Char('#')) || equals <= 0)
                continue;
            // A key repeated within a group adds to the earlier ids instead of replacing them, so
            // file order stays the order of preference.
            QStringList ids;
            for (const QString &id : line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                ids << id.trimmed();
            (*group)[line.left(equals).trimmed()] += ids;
        }
        return list;
    }
};

// The desktop entries of every application folder, by desktop id, the first folder's winning.
// Each entry remembers the folder index it came from, so that the associations of that folder's
// mimeapps.list can go before it.
struct InstalledEntries
{
    // Launchable entries only, whereas folderOfId also holds the ids of entries that were
    // rejected.
    QHash<QString, DQDesktopEntry> byId;
    QHash<QString, int> folderOfId;
    QList<QStringList> idsByFolder; // in file-name order inside each folder

    static InstalledEntries read(const QStringList &folders)
    {
        InstalledEntries installed;
        for (int index = 0; index < folders.size(); ++index) {
            const QDir folder(folders.at(index));
            QStringList relativePaths;
            QDirIterator it(folder.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                relativePaths << folder.relativeFilePath(it.next());
            // Directory iteration has no defined order; sorting makes the result repeatable and
            // settles which file wins when two in one folder yield the same id.
            relativePaths.sort();
            QStringList ids;
            for (const QString &relative : std::as_const(relativePaths)) {
                // A subfolder becomes part of the id: "kde/viewer.desktop" is known as
                // "kde-viewer.desktop".
                const QString id = QString(relative).replace(QLatin1Char('/'), QLatin1Char('-'));
                if (installed.folderOfId.contains(id))
                    continue;
                // Claimed before the entry is read, so one that is hidden or fails to parse still
                // blocks the same id in later folders.
                installed.folderOfId.insert(id, index);
                const std::optional<DQDesktopEntry> entry = DQDesktopEntry::read(folder.filePath(relative), id);
                if (entry && entry->isLaunchable()) {
                    installed.byId.insert(id, *entry);
                    ids << id;
                }
            }
            installed.idsByFolder.append(ids);
        }
        return installed;
    }
};

// The MIME type and everything it derives from, nearest first, with the type's aliases beside it.
QStringList typeChain(const QMimeType &type)
{
    QStringList chain{type.name()};
    chain << type.aliases() << type.allAncestors();
    chain.removeDuplicates();
    return chain;
}

// One tier of the lookup: its mimeapps.list files (desktop-specific first) and, for a data folder,
// the index of its application folder.
struct Tier
{
    QStringList listPaths;
    // Stays -1 for configuration folders, which hold lists but no desktop entries.
    int applicationFolder = -1;
};

QStringList desktopNames()
{
    QStringList names;
    // "ubuntu:GNOME" gives "ubuntu" and "gnome", so ubuntu-mimeapps.list is read before
    // gnome-mimeapps.list.
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << name.toLower();
    return names;
}

QStringList listsInFolder(const QString &folder)
{
    QStringList paths;
    for (const QString &desktop : desktopNames())
        paths << DQPath::appendingPathComponent(folder, desktop + QStringLiteral("-mimeapps.list"));
    paths << DQPath::appendingPathComponent(folder, QStringLiteral("mimeapps.list"));
    return paths;
}

QList<Tier> tiers()
{
    QList<Tier> tiers;
    tiers.append(Tier{listsInFolder(configHome()), -1});
    for (const QString &folder : absoluteFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        tiers.append(Tier{listsInFolder(folder), -1});
    const QStringList applicationFolders = DQApplications::applicationFolders();
    // The index is used in InstalledEntries::idsByFolder, so both must be built from the same
    // folder list in the same order.
    for (int index = 0; index < applicationFolders.size(); ++index)
        tiers.append(Tier{listsInFolder(applicationFolders.at(index)), index});
    return tiers;
}

DQOpenWithApplications::Applications lookUp(const QMimeType &type)
{
    DQOpenWithApplications::Applications result;
    if (!type.isValid())
        return result;
    const InstalledEntries installed = InstalledEntries::read(DQApplications::applicationFolders());
    const QList<Tier> allTiers = tiers();
    // Runs parallel to allTiers. Parsed once up front because each name in the chain consults
    // every list, in both passes.
    QList<QList<MimeAppsList>> lists;
    for (const Tier &tier : allTiers) {
        QList<MimeAppsList> tierLists;
        for (const QString &path : tier.listPaths)
            tierLists.append(MimeAppsList::read(path));
        lists.append(tierLists);
    }
    const QStringList chain = typeChain(type);

    // An explicit default for the type or, failing that, for the nearest type it derives from.
    for (const QString &name : chain) {
        // Names are the outer loop, so a default for the exact type in the last tier beats a
        // default for its ancestor in the first.
        for (const QList<MimeAppsList> &tierLists : std::as_const(lists)) {
            for (const MimeAppsList &list : tierLists) {
                for (const QString &id : list.defaults.value(name)) {
                    // The first installed id wins; ids of applications that are not installed are
                    // passed over.
                    if (!result.defaultApplication && installed.byId.contains(id))
                        result.defaultApplication = installed.byId.value(id);
                }
            }
        }
        if (result.defaultApplication)
            break;
    }

    QSet<QString> listed;
    // Keeps an application at the first place it is found, so a match on the type itself outranks
    // a later match on an ancestor.
    auto append = [&](const QString &id) {
        if (listed.contains(id) || !installed.byId.contains(id))
            return;
        listed.insert(id);
        result.applications.append(installed.byId.value(id));
    };
    for (const QString &name : chain) {
        // A removal counts for the lists below the one that names it, and for the entries.
        QSet<QString> removed;
        // The removed set starts empty for each name: a removal for one type does not touch
        // associations with its ancestors.
        for (int tier = 0; tier < allTiers.size(); ++tier) {
            for (const MimeAppsList &list : lists.at(tier)) {
                // Additions are handled before the same list's removals, so an id named in both
                // groups of one list is kept.
                for (const QString &id : list.added.value(name)) {
                    if (!removed.contains(id))
                        append(id);
                }
                for (const QString &id : list.removed.value(name))
                    removed.insert(id);
            }
            const int folder = allTiers.at(tier).applicationFolder;
            if (folder < 0)
                continue;
            // Entries come after their own folder's lists, which can therefore reorder or remove
            // them.
            for (const QString &id : installed.idsByFolder.at(folder)) {
                if (!removed.contains(id) && installed.byId.value(id).mimeTypes.contains(name))
                    append(id);
            }
        }
    }

    if (result.defaultApplication) {
        // A default needs no association with the type; if the walk did not find it, it goes to
        // the front. One already listed keeps its place.
        const QString defaultId = result.defaultApplication->desktopId;
        if (!listed.contains(defaultId))
            result.applications.prepend(*result.defaultApplication);
    } else if (!result.applications.isEmpty()) {
        // Without an explicit default the most preferred association serves, so the default is
        // empty only when the list is too.
        result.defaultApplication = result.applications.first();
    }
    return result;
}

} // namespace

DQOpenWithApplications::Applications DQOpenWithApplications::applicationsForFile(const QString &path)
{
    // The default match mode weighs the file's content as well as its name.
    return lookUp(QMimeDatabase().mimeTypeForFile(path));
}

DQOpenWithApplications::Applications DQOpenWithApplications::applicationsForMimeType(const QString &mimeType)
{
    // An unknown name gives an invalid type, for which lookUp() answers an empty result.
    return lookUp(QMimeDatabase().mimeTypeForName(mimeType));
}

std::optional<DQDesktopEntry> DQOpenWithApplications::applicationWithDesktopId(const QString &desktopId)
{
    const InstalledEntries installed = InstalledEntries::read(DQApplications::applicationFolders());
    // Only launchable entries are found: an id whose first entry is hidden answers nothing, even
    // if a later folder has a usable one.
    const auto found = installed.byId.constFind(desktopId);
    if (found == installed.byId.constEnd())
        return std::nullopt;
    return *found;
}

QStringList DQOpenWithApplications::mimeAppsListPaths()
{
    // Candidate paths, listed whether or not the files exist.
    QStringList paths;
    for (const Tier &tier : tiers())
        paths << tier.listPaths;
    return paths;
}
