#pragma once

#include "engine/DQIgnoreListSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DQUserDefaults;

// The keeper of the exclusion rules: the user's three editable lists (excluded folders, files
// and extension groups, stored under "IgnoreList" in the user defaults) and the fixed rules that
// ship with the program in the "IgnoreList" property list (system locations, file names, the
// exclusion expression, bundle markers, unremovable extensions and folders).
//
// The lists are edited on the main thread (preferences window, results browser) while a scan's
// worker may be preparing; every member takes the object's lock. A scan never asks the live lists:
// updateExcludeList() hands it a snapshot frozen at that moment (see DQIgnoreListSnapshot).
//
// A path record is {"Enabled": bool, "Value": path, may begin with "~"}; an extension group is
// {"Enabled": bool, "Extentions": [lower-case extensions without the dot], "ID": number}.
class DQIgnoreList
{
public:
    // The program's rules over the standard user defaults and the bundled resource list.
    static DQIgnoreList &sharedIgnoreList();

    // Rules over the given store and resource list (tests, tools). Loads the user lists at once;
    // when the store holds none, they are reset from the resource list and saved.
    DQIgnoreList(DQUserDefaults &userDefaults, const QString &resourcePath);

    DQIgnoreList(const DQIgnoreList &) = delete;
    DQIgnoreList &operator=(const DQIgnoreList &) = delete;

    // ":/..." path of the bundled "IgnoreList.plist" (empty when it is missing).
    static QString bundledResourcePath();

    // The resource list, read on first use; no value (and a log line) when it cannot be read, in
    // which case the next use tries again.
    std::optional<QVariantMap> defaultIgnoreList();

    // Stores the three user lists under "IgnoreList" and writes the defaults file.
    void synchronize();
    // Replaces the three user lists with the resource list's (re-read) and saves them.
    void resetExcludeItemsToDefaults();

    // A scan's preparation: freezes the lists as they stand now and adds, for each root, the
    // system locations and user-excluded folders that concern it. Call once per scan, with the
    // roots as the walk will see them.
    std::shared_ptr<const DQIgnoreListSnapshot> updateExcludeList(const QStringList &rootPaths);

    // The user lists, by value; the setters replace a list as a whole.
    QVariantList excludePathsList() const;        // "Directories"
    QVariantList excludeFilesList() const;        // "FilePathes"
    QVariantList excludeExtentionsGroups() const; // "ExtentionsGroups"
    void setExcludePathsList(const QVariantList &list);
    void setExcludeFilesList(const QVariantList &list);
    void setExcludeExtentionsGroups(const QVariantList &list);
    // Appends one record under the lock, so an entry added from the results browser cannot be lost
    // to an edit of the same list from elsewhere. In memory only until synchronize().
    void addToExcludePathsList(const QVariantMap &record);
    void addToExcludeFilesList(const QVariantMap &record);

    // The "Value" of each of the resource list's "SystemPaths" records.
    QStringList systemPaths();
    // The resource list's "UnremovableFolders" with "~" replaced by the real home, built once.
    QStringList unremovableFolders();
    bool isFolderForbiddenToRemove(const QString &path);
    // The exclusion expression's text: the resource list's, joined with the user default
    // "IgnoreRegexpString" as "(resource)|(user)" when that is set; empty when the resource list
    // has none (the user's expression alone is not used).
    QString additionalRegexString();

    // {"ID": -1, "Enabled": true, "Extentions": extensions}.
    static QVariantMap generateNewExcludeGroupWithExtensions(const QStringList &extensions);
    // One enabled path record per file URL, in order.
    static QVariantList pathsRecordsWithURLs(const QList<QUrl> &urls);

    // Where system locations are repeated for a root: the mount point holding it. Tests put
    // made-up volumes here; an empty function restores the real lookup.
    void setVolumePathResolver(std::function<QString(const QString &path)> resolver);

private:
    void initIgnoreList();
    std::optional<QVariantMap> defaultIgnoreListLocked();
    QVariantMap storedFormLocked() const;
    void save(const QVariantMap &lists);
    QVariantMap resetLocked();
    QStringList systemPathsLocked();
    QStringList unremovableFoldersLocked();
    QString additionalRegexStringLocked();

    static QString volumePathOfExistingAncestor(const QString &path);
    // The same answers from one reading of the mount table.
    static std::function<QString(const QString &)> mountTableResolver();

    DQUserDefaults &m_userDefaults;
    const QString m_resourcePath;

    mutable std::mutex m_mutex; // guards everything below
    std::optional<QVariantMap> m_defaultIgnoreList;
    std::optional<QStringList> m_unremovableFolders;
    QVariantList m_excludePathsList;
    QVariantList m_excludeFilesList;
    QVariantList m_excludeExtentionsGroups;
    std::function<QString(const QString &)> m_volumePathResolver;
};
