#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class DQiPhotoLibrary;
class DQiTunesLibrary;

// The process-wide cache of read photo and music libraries, keyed by the library's XML path.
//
// Each library is read at most once between two rescan() calls, however many threads ask for it
// at once: the first asker reads it, the others wait for that one read. Different libraries are
// read in parallel. A lookup sees only a library that was read whole.
//
// The main thread never reads a library and never waits for a read: asked there for a library
// that is not loaded yet, a lookup answers an empty record and starts the read on the global
// thread pool; isLibraryLoaded() tells the caller whether an empty answer is final. Off the main
// thread a lookup reads (or waits for) the library before answering.
class DQiMediaManager
{
public:
    static DQiMediaManager &sharedInstance();

    DQiMediaManager(const DQiMediaManager &) = delete;
    DQiMediaManager &operator=(const DQiMediaManager &) = delete;

    // The photo record of the photo in the library of that "AlbumData.xml"; an empty map when the
    // library or the photo is unknown (or, on the main thread, not loaded yet).
    QVariantMap iPhotoLibraryEventOfPhotoAtPath(const QString &photoPath, const QString &libraryPath);
    // The track record of the track in the music library of that XML file; empty as above.
    QVariantMap iTunesTrackInfoAtPath(const QString &trackPath, const QString &libraryPath);

    // Reads and caches the library unless that was done since the last rescan. True when the
    // library is read (whatever kind it was read as); false when no file is there. On the main
    // thread it reads nothing: it starts a background read and answers whether the library is
    // ready now.
    bool parseLibraryIfDidntAlready(const QString &xmlPath, bool iPhoto);

    // True once a read of the path has settled since the last rescan: the library is cached, or
    // no file was there. Until then an empty lookup answer on the main thread is not final.
    bool isLibraryLoaded(const QString &xmlPath) const;

    // Reads the library on the global thread pool unless it is read, being read or queued.
    void prepareLibraryInBackground(const QString &xmlPath, bool iPhoto);

    // Forgets every library, so each is read again on its next request. A read still running
    // finishes for those waiting on it but is not kept.
    void rescan();

    // The paths of the cached libraries, in the order they were read.
    QStringList libsPaths() const;
    // The cached library at the path, when it was read as that kind; null otherwise.
    std::shared_ptr<DQiPhotoLibrary> iPhotoLibraryAtPath(const QString &xmlPath) const;
    std::shared_ptr<DQiTunesLibrary> iTunesLibraryAtPath(const QString &xmlPath) const;

    // Called on the reading thread just before a library file is read (tests count reads with it,
    // or hold a read open). An empty function removes it.
    using ParseHook = std::function<void(const QString &xmlPath)>;
    void setParseHookForTesting(ParseHook hook);

private:
    struct Library;

    DQiMediaManager() = default;

    // Off the main thread: the library's entry once settled, reading it here if nobody has.
    std::shared_ptr<Library> load(const QString &xmlPath, bool iPhoto);
    // The entry a lookup may use: loaded off the main thread, or only when already settled on it.
    std::shared_ptr<Library> libraryForLookup(const QString &xmlPath, bool iPhoto);
    std::shared_ptr<Library> settledLibrary(const QString &xmlPath) const;
    void settle(const QString &xmlPath, const std::shared_ptr<Library> &library, bool found);

    mutable std::mutex m_mutex;
    std::condition_variable m_settled;
    QHash<QString, std::shared_ptr<Library>> m_libraries; // being read or settled, since the last rescan
    QStringList m_libsPaths;
    QSet<QString> m_queued;   // background reads not started yet
    quint64 m_generation = 0; // counts rescans, so work of an earlier round can tell
    ParseHook m_parseHook;
};
