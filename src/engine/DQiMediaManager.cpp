#include "engine/DQiMediaManager.h"

#include "engine/DQD5LibrariesHasher.h"
#include "engine/DQiPhotoLibrary.h"
#include "engine/DQiPhotoParser.h"
#include "engine/DQiTunesLibrary.h"
#include "engine/DQiTunesParser.h"
#include "platform/DQBackground.h"
#include "platform/DQFileSystem.h"
#include "platform/DQMainThread.h"

struct DQiMediaManager::Library
{
    enum class State { Reading, Ready, Missing };

    // Written once, under the manager's lock, before the state leaves Reading; read only after.
    State state = State::Reading;
    std::shared_ptr<DQiPhotoLibrary> photo;
    std::shared_ptr<DQiTunesLibrary> tunes;
};

DQiMediaManager &DQiMediaManager::sharedInstance()
{
    // Never destroyed: background reads may still hold it while the process exits.
    static DQiMediaManager *const instance = new DQiMediaManager;
    return *instance;
}

QVariantMap DQiMediaManager::iPhotoLibraryEventOfPhotoAtPath(const QString &photoPath, const QString &libraryPath)
{
    const std::shared_ptr<Library> library = libraryForLookup(libraryPath, true);
    if (!library || !library->photo)
        return QVariantMap();
    return library->photo->libraryEventForPath(photoPath);
}

QVariantMap DQiMediaManager::iTunesTrackInfoAtPath(const QString &trackPath, const QString &libraryPath)
{
    const std::shared_ptr<Library> library = libraryForLookup(libraryPath, false);
    if (!library || !library->tunes)
        return QVariantMap();
    return library->tunes->trackInfoAtPath(trackPath);
}

bool DQiMediaManager::parseLibraryIfDidntAlready(const QString &xmlPath, bool iPhoto)
{
    std::shared_ptr<Library> library;
    if (DQMainThread::isMainThread()) {
        library = settledLibrary(xmlPath);
        if (!library)
            prepareLibraryInBackground(xmlPath, iPhoto);
    } else {
        library = load(xmlPath, iPhoto);
    }
    return library && library->state == Library::State::Ready;
}

bool DQiMediaManager::isLibraryLoaded(const QString &xmlPath) const
{
    return settledLibrary(xmlPath) != nullptr;
}

void DQiMediaManager::prepareLibraryInBackground(const QString &xmlPath, bool iPhoto)
{
    if (xmlPath.isEmpty())
        return;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_libraries.contains(xmlPath) || m_queued.contains(xmlPath))
            return;
        m_queued.insert(xmlPath);
        generation = m_generation;
    }
    // The read is claimed when the task runs, not now: a pool thread that meanwhile asks for the
    // same library reads it itself instead of waiting for a task queued behind it.
    DQBackground::runOnGlobalPool([this, xmlPath, iPhoto, generation] {
        {
            std::lock_guard lock(m_mutex);
            if (m_generation != generation)
                return; // asked for by a scan that is gone
        }
        load(xmlPath, iPhoto);
        std::lock_guard lock(m_mutex);
        if (m_generation == generation)
            m_queued.remove(xmlPath);
    });
}

void DQiMediaManager::rescan()
{
    std::lock_guard lock(m_mutex);
    m_libraries.clear();
    m_libsPaths.clear();
    m_queued.clear();
    ++m_generation;
}

QStringList DQiMediaManager::libsPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_libsPaths;
}

std::shared_ptr<DQiPhotoLibrary> DQiMediaManager::iPhotoLibraryAtPath(const QString &xmlPath) const
{
    const std::shared_ptr<Library> library = settledLibrary(xmlPath);
    return library ? library->photo : nullptr;
}

std::shared_ptr<DQiTunesLibrary> DQiMediaManager::iTunesLibraryAtPath(const QString &xmlPath) const
{
    const std::shared_ptr<Library> library = settledLibrary(xmlPath);
    return library ? library->tunes : nullptr;
}

void DQiMediaManager::setParseHookForTesting(ParseHook hook)
{
    std::lock_guard lock(m_mutex);
    m_parseHook = std::move(hook);
}

std::shared_ptr<DQiMediaManager::Library> DQiMediaManager::libraryForLookup(const QString &xmlPath, bool iPhoto)
{
    if (!DQMainThread::isMainThread())
        return load(xmlPath, iPhoto);
    std::shared_ptr<Library> library = settledLibrary(xmlPath);
    if (!library)
        prepareLibraryInBackground(xmlPath, iPhoto);
    return library;
}

std::shared_ptr<DQiMediaManager::Library> DQiMediaManager::settledLibrary(const QString &xmlPath) const
{
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Library> library = m_libraries.value(xmlPath);
    return library && library->state != Library::State::Reading ? library : nullptr;
}

std::shared_ptr<DQiMediaManager::Library> DQiMediaManager::load(const QString &xmlPath, bool iPhoto)
{
    if (xmlPath.isEmpty())
        return nullptr;
    ParseHook hook;
    auto library = std::make_shared<Library>();
    {
        std::unique_lock lock(m_mutex);
        if (const std::shared_ptr<Library> known = m_libraries.value(xmlPath)) {
            // Someone else reads it (or has): wait for that read, even if a rescan drops it meanwhile.
            m_settled.wait(lock, [&known] { return known->state != Library::State::Reading; });
            return known;
        }
        m_libraries.insert(xmlPath, library);
        hook = m_parseHook;
    }

    if (!DQFileSystem::isRegularFile(xmlPath, DQFileSystem::Links::Follow)) {
        settle(xmlPath, library, false);
        return library;
    }
    try {
        if (hook)
            hook(xmlPath);
        if (iPhoto) {
            auto photo = std::make_shared<DQiPhotoLibrary>(xmlPath);
            // An unchanged file still lists the photos we moved out of it; a rewritten one does not.
            const bool changed = DQD5LibrariesHasher::libraryDidChangeFromLastScan(xmlPath);
            DQiPhotoParser parser;
            parser.parseXMLFile(xmlPath, !changed);
            photo->setPhotosArray(parser.getPhotosArray());
            library->photo = std::move(photo);
        } else {
            auto tunes = std::make_shared<DQiTunesLibrary>(xmlPath);
            DQiTunesParser parser;
            parser.parseXMLFile(xmlPath);
            tunes->setTracksArray(parser.getTracksArray());
            library->tunes = std::move(tunes);
        }
    } catch (...) {
        // Nobody may be left waiting for a read that will never end.
        library->photo.reset();
        library->tunes.reset();
        settle(xmlPath, library, false);
        throw;
    }
    settle(xmlPath, library, true);
    return library;
}

void DQiMediaManager::settle(const QString &xmlPath, const std::shared_ptr<Library> &library, bool found)
{
    {
        std::lock_guard lock(m_mutex);
        library->state = found ? Library::State::Ready : Library::State::Missing;
        // A rescan since the read began has dropped the entry; the result is not for the new round.
        if (found && m_libraries.value(xmlPath) == library)
            m_libsPaths.append(xmlPath);
    }
    m_settled.notify_all();
}
