#pragma once

#include "engine/DQFileIdentity.h"
#include "engine/DQScanPath.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DQFile;
class DQFolder;
class DQIgnoreListSnapshot;
class DQNodeDelegate;
class DQReadingPool;

// Turns the roots of one scan into the tree of scanned files and folders and files every
// candidate for the duplicate search into a bucket by size: every file that is not ignored, and
// every folder that is not ignored and has content. Before walking it refuses the whole scan when
// a root is excluded or protected, drops roots that lie inside other roots, and adds the Mail
// Downloads folders below a root as roots of their own.
//
// The walk is a DQFolderWalker, relative to each folder's descriptor: physical (links are
// reported, never followed), no change of the working directory, no descent into other devices,
// each folder's entries in byte order of their names, so equal folders list their children in
// equal order. A file's path is never put together: it is judged and kept by its name beside its
// folder's path, and the questions about a folder's marker files are answered from its listing. Only regular files
// become candidates; FIFOs, sockets and devices become ignored nodes. A folder whose subtree the walk did not see whole
// (an excluded, hidden or unreadable entry below it, a symbolic link, a special file, the depth limit, another device,
// a vanished entry) is marked subtreeIncomplete together with all folders above it, so that it is never taken for a
// copy of another folder.
//
// Threads: made and run on the scan's worker thread, which also takes every decision about roots.
// The walk of a root fans out over a small pool of threads: the subtrees of the folders near the
// root, and of any deeper folder met while a thread is idle, are walked as tasks of their own,
// each with its own walker, and their results (the files filed, the folder candidates, the sizes)
// are joined afterwards in the order one walker over the whole root would have produced them, so the
// tree and the buckets are exactly those of a serial walk. setCanContinue(false) may come from any thread at any time;
// every task checks it before every entry, and the scan checks it after every root. The notifications go out on the
// thread that calls rescan() (the scan's worker), also for causes a walking thread met.
class DQFilesHierarchy
{
public:
    using Bucket = std::vector<std::shared_ptr<DQFile>>;
    // Size in bytes -> the files and folders of that size, in the order they were filed. Files
    // and folders share one table: a folder of 4096 bytes lies in the bucket of 4096-byte files.
    using SizeBuckets = std::unordered_map<quint64, Bucket>;

    // Outside the typed folders (applications, libraries, packages) the walk goes no deeper.
    static constexpr int deepestLevel = 26;
    // Folders down to this level below a root are always walked as tasks of their own.
    static constexpr int deepestDelegatedLevel = 3;

    static QString droppedFilesAreSystemNotification();  // a root is a system location or hidden
    static QString droppedFilesAreIgnoredNotification(); // a root is excluded otherwise
    static QString errorOccuredWhileScanningNotification();

    // processHomeDirectory is the home folder as the process sees it, which stands in for the
    // Finder's all-files search; the scan driver reads it on the main thread. Empty: read here.
    explicit DQFilesHierarchy(const QList<DQScanPath> &rootPaths, const QString &processHomeDirectory = QString());
    ~DQFilesHierarchy();

    DQFilesHierarchy(const DQFilesHierarchy &) = delete;
    DQFilesHierarchy &operator=(const DQFilesHierarchy &) = delete;

    // Prepares the roots and walks them all (see the .cpp for the order of the steps).
    void rescan();
    // The all-files search path becomes the process's home folder; any other path stays.
    QString correctedPath(const QString &path) const;
    // Walks one root.
    void buildHierarchyForPath(const DQScanPath &root);
    // Files the folders that have content into the buckets.
    void sortFoldersBySize(const std::vector<std::shared_ptr<DQFolder>> &folders);
    // Posts the error notification (no object) on the calling thread.
    void fatalErrorOccured();

    // The roots: the list given at creation, thinned and extended by rescan().
    QList<DQScanPath> rootPaths() const { return m_rootPaths; }
    // The buckets; the scan driver empties them as it goes.
    SizeBuckets &filesGroupedBySize() { return m_filesGroupedBySize; }

    bool canContinue() const { return m_canContinue.load(std::memory_order_acquire); }
    void setCanContinue(bool canContinue) { m_canContinue.store(canContinue, std::memory_order_release); }
    DQNodeDelegate *nodeDelegate() const { return m_nodeDelegate; }
    void setNodeDelegate(DQNodeDelegate *delegate) { m_nodeDelegate = delegate; }
    quint64 failedRootPathsCount() const { return m_failedRootPathsCount; }
    void setFailedRootPathsCount(quint64 count) { m_failedRootPathsCount = count; }

    // The sender the notifications carry (the scan driver); this hierarchy when none is set.
    void setNotificationSender(const void *sender) { m_notificationSender = sender; }
    // Whether fatalErrorOccured() ran during this hierarchy's life.
    bool fatalErrorReported() const { return m_fatalErrorReported.load(std::memory_order_acquire); }
    // The exclusion rules frozen for this scan by rescan(); none before.
    std::shared_ptr<const DQIgnoreListSnapshot> exclusionRules() const { return m_rules; }
    // Threads that help walking; 0 walks every root on the calling thread alone. The result is the
    // same either way. DQReadingPool::defaultThreadCount() unless set.
    void setWalkingThreads(unsigned threads) { m_walkingThreads = threads; }
    // A pool to walk with instead of one of its own (the scan driver lends the one it compares
    // with: the same threads then reuse the memory the walk's nodes leave behind). Not owned.
    void setWalkingPool(DQReadingPool *pool) { m_walkingPool = pool; }

private:
    struct RootWalk;
    struct WalkTask;

    // Thins the roots and tests them; false (after the refusal notification) when one is refused.
    bool prepareRoots();
    // True the first time a folder's device and inode are met in this scan.
    bool isFirstVisit(const DQFileIdentity &folder);
    // The folder a root really is, links resolved; as written when it cannot be resolved.
    static QString resolvedPath(const QString &path);
    void rootFailed();
    void logEntryError(const QString &path, int error);

    QList<DQScanPath> m_rootPaths;
    SizeBuckets m_filesGroupedBySize;
    std::atomic<bool> m_canContinue{true};
    DQNodeDelegate *m_nodeDelegate = nullptr;
    quint64 m_failedRootPathsCount = 0;

    QString m_processHomeDirectory;
    const void *m_notificationSender = nullptr;
    std::atomic<bool> m_fatalErrorReported{false};
    std::shared_ptr<const DQIgnoreListSnapshot> m_rules;
    // Files with several names seen so far: each weighs its blocks on disk under its first name only.
    std::unordered_set<DQFileIdentity> m_linkedIdentities;
    // Every folder entered so far, by every walking thread of every root.
    std::mutex m_visitedMutex;
    std::unordered_set<DQFileIdentity> m_visitedFolders;
    std::atomic<int> m_loggedErrors{0};
    unsigned m_walkingThreads;
    DQReadingPool *m_walkingPool = nullptr;
};
