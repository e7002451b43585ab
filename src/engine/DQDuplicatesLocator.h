#pragma once

#include "engine/DQFilesHierarchy.h"
#include "engine/DQNodeDelegate.h"
#include "engine/DQScanPath.h"
#include "engine/DQScanState.h"
#include "platform/DQObservable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DQBucketAnalysis;
class DQDuplicatesController;
class DQFile;
class DQGroup;
class DQReadingPool;

// Runs one scan from start to end: on a worker thread of its own it has the roots walked
// (DQFilesHierarchy), examines the size buckets from the largest size down, compares the members
// of each bucket by content, makes a group for each set of identical members and puts the groups
// into a new result store. It reports the start, the progress (a percentage) and the end through
// the default notification centre, always with the locator as sender, and stops on request.
//
// Threads. scanPaths() is called on the main thread and starts one detached worker per scan. The
// worker shares ownership of the locator (and through it of the tree and the store), so the owner
// may drop the locator at any time; the worker then winds down on its own. Only one scan runs in
// the process at a time: the worker holds the process-wide scan lock (DQScanLock) for the whole
// scan, so the worker of a newer scan waits there while an older one, told to stop, finishes its
// current step. The main thread never waits for a worker.
//
// A stop (stopScan, setState(0)) is sticky: it ends every scan this locator started so far,
// whether it is walking, comparing or still waiting for the lock, and none of them posts
// "scanFinished" afterwards. Reading and comparing fan out to a small pool of reader threads, but
// every decision is made on the worker in the order a serial scan makes it, so the groups and
// their members come out the same whatever the number of threads. What the decisions leave behind
// (the found groups' preparation for the results, the decided buckets to let go of) is done on the
// pool too, and waited for before the scan ends or stops.
class DQDuplicatesLocator : public DQObservable,
                            public DQNodeDelegate,
                            public std::enable_shared_from_this<DQDuplicatesLocator>
{
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    using Groups = QList<std::shared_ptr<DQGroup>>;

    static QString scanStartedNotification();     // main thread, queued; not waited for
    static QString progressUpdatedNotification(); // worker; object: the percentage (double)
    static QString scanFinishedNotification();    // main thread, while the worker waits

    // A new locator, idle; "ShowFilesWithNoPermissions" is read now.
    static std::shared_ptr<DQDuplicatesLocator> create();
    explicit DQDuplicatesLocator(Passkey);
    ~DQDuplicatesLocator();

    DQDuplicatesLocator(const DQDuplicatesLocator &) = delete;
    DQDuplicatesLocator &operator=(const DQDuplicatesLocator &) = delete;

    // False for an empty list (nothing happens); otherwise the state becomes 1 and a worker starts
    // on the paths. `workerEnded`, when given, is called from the main queue once that worker has
    // let go of the locator. Main thread.
    bool scanPaths(const QStringList &paths, std::function<void()> workerEnded = {});
    // Ends the scans of this locator at their next check. Any thread, any time (also before the
    // worker has begun).
    void stopScan();

    // The pieces of a scan, as the worker runs them.
    void setPaths(const QStringList &paths);
    // State 0, then "scanFinished". Main thread.
    void finishScan();
    // Examines the buckets, largest size first, and empties the table.
    void locateDuplicatesInDictionary(DQFilesHierarchy::SizeBuckets &buckets);
    // The groups of one bucket, in the order of their seeds.
    Groups findDuplicatesInSizeGroup(const DQFilesHierarchy::Bucket &members);
    void addDuplicateGroup(const std::shared_ptr<DQGroup> &group);
    void addDuplicateGroupsFromArray(const Groups &groups);
    // One progress step after sleeping delay seconds: the percentage moves by step, never back
    // and never past 100, and is posted.
    void updateProgress(double step, double delay);
    // Whether a bucket member takes no part in the search (ignored, or inside a library whose
    // application does not list it).
    bool ignoreFile(const DQFile &node) const;

    // DQNodeDelegate: true once the running scan was stopped (or when none runs).
    bool stopSignaturesComparing() const override;

    // A DQScanState. Setting 0 stops the running scan at its next check (the scan window does so
    // after an error); nothing restarts a stopped scan.
    int state() const { return m_state.load(std::memory_order_acquire); }
    void setState(int state);

    std::shared_ptr<DQDuplicatesController> duplicatesController() const;
    void setDuplicatesController(const std::shared_ptr<DQDuplicatesController> &controller);
    std::shared_ptr<DQFilesHierarchy> hierarchy() const;
    QList<DQScanPath> pathsToScan() const;
    bool showFilesWOPermissions() const { return m_showFilesWOPermissions.load(); }
    void setShowFilesWOPermissions(bool show) { m_showFilesWOPermissions.store(show); }
    // The percentage reported last, and the step per bucket with 31 buckets or more.
    double progress() const { return m_progress.load(); }
    double progressDelta() const { return m_progressDelta.load(); }

private:
    // The worker's body for the scan numbered generation.
    void asyncScanPaths(const QStringList &paths, quint64 generation, const QString &processHomeDirectory);
    bool isRunning() const;
    bool isRunning(quint64 generation) const;
    void publishHierarchy(const std::shared_ptr<DQFilesHierarchy> &hierarchy, quint64 generation);
    // Appends the groups the analysed bucket holds to groups.
    void findDuplicates(DQBucketAnalysis &analysis, Groups &groups);
    void locateDuplicates(DQFilesHierarchy::SizeBuckets &buckets, DQReadingPool &pool);
    void prepareMember(DQFile &member, const DQBucketAnalysis &analysis, size_t index) const;
    static bool isUnlistedMusicFile(const DQFile &member);
    // ignoreFile() for a member of the bucket being decided, whose ignore flag may come from a
    // folder above it that has joined a group meanwhile.
    bool takesNoPart(const DQFile &member, bool isFolder) const;
    // Inside a photo library that does not list it, or a plain folder inside a library.
    static bool isLeftOutByItsLibrary(const DQFile &node);
    // The members of a would-be group (indexes into members, seed first) say only what a folder
    // group already says, are one content on disk, or would all be unremovable.
    static bool repeatsAFolderGroup(const std::vector<std::shared_ptr<DQFile>> &members,
                                    const std::vector<size_t> &copies);
    static bool isOneCopyOnDisk(const std::vector<std::shared_ptr<DQFile>> &members, const std::vector<size_t> &copies);
    static bool wouldAllBeForbidden(const DQBucketAnalysis &analysis, const std::vector<size_t> &copies);
    void post(const QString &name, const QVariant &object = QVariant());

    std::atomic<int> m_state{DQScanStateIdle};
    // Scans are numbered as they are asked for; a stop ends every scan up to the number it saw.
    std::atomic<quint64> m_generation{0};
    std::atomic<quint64> m_stoppedGeneration{0};
    std::atomic<quint64> m_activeGeneration{0};

    std::atomic<bool> m_showFilesWOPermissions{false};
    std::atomic<double> m_progress{0};
    std::atomic<double> m_progressDelta{0};

    mutable std::mutex m_mutex; // guards the fields below
    QList<DQScanPath> m_pathsToScan;
    std::shared_ptr<DQFilesHierarchy> m_hierarchy;
    std::shared_ptr<DQDuplicatesController> m_duplicatesController;
};
