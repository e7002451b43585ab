/*
 * Keeps the results of comparing two folders for the whole process, in two hash tables keyed by
 * the pair of paths, with one mutex taken by every access to them.
 */
#include "engine/DQNodeCache.h"

DQNodeCache &DQNodeCache::sharedCache()
{
    static DQNodeCache cache; // Thread-safe first use.
    return cache;
}

void DQNodeCache::resetCache()
{
    std::lock_guard lock(m_mutex);
    // New tables rather than clear(): the memory of a large scan's tables is given back.
    m_folderChildrenSizeAreEqual = {};
    m_duplicatedFolders = {};
}

bool DQNodeCache::folderChildrenSizeAreEqual(const QString &path, const QString &otherPath) const
{
    std::lock_guard lock(m_mutex);
    // False also covers a pair never stored, since the setter stores only true.
    return m_folderChildrenSizeAreEqual.value(Key(path, otherPath), false);
}

void DQNodeCache::setFolderChildrenSizeAreEqual(const QString &path, const QString &otherPath)
{
    std::lock_guard lock(m_mutex);
    m_folderChildrenSizeAreEqual.insert(Key(path, otherPath), true);
}

std::optional<bool> DQNodeCache::duplicatedFolders(const QString &path, const QString &otherPath) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_duplicatedFolders.constFind(Key(path, otherPath));
    // An empty optional means no stored answer, while a stored false means the folders were found
    // to differ.
    if (found == m_duplicatedFolders.constEnd())
        return std::nullopt;
    return *found;
}

void DQNodeCache::setDuplicatedFolders(const QString &path, const QString &otherPath, bool duplicated)
{
    std::lock_guard lock(m_mutex);
    m_duplicatedFolders.insert(Key(path, otherPath), duplicated);
}

QHash<DQNodeCache::Key, bool> DQNodeCache::folderChildrenSizeAreEqualCache() const
{
    std::lock_guard lock(m_mutex);
    return m_folderChildrenSizeAreEqual;
}

QHash<DQNodeCache::Key, bool> DQNodeCache::duplicatedFoldersCache() const
{
    std::lock_guard lock(m_mutex);
    // The copy shares its data with the table until either changes, so later inserts don't show in
    // it.
    return m_duplicatedFolders;
}
