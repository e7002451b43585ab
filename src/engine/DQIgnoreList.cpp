/*
 * Keeps the lists of folders, extension groups and files that a scan leaves out, and falls back on
 * a bundled property list when the user defaults hold none. Edits change only the lists in memory;
 * synchronize writes them to the user defaults. A scan does not read the live lists:
 * updateExcludeList gathers them with the bundled rules into a constant snapshot. One mutex guards
 * the shared state. Methods whose names end in Locked expect the caller to hold it, and the others
 * take it before calling them.
 */
#include "engine/DQIgnoreList.h"

#include "engine/DQHomePaths.h"
#include "engine/services/DQStringAdditions.h"
#include "platform/DQBundle.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQPropertyList.h"
#include "platform/DQStringFormat.h"
#include "platform/DQUserDefaults.h"

namespace {

// These spellings, odd ones included, are the keys of the saved and bundled lists; with another
// spelling the existing entries would no longer be found. The last key is used twice: inside the
// bundled list, and as a user default of its own beside the saved lists.
const QString ignoreListKey = QStringLiteral("IgnoreList");
const QString directoriesKey = QStringLiteral("Directories");
const QString extentionsGroupsKey = QStringLiteral("ExtentionsGroups");
const QString filePathesKey = QStringLiteral("FilePathes");
const QString regexpKey = QStringLiteral("IgnoreRegexpString");

// The non-empty texts of a list, in order. An entry that is missing gives an empty list, and an
// element that has no text form is dropped.
QStringList stringList(const QVariant &value)
{
    QStringList strings;
    for (const QVariant &element : value.toList()) {
        const QString text = element.toString();
        if (!text.isEmpty())
            strings.append(text);
    }
    return strings;
}

} // namespace

DQIgnoreList &DQIgnoreList::sharedIgnoreList()
{
    static DQIgnoreList shared(DQUserDefaults::standard(), bundledResourcePath());
    return shared;
}

DQIgnoreList::DQIgnoreList(DQUserDefaults &userDefaults, const QString &resourcePath)
    : m_userDefaults(userDefaults), m_resourcePath(resourcePath)
{
    initIgnoreList();
}

QString DQIgnoreList::bundledResourcePath()
{
    return DQBundle::pathForResource(QStringLiteral("IgnoreList"), QStringLiteral("plist"));
}

void DQIgnoreList::initIgnoreList()
{
    const QVariant stored = m_userDefaults.objectForKey(ignoreListKey);
    // Without a saved map, the defaults are loaded and saved at once. This happens before the lock
    // is taken, because the reset takes it itself. A saved map that lacks one of the keys leaves
    // that list empty; it is not filled from the defaults.
    if (stored.typeId() != QMetaType::QVariantMap) {
        resetExcludeItemsToDefaults();
        return;
    }
    const QVariantMap lists = stored.toMap();
    std::lock_guard lock(m_mutex);
    m_excludePathsList = lists.value(directoriesKey).toList();
    m_excludeExtentionsGroups = lists.value(extentionsGroupsKey).toList();
    m_excludeFilesList = lists.value(filePathesKey).toList();
}

std::optional<QVariantMap> DQIgnoreList::defaultIgnoreList()
{
    std::lock_guard lock(m_mutex);
    return defaultIgnoreListLocked();
}

std::optional<QVariantMap> DQIgnoreList::defaultIgnoreListLocked()
{
    // Only a successful read is kept. After a failure the next call tries the file again, and logs
    // again if it still cannot be read.
    if (m_defaultIgnoreList)
        return m_defaultIgnoreList;
    const QVariant list = m_resourcePath.isEmpty() ? QVariant() : DQPropertyList::readFile(m_resourcePath);
    if (list.typeId() != QMetaType::QVariantMap) {
        DQLog::format(QStringLiteral("Failed to initialize ignore list at path %@"),
                      m_resourcePath.isEmpty() ? QStringLiteral("IgnoreList.plist") : m_resourcePath);
        return std::nullopt;
    }
    m_defaultIgnoreList = list.toMap();
    return m_defaultIgnoreList;
}

void DQIgnoreList::synchronize()
{
    QVariantMap lists;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock so that the three lists written belong to the same moment.
        lists = storedFormLocked();
    }
    save(lists);
}

// Must use the same keys that initIgnoreList reads. The user's expression is not part of this map.
QVariantMap DQIgnoreList::storedFormLocked() const
{
    return {{directoriesKey, m_excludePathsList},
            {extentionsGroupsKey, m_excludeExtentionsGroups},
            {filePathesKey, m_excludeFilesList}};
}

void DQIgnoreList::save(const QVariantMap &lists)
{
    // Outside our lock: the store announces the change synchronously, and whoever listens may
    // well ask us for the lists again.
    m_userDefaults.setObject(ignoreListKey, lists);
    m_userDefaults.synchronize();
}

void DQIgnoreList::resetExcludeItemsToDefaults()
{
    QVariantMap lists;
    {
        std::lock_guard lock(m_mutex);
        lists = resetLocked();
    }
    save(lists);
}

QVariantMap DQIgnoreList::resetLocked()
{
    // Forgetting the kept copy makes the next line read the resource file again. If that fails,
    // all three lists become empty.
    m_defaultIgnoreList.reset();
    const QVariantMap defaults = defaultIgnoreListLocked().value_or(QVariantMap());
    m_excludePathsList = defaults.value(directoriesKey).toList();
    m_excludeExtentionsGroups = defaults.value(extentionsGroupsKey).toList();
    m_excludeFilesList = defaults.value(filePathesKey).toList();
    return storedFormLocked();
}

std::shared_ptr<const DQIgnoreListSnapshot> DQIgnoreList::updateExcludeList(const QStringList &rootPaths)
{
    // Everything is collected under one lock, so an edit made meanwhile is either wholly in this
    // snapshot or left for the next one.
    DQIgnoreListSnapshot::Sources sources;
    {
        std::lock_guard lock(m_mutex);
        const QVariantMap defaults = defaultIgnoreListLocked().value_or(QVariantMap());
        sources.excludePathsList = m_excludePathsList;
        sources.excludeFilesList = m_excludeFilesList;
        sources.excludeExtentionsGroups = m_excludeExtentionsGroups;
        sources.systemPaths = systemPathsLocked();
        sources.fileNames = stringList(defaults.value(QStringLiteral("FileNames")));
        sources.bundleFiles = stringList(defaults.value(QStringLiteral("BundleFiles")));
        sources.unremovableExtentions = stringList(defaults.value(QStringLiteral("UnremovableExtentions")));
        sources.unremovableFolders = unremovableFoldersLocked();
        sources.regexPattern = additionalRegexStringLocked();
        // A resolver that was set takes precedence. Otherwise a new one is made for each snapshot,
        // so it knows the volumes mounted at this moment.
        sources.volumePathForPath = m_volumePathResolver ? m_volumePathResolver : mountTableResolver();
    }
    sources.userLibraryPathLowercase = DQHomePaths::userLibraryPathLowercase();
    // Built outside the lock: compiling the expression and looking up volumes must not hold up
    // the main thread's edits.
    return std::make_shared<const DQIgnoreListSnapshot>(sources, rootPaths);
}

QVariantList DQIgnoreList::excludePathsList() const
{
    std::lock_guard lock(m_mutex);
    return m_excludePathsList;
}

QVariantList DQIgnoreList::excludeFilesList() const
{
    std::lock_guard lock(m_mutex);
    return m_excludeFilesList;
}

QVariantList DQIgnoreList::excludeExtentionsGroups() const
{
    std::lock_guard lock(m_mutex);
    return m_excludeExtentionsGroups;
}

// Changes memory only, like the other setters and the two add methods: the new list is lost at
// exit unless synchronize follows.
void DQIgnoreList::setExcludePathsList(const QVariantList &list)
{
    std::lock_guard lock(m_mutex);
    m_excludePathsList = list;
}

void DQIgnoreList::setExcludeFilesList(const QVariantList &list)
{
    std::lock_guard lock(m_mutex);
    m_excludeFilesList = list;
}

void DQIgnoreList::setExcludeExtentionsGroups(const QVariantList &list)
{
    std::lock_guard lock(m_mutex);
    m_excludeExtentionsGroups = list;
}

// Appends without looking for an equal record, so adding the same one twice lists it twice.
void DQIgnoreList::addToExcludePathsList(const QVariantMap &record)
{
    std::lock_guard lock(m_mutex);
    m_excludePathsList.append(record);
}

void DQIgnoreList::addToExcludeFilesList(const QVariantMap &record)
{
    std::lock_guard lock(m_mutex);
    m_excludeFilesList.append(record);
}

QStringList DQIgnoreList::systemPaths()
{
    std::lock_guard lock(m_mutex);
    return systemPathsLocked();
}

QStringList DQIgnoreList::systemPathsLocked()
{
    QStringList paths;
    const QVariantMap defaults = defaultIgnoreListLocked().value_or(QVariantMap());
    // Unlike the plain text lists, these entries are maps, and the path is the text under "Value";
    // an entry without one is skipped.
    for (const QVariant &record : defaults.value(QStringLiteral("SystemPaths")).toList()) {
        const QString path = record.toMap().value(QStringLiteral("Value")).toString();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

QStringList DQIgnoreList::unremovableFolders()
{
    std::lock_guard lock(m_mutex);
    return unremovableFoldersLocked();
}

QStringList DQIgnoreList::unremovableFoldersLocked()
{
    // The tildes are expanded once and the result is kept for later calls.
    if (!m_unremovableFolders) {
        const std::optional<QVariantMap> defaults = defaultIgnoreListLocked();
        if (!defaults)
            return {}; // tried again once the resource list can be read
        QStringList folders;
        for (const QString &folder : stringList(defaults->value(QStringLiteral("UnremovableFolders"))))
            folders.append(DQPath::expandingTilde(folder));
        m_unremovableFolders = folders;
    }
    return *m_unremovableFolders;
}

bool DQIgnoreList::isFolderForbiddenToRemove(const QString &path)
{
    // Matches whole paths, case included: if "/Data" is listed, "/Data/Sub" is not forbidden by
    // it.
    return unremovableFolders().contains(path);
}

QString DQIgnoreList::additionalRegexString()
{
    std::lock_guard lock(m_mutex);
    return additionalRegexStringLocked();
}

QString DQIgnoreList::additionalRegexStringLocked()
{
    // The user's expression counts only beside a bundled one; without the bundled text the result
    // is empty. With "a" bundled and "b" from the user the result is "(a)|(b)", which matches
    // where either does.
    const QString resourceText = defaultIgnoreListLocked().value_or(QVariantMap()).value(regexpKey).toString();
    if (resourceText.isEmpty())
        return {};
    const QString userText = m_userDefaults.stringForKey(regexpKey);
    if (userText.isEmpty())
        return resourceText;
    return DQStringFormat::format(QStringLiteral("(%@)|(%@)"), {resourceText, userText});
}

QVariantMap DQIgnoreList::generateNewExcludeGroupWithExtensions(const QStringList &extensions)
{
    // Only builds the record; the caller has to put it into the list. Every new group gets the
    // same ID, so the ID cannot tell two of them apart.
    return {{QStringLiteral("ID"), qint64(-1)},
            {QStringLiteral("Enabled"), true},
            {QStringLiteral("Extentions"), QVariant(extensions).toList()}};
}

// One enabled record for each URL, in the same order, with duplicates kept.
QVariantList DQIgnoreList::pathsRecordsWithURLs(const QList<QUrl> &urls)
{
    QVariantList records;
    records.reserve(urls.size());
    for (const QUrl &url : urls)
        records.append(
            QVariantMap{{QStringLiteral("Value"), DQPath::fromFileURL(url)}, {QStringLiteral("Enabled"), true}});
    return records;
}

// Takes effect with the next updateExcludeList. Passing an empty function brings back the mount
// table.
void DQIgnoreList::setVolumePathResolver(std::function<QString(const QString &)> resolver)
{
    std::lock_guard lock(m_mutex);
    m_volumePathResolver = std::move(resolver);
}

std::function<QString(const QString &)> DQIgnoreList::mountTableResolver()
{
    // The mount table is read once for all the roots of a scan: thousands of dropped folders
    // would otherwise read it thousands of times.
    return [volumes = DQFileSystem::mountedVolumes()](const QString &path) {
        // Climbs to the nearest folder that exists: for "/mnt/a/b/c" with "b" gone it asks about
        // "/mnt/a". Stopping at "/" or at an empty path ends the loop when nothing on the way
        // exists.
        QString existing = path;
        while (!existing.isEmpty() && existing != QLatin1String("/") &&
               !DQFileSystem::exists(existing, DQFileSystem::Links::Follow))
            existing = DQPath::deletingLastPathComponent(existing);
        const std::optional<DQFileSystem::Volume> volume = DQFileSystem::volumeOf(existing, volumes);
        return volume ? volume->mountPoint : QString();
    };
}

QString DQIgnoreList::volumePathOfExistingAncestor(const QString &path)
{
    // A root that vanished (or a path typed by hand) has no volume of its own; the volume of its
    // nearest existing folder is where it would lie.
    QString existing = path;
    while (!existing.isEmpty() && existing != QLatin1String("/") &&
           !DQFileSystem::exists(existing, DQFileSystem::Links::Follow))
        existing = DQPath::deletingLastPathComponent(existing);
    // The volume is looked up for this one path, with no mount table kept between calls as in
    // mountTableResolver. A path that has shrunk to nothing gives an empty result.
    return existing.isEmpty() ? QString() : DQStringAdditions::volumePath(existing);
}
