#pragma once

#include "engine/DQNodeType.h"

#include <QString>
#include <QVariant>

#include <mutex>
#include <optional>
#include <sys/stat.h>

class DQFolderListing;

// Types files by the type identifier of their extension and folders by what they are: a plain
// folder, a package, an application or one of the photo, music, Photo Booth and Aperture
// libraries, telling the user's current photo and music libraries from the others.
//
// One shared instance, used from the scan worker, the main thread and background queues. The
// two current-library paths are filled lazily from the iApps preference list and forgotten at
// the start of each scan; a mutex keeps their reads and writes apart.
class DQNodeTypeGenerator
{
public:
    static DQNodeTypeGenerator &sharedGenerator();

    DQNodeTypeGenerator(const DQNodeTypeGenerator &) = delete;
    DQNodeTypeGenerator &operator=(const DQNodeTypeGenerator &) = delete;

    // Forgets both current-library paths; they are read again when next needed.
    void prepareGenerator();
    // Reads both current-library paths from the iApps preference list ("none" where it names none).
    void getCurrentLibsFromPrefs();
    QString currentIPhotoLibPath();
    QString currentITunesLibPath();

    // The highest library application versions known to work with our removal scripts.
    QString maxiPhotoTested() const;
    QString maxiTunesTested() const;

    DQNodeType nodeTypeOfFile(const QString &path) const;
    // The same for a file whose extension the caller has taken from its name already (as
    // DQPath::nameExtension answers it).
    DQNodeType nodeTypeOfFileExtension(QLatin1StringView extension) const;
    // The file classification proper, for one extension (uncached).
    static DQNodeType nodeTypeOfExtension(const QString &extension);
    DQNodeType nodeTypeOfFolder(const QString &path) { return nodeTypeOfFolder(path, nullptr); }
    // The same, with the names in the folder when the caller has read them (null: looked up by
    // path): they answer the questions for the marker files. status, when given, is the folder's
    // own, links not followed, as a walk took it (null: taken here).
    DQNodeType nodeTypeOfFolder(const QString &path, const DQFolderListing *listing,
                                const struct stat *status = nullptr);

    static constexpr bool isFolderType(int code) { return code > DQNodeTypeArchive; }
    static constexpr bool isMediaLibType(int code)
    {
        return code >= DQNodeTypeITunesLibrary && code <= DQNodeTypeApertureLibrary;
    }
    static constexpr bool isIPhotoLibFileType(int code)
    {
        return code >= DQNodeTypeIPhotoLibrary && code <= DQNodeTypeNewerIPhotoLibrary;
    }
    static constexpr bool isITunesLibFileType(int code)
    {
        return code >= DQNodeTypeITunesLibrary && code <= DQNodeTypeNewerITunesLibrary;
    }

private:
    DQNodeTypeGenerator() = default;

    // The library folder named by the first entry of a "...RecentDatabases" list: the database
    // URL's path without its file name, or "none".
    // The answer for one extension, kept in a table all threads share.
    static DQNodeType typeInSharedTable(const QString &extension);
    template<typename Extension>
    static DQNodeType rememberedTypeOf(const Extension &extension);

    static QString libraryFolderFromRecentDatabases(const QVariant &recentDatabases);

    struct CurrentLibs
    {
        QString iPhoto;
        QString iTunes;
    };
    CurrentLibs currentLibs();
    CurrentLibs readCurrentLibsFromPrefs() const;
    void store(const CurrentLibs &libs);

    DQNodeType photoLibraryType(const QString &path);
    DQNodeType musicLibraryType(const QString &path);

    std::mutex m_mutex;
    std::optional<QString> m_currentIPhotoLibPath; // nullopt: not looked up since the last prepareGenerator
    std::optional<QString> m_currentITunesLibPath;
};
