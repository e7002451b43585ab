/*
 * Keeps offer pages on disk and picks one by language. Both pagePath() and clear() go through
 * folder(), so even looking for a page or emptying the cache can create the directory.
 * needsRefresh() compares addresses without looking at the disk, so its caller must remember which
 * address the stored pages came from.
 */
#include "major-upgrade/BRUpgradeViewCache.h"

#include "platform/DQStandardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

const QString BRUpgradeViewCache::PageName = QStringLiteral("standard.html");

BRUpgradeViewCache::BRUpgradeViewCache(const QString &folder)
    : m_folder(folder.isEmpty() ? DQStandardFolders::applicationSupport() + QStringLiteral("/UpgradeView")
                                : QDir::cleanPath(folder))
{}

QString BRUpgradeViewCache::folder() const
{
    // Permissions are narrowed only just after creation; an existing folder keeps its own. The
    // path is returned even when mkpath() fails.
    if (!QFileInfo::exists(m_folder) && QDir().mkpath(m_folder))
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return m_folder;
}

bool BRUpgradeViewCache::needsRefresh(bool useWebPage, const QString &viewURL, const QString &cachedURL)
{
    return useWebPage && viewURL != cachedURL;
}

QStringList BRUpgradeViewCache::preferredLocalizations()
{
    QStringList languages;
    for (const QString &language : QLocale::system().uiLanguages()) {
        // Cuts off script and region: "de-DE" and "de_AT" both become "de", kept once at its first
        // position.
        const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (!code.isEmpty() && !languages.contains(code))
            languages.append(code);
    }
    return languages;
}

QString BRUpgradeViewCache::pagePath(const QStringList &localizations) const
{
    const QDir cache(folder());
    // Only the first entry counts: for "fr", "de" without an "fr" folder, the search goes on to
    // "en", not "de".
    const QString wanted = localizations.value(0, QStringLiteral("en"));
    // A localization names a folder of ours; anything that could step elsewhere is not one.
    const auto isFolder = [&cache](const QString &name) {
        return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..") &&
               name != QLatin1String(".") && QFileInfo(cache.filePath(name)).isDir();
    };
    QString page;
    if (isFolder(wanted))
        page = cache.filePath(wanted + QLatin1Char('/') + PageName);
    else if (isFolder(QStringLiteral("en")))
        page = cache.filePath(QStringLiteral("en/") + PageName);
    else
        page = cache.filePath(PageName);
    // The folder is already chosen here, so a localization folder lacking the page gives an empty
    // result, not the "en" page.
    return QFileInfo(page).isFile() ? page : QString();
}

bool BRUpgradeViewCache::clear() const
{
    QDir cache(folder());
    // One failure does not end the loop: each removal stands left of the &&, so it runs even once
    // this is false.
    bool cleared = true;
    const QFileInfoList entries =
        cache.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link is removed itself, never what it points to.
        if (entry.isDir() && !entry.isSymLink())
            cleared = QDir(entry.filePath()).removeRecursively() && cleared;
        else
            cleared = QFile::remove(entry.filePath()) && cleared;
    }
    return cleared;
}
