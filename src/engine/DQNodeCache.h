#pragma once

#include <QHash>
#include <QPair>
#include <QString>

#include <mutex>
#include <optional>

// Outcomes of subfolder comparisons, remembered for one scan so that a folder met again in the
// comparison of two larger folders is not compared twice.
//
// Keys are the ordered pair (path on this side, path on the other side): the pair (A, B) and the
// pairs (C, B) or (B, A) are different keys and never share an outcome. Paths are unique within
// one scan, and the scan driver empties the cache before every scan. Thread-safe: a mutex guards
// both tables, so a scan that outlives a stop cannot race the next one.
class DQNodeCache
{
public:
    using Key = QPair<QString, QString>;

    // The one shared cache, made on first use.
    static DQNodeCache &sharedCache();

    DQNodeCache() = default;
    DQNodeCache(const DQNodeCache &) = delete;
    DQNodeCache &operator=(const DQNodeCache &) = delete;

    // Empties both tables; the scan driver calls it before each scan.
    void resetCache();

    // Known only once the children of the pair were found equal in size (position by position).
    bool folderChildrenSizeAreEqual(const QString &path, const QString &otherPath) const;
    void setFolderChildrenSizeAreEqual(const QString &path, const QString &otherPath);

    // The outcome of comparing the folder at path with the one at otherPath; none when not known.
    std::optional<bool> duplicatedFolders(const QString &path, const QString &otherPath) const;
    void setDuplicatedFolders(const QString &path, const QString &otherPath, bool duplicated);

    // Copies of the tables, for inspection.
    QHash<Key, bool> folderChildrenSizeAreEqualCache() const;
    QHash<Key, bool> duplicatedFoldersCache() const;

private:
    mutable std::mutex m_mutex;
    QHash<Key, bool> m_folderChildrenSizeAreEqual;
    QHash<Key, bool> m_duplicatedFolders;
};
