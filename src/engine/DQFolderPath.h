#pragma once

#include <QString>

#include <atomic>

// The path of a walked folder, held once and shared by every entry the walk makes in it, so that
// a file keeps only its own name beside it (see DQNode::path). A handle the size of a pointer:
// a scan holds one per file, a million of them at once. Copies share the path; the last one
// lets go of it. Immutable, so any thread may read it.
class DQFolderPath
{
public:
    DQFolderPath() = default;
    explicit DQFolderPath(const QString &path);
    DQFolderPath(const DQFolderPath &other) noexcept;
    DQFolderPath(DQFolderPath &&other) noexcept;
    DQFolderPath &operator=(DQFolderPath other) noexcept;
    ~DQFolderPath();

    bool isNull() const { return m_shared == nullptr; }
    // Which folder this is, for tables keyed by folder: the handles that share one path answer
    // the same address, without the path being looked at. Stays unique while a handle is held.
    const void *identity() const { return m_shared; }
    // Empty for a null handle.
    const QString &path() const;
    // The path of the entry named name in this folder, written as the walk writes it: no second
    // slash after a folder path that ends in one (the root "/").
    QString joined(const QString &name) const;
    // Whether joined() puts a slash between the path and a name: not after a path that ends in one.
    bool slashesBeforeName() const
    {
        const QString &folder = path();
        return folder.isEmpty() || folder.back() != QLatin1Char('/');
    }
    // What joined() puts before the name, with room reserved for a name of nameLength characters:
    // for a caller that appends a name it does not hold as a QString.
    QString prefix(qsizetype nameLength) const;

private:
    struct Shared
    {
        std::atomic<quint32> references{1};
        QString path;
    };

    Shared *m_shared = nullptr;
};
