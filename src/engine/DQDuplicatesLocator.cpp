#include "engine/DQDuplicatesLocator.h"

#include "engine/DQBucketAnalysis.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQEntryCheck.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQGroup.h"
#include "engine/DQHomePaths.h"
#include "engine/DQIgnoreList.h"
#include "engine/DQNodeCache.h"
#include "engine/DQNodeType.h"
#include "engine/DQNodeTypeGenerator.h"
#include "engine/DQReadingPool.h"
#include "engine/DQRemovalRights.h"
#include "engine/DQScanLock.h"
#include "engine/DQSignature.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQBackground.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <thread>
#include <utility>

namespace {

const QString progressKey = QStringLiteral("progress");

// Without the "OverrideMinSize" setting every bucket from this size up is examined, and smaller
// ones only until topFilesCount groups were found.
constexpr quint64 automaticMinimumSize = 50000;
// From this many buckets on, progress moves bucket by bucket; below, it jumps to 99 and 100.
constexpr size_t stepwiseBucketCount = 31;
// Share of the percentage that the buckets walk through, after the first 2.
constexpr double bucketsShare = 93.0;
// Buckets analysed ahead of the one being decided, per reader thread.
constexpr size_t bucketsAheadPerThread = 8;
// The walk leaves freed pages behind in the allocator's arenas of the threads that walked (the
// listing buffers, the walk's own bookkeeping); they go back before the comparison grows the groups.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// Groups and finished buckets handed to the pool in one task: a task for each would cost as
// much in waking a reader as the work itself.
constexpr size_t handOverBatch = 64;

// A bucket on its way through the search: its members, until the pool moves them into the
// analysis it runs there.
struct BucketWork
{
    DQFilesHierarchy::Bucket members;
    std::unique_ptr<DQBucketAnalysis> analysis;
};

// What the scan's thread is done with goes to the reading pool in batches: the groups to make
// ready for the results (sort keys, common paths, table order), and the buckets whose analyses,
// and the nodes only they still hold, are to be let go of. Neither the seed loop nor the store
// touches either again, so a reader can do it while the next buckets are decided. finish() waits
// for all of it, so the groups are ready before the scan says it has ended.
class FinishedWork
{
public:
    explicit FinishedWork(DQReadingPool &pool) : m_pool(pool) {}
    ~FinishedWork() { finish(); }
    FinishedWork(const FinishedWork &) = delete;
    FinishedWork &operator=(const FinishedWork &) = delete;

    void prepare(const DQDuplicatesLocator::Groups &groups)
    {
        m_groups.insert(m_groups.end(), groups.begin(), groups.end());
        handOverWhenFull();
    }
    // Anything the scan holds no more: a decided bucket, the table the buckets came from.
    void letGo(std::shared_ptr<void> done)
    {
        m_done.push_back(std::move(done));
        handOverWhenFull();
    }
    // Hands what was collected so far to the pool now.
    void handOver()
    {
        if (m_groups.empty() && m_done.empty())
            return;
        m_tasks.push_back(
            m_pool.submit([groups = std::exchange(m_groups, {}), done = std::exchange(m_done, {})]() mutable {
                for (const std::shared_ptr<DQGroup> &group : groups)
                    group->prepareForResults();
                groups.clear();
                done.clear();
            }));
    }
    void finish()
    {
        handOver();
        for (const DQReadingPool::TaskHandle &task : m_tasks)
            m_pool.wait(task);
        m_tasks.clear();
    }

private:
    void handOverWhenFull()
    {
        if (m_groups.size() + m_done.size() >= handOverBatch)
            handOver();
    }

    DQReadingPool &m_pool;
    std::vector<std::shared_ptr<DQGroup>> m_groups;
    std::vector<std::shared_ptr<void>> m_done;
    std::vector<DQReadingPool::TaskHandle> m_tasks;
};

} // namespace

QString DQDuplicatesLocator::scanStartedNotification()
{
    return QStringLiteral("com.orvane.dupliqa.scanStarted");
}

QString DQDuplicatesLocator::progressUpdatedNotification()
{
    return QStringLiteral("com.orvane.dupliqa.ProgressUpdated");
}

QString DQDuplicatesLocator::scanFinishedNotification()
{
    return QStringLiteral("com.orvane.dupliqa.scanFinished");
}

std::shared_ptr<DQDuplicatesLocator> DQDuplicatesLocator::create()
{
    return std::make_shared<DQDuplicatesLocator>(Passkey());
}

DQDuplicatesLocator::DQDuplicatesLocator(Passkey)
    : m_showFilesWOPermissions(DQUserDefaults::standard().boolForKey(QStringLiteral("ShowFilesWithNoPermissions")))
{}

DQDuplicatesLocator::~DQDuplicatesLocator() = default;

bool DQDuplicatesLocator::scanPaths(const QStringList &paths, std::function<void()> workerEnded)
{
    if (paths.isEmpty())
        return false;

    // What the scan needs from the process environment and the settings is read here, on the main
    // thread, so the worker never touches the environment while other threads may change it.
    const QString processHome = DQUserAccount::processHomeDirectory();
    (void)DQUserAccount::realHomeDirectory();
    (void)DQHomePaths::isRunningSandboxed();
    (void)DQUserDefaults::standard();
    (void)DQPreferences::sharedInstance();
    (void)DQIgnoreList::sharedIgnoreList();

    // Scanning from now on, before the worker exists, so that a stop coming at once is not undone.
    const quint64 generation = m_generation.fetch_add(1) + 1;
    m_state.store(DQScanStateScanning);
    std::shared_ptr<DQDuplicatesLocator> self = shared_from_this();
    DQBackground::startDetachedThread(QStringLiteral("Dupliqa scan"), [self, paths, generation, processHome,
                                                                       workerEnded = std::move(workerEnded)]() mutable {
        self->asyncScanPaths(paths, generation, processHome);
        // Told only once this worker holds the locator no more, so the owner never has to poll.
        self.reset();
        if (workerEnded)
            DQMainThread::runAsync(std::move(workerEnded));
    });
    return true;
}

void DQDuplicatesLocator::stopScan()
{
    // First the flag every check reads, then the walk's own flag; a worker that publishes its
    // hierarchy after this looked for it reads the flag right after publishing.
    const quint64 asked = m_generation.load();
    quint64 stopped = m_stoppedGeneration.load();
    while (stopped < asked && !m_stoppedGeneration.compare_exchange_weak(stopped, asked)) {
    }
    m_state.store(DQScanStateIdle);
    if (const std::shared_ptr<DQFilesHierarchy> walking = hierarchy())
        walking->setCanContinue(false);
}

void DQDuplicatesLocator::setState(int state)
{
    if (state == DQScanStateIdle)
        stopScan();
    else
        m_state.store(state);
}

bool DQDuplicatesLocator::isRunning(quint64 generation) const
{
    return generation > m_stoppedGeneration.load();
}

bool DQDuplicatesLocator::isRunning() const
{
    return isRunning(m_activeGeneration.load());
}

bool DQDuplicatesLocator::stopSignaturesComparing() const
{
    return !isRunning();
}

void DQDuplicatesLocator::post(const QString &name, const QVariant &object)
{
    DQNotificationCenter::defaultCenter().post(name, static_cast<const void *>(this), object);
}

void DQDuplicatesLocator::asyncScanPaths(const QStringList &paths, quint64 generation, const QString &processHome)
{
    // Waits here while an older scan winds down.
    std::unique_lock<std::mutex> scanLock = DQScanLock::acquire();
    if (isRunning(generation)) {
        m_activeGeneration.store(generation);
        m_state.store(DQScanStateScanning);
        std::shared_ptr<DQDuplicatesLocator> self = shared_from_this();
        DQMainThread::runAsync([self] { self->post(scanStartedNotification()); });

        DQNodeCache::sharedCache().resetCache();
        setPaths(paths);
        // One pool for walking and comparing: its threads reuse what the walk's nodes leave behind.
        DQReadingPool pool(DQReadingPool::defaultThreadCount(), DQReadingPool::defaultThreadsWhileCached());
        auto walk = std::make_shared<DQFilesHierarchy>(pathsToScan(), processHome);
        walk->setWalkingPool(&pool);
        walk->setNodeDelegate(this);
        walk->setNotificationSender(static_cast<const void *>(this));
        publishHierarchy(walk, generation);
        walk->rescan();
        walk->setWalkingPool(nullptr);
        giveBackFreedMemory();

        if (walk->canContinue())
            DQLog::write(QStringLiteral("Hierarchy building complete"));
        if (walk->canContinue() && isRunning(generation)) {
            setDuplicatesController(std::make_shared<DQDuplicatesController>());
            locateDuplicates(walk->filesGroupedBySize(), pool);
            // After an error report the scan window has its own ending; the error may arrive there
            // later than the end of the scan, so the scan says it itself.
            if (isRunning(generation) && !walk->fatalErrorReported()) {
                // When the application is quitting the main thread refuses: nothing is posted then.
                DQMainThread::runSync([self] { self->finishScan(); });
            }
        }
    }
    if (m_generation.load() == generation)
        m_state.store(DQScanStateIdle);
}

void DQDuplicatesLocator::publishHierarchy(const std::shared_ptr<DQFilesHierarchy> &walk, quint64 generation)
{
    {
        std::lock_guard lock(m_mutex);
        m_hierarchy = walk;
    }
    if (!isRunning(generation))
        walk->setCanContinue(false);
}

void DQDuplicatesLocator::setPaths(const QStringList &paths)
{
    QList<DQScanPath> roots;
    roots.reserve(paths.size());
    for (const QString &path : paths)
        roots.append(DQScanPath::scanPath(path));
    std::lock_guard lock(m_mutex);
    m_pathsToScan = roots;
}

void DQDuplicatesLocator::finishScan()
{
    if (m_activeGeneration.load() == m_generation.load())
        m_state.store(DQScanStateIdle);
    post(scanFinishedNotification());
}

void DQDuplicatesLocator::updateProgress(double step, double delay)
{
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    const double before = m_progress.load();
    // Never backwards and never past 100, whatever the step.
    const double after = std::isfinite(step) ? std::clamp(before + step, before, 100.0) : before;
    willChangeValueForKey(progressKey);
    m_progress.store(after);
    didChangeValueForKey(progressKey);
    post(progressUpdatedNotification(), QVariant(after));
}

void DQDuplicatesLocator::locateDuplicatesInDictionary(DQFilesHierarchy::SizeBuckets &buckets)
{
    DQReadingPool pool(DQReadingPool::defaultThreadCount(), DQReadingPool::defaultThreadsWhileCached());
    locateDuplicates(buckets, pool);
}

void DQDuplicatesLocator::locateDuplicates(DQFilesHierarchy::SizeBuckets &buckets, DQReadingPool &pool)
{
    const DQPreferences &preferences = DQPreferences::sharedInstance();
    quint64 minimum = automaticMinimumSize;
    quint64 quota = preferences.topFilesCount();
    if (preferences.overrideMinSizeDefining()) {
        minimum = preferences.minimumScanSize();
        quota = 0;
    }

    // The buckets worth examining leave the table, largest size first; the table, with the
    // buckets of one member, goes to the pool to be let go of.
    FinishedWork finished(pool);
    std::vector<std::pair<quint64, DQFilesHierarchy::Bucket>> sized;
    size_t useful = 0;
    for (auto &[size, members] : buckets) {
        if (members.size() < 2)
            continue;
        sized.emplace_back(size, std::move(members));
        if (size >= minimum)
            ++useful;
    }
    finished.letGo(std::make_shared<DQFilesHierarchy::SizeBuckets>(std::exchange(buckets, {})));
    finished.handOver();
    std::sort(sized.begin(), sized.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const size_t total = sized.size();

    m_progress.store(0);
    // Every bucket takes a step, examined or not; with no useful bucket they share the steps.
    const size_t stepping = useful > 0 ? useful : total;
    m_progressDelta.store(stepping > 0 ? bucketsShare / double(stepping) : 0.0);
    if (total >= stepwiseBucketCount)
        updateProgress(2.0, 0);

    DQLog::format(QStringLiteral("Total groups count = %lu. Useful groups count = %lu"), quint64(total),
                  quint64(useful));
    if (total != 0)
        DQLog::format(QStringLiteral("Max size = %@"), sized.front().first);

    // The reading runs ahead on the pool, bucket by bucket; the decisions are taken here, in order.
    const size_t ahead = bucketsAheadPerThread * std::max(1u, pool.threadCount());
    const quint64 generation = m_activeGeneration.load();
    const DQBucketAnalysis::StopCheck shouldStop = [this, generation] { return !isRunning(generation); };
    struct Analysis
    {
        std::shared_ptr<BucketWork> work;
        DQReadingPool::TaskHandle task; // none for a bucket that is not examined
    };
    std::deque<Analysis> analyses;
    size_t submitted = 0;
    Groups groups; // each bucket's, in one list for the whole scan
    // The members of all buckets share their folders' answers.
    const auto removalRights = std::make_shared<DQRemovalRights>();
    const auto examined = [&minimum, &quota](quint64 size) { return size >= minimum || quota != 0; };

    for (size_t index = 0; index < total; ++index) {
        for (; submitted < std::min(total, index + ahead); ++submitted) {
            Analysis next;
            const quint64 size = sized[submitted].first;
            next.work = std::make_shared<BucketWork>();
            next.work->members = std::move(sized[submitted].second);
            if (examined(size)) {
                // Made and put in seed order on the pool too: this thread only decides.
                next.task = pool.submit([work = next.work, &pool, shouldStop, removalRights] {
                    work->analysis =
                        std::make_unique<DQBucketAnalysis>(DQBucketAnalysis::seedOrder(std::move(work->members)));
                    work->analysis->setRemovalRights(removalRights);
                    work->analysis->analyse(&pool, shouldStop);
                });
            }
            analyses.push_back(std::move(next));
        }

        const quint64 size = sized[index].first;
        Analysis current = std::move(analyses.front());
        analyses.pop_front();
        if (examined(size) && current.task) {
            pool.wait(current.task);
            groups.clear();
            findDuplicates(*current.work->analysis, groups);
            if (!groups.isEmpty()) {
                if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController()) {
                    for (const std::shared_ptr<DQGroup> &group : groups)
                        store->addGroup(group, DQDuplicatesController::PreparedByCaller);
                }
                finished.prepare(groups);
                if (quota != 0)
                    quota -= std::min<quint64>(quota, quint64(groups.size()));
            }
        }
        // Letting go of the bucket frees the nodes nothing else holds.
        finished.letGo(std::move(current.work));
        if (!isRunning())
            return;
        if (total >= stepwiseBucketCount && m_progress.load() < 99.0)
            updateProgress(std::min(m_progressDelta.load(), 99.0 - m_progress.load()), 0);
    }
    finished.finish();

    if (total < stepwiseBucketCount) {
        updateProgress(99.0, 0.012);
        updateProgress(1.0, 0.5);
    } else {
        updateProgress(100.0 - m_progress.load(), 0);
    }
    if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController())
        DQLog::format(QStringLiteral("Total duplicates found size = %llu count = %lu"), store->size(),
                      quint64(store->allFilesHashTable().size()));
}

DQDuplicatesLocator::Groups DQDuplicatesLocator::findDuplicatesInSizeGroup(const DQFilesHierarchy::Bucket &members)
{
    DQBucketAnalysis analysis(DQBucketAnalysis::seedOrder(members));
    analysis.analyse(nullptr, [this] { return !isRunning(); });
    Groups groups;
    findDuplicates(analysis, groups);
    return groups;
}

void DQDuplicatesLocator::findDuplicates(DQBucketAnalysis &analysis, Groups &groups)
{
    // The lists of one bucket, kept for the next: a scan decides tens of thousands of buckets on
    // this thread, nearly all of a few members.
    thread_local std::vector<size_t> folders;
    thread_local std::vector<size_t> copies;
    // Members whose copies were worked out already, whether they made a group or not: the same
    // set is never looked for again from another of its members.
    thread_local std::vector<char> settled;
    const DQBucketAnalysis::Members &members = analysis.members();
    folders.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        if (analysis.isFolder(i))
            folders.push_back(i);
    }
    settled.assign(members.size(), 0);
    const auto takesPart = [&](size_t index) {
        return !settled[index] && !takesNoPart(*members[index], analysis.isFolder(index));
    };
    for (size_t seedIndex = 0; seedIndex < members.size() && isRunning(); ++seedIndex) {
        const std::shared_ptr<DQFile> &seed = members[seedIndex];
        // A folder can only be a copy of a folder; a file only of a file of its content class.
        static const std::vector<size_t> none;
        const std::vector<size_t> *candidates = &none;
        if (analysis.isFolder(seedIndex)) {
            const std::vector<size_t> *likeIt = analysis.folderClassMembers(seedIndex);
            candidates = likeIt ? likeIt : &folders;
        } else if (const int contentClass = analysis.contentClass(seedIndex); contentClass != DQBucketAnalysis::noClass)
            candidates = &analysis.classMembers(contentClass);
        // A seed without a candidate after it makes no group, whether it takes part or not: most
        // files of a bucket are alike in size only, and asking each for its group costs a lock.
        const bool candidatesFollow = std::any_of(candidates->begin(), candidates->end(),
                                                  [seedIndex](size_t otherIndex) { return otherIndex > seedIndex; });
        if (!candidatesFollow || !takesPart(seedIndex)) {
            seed->releaseSignature();
            continue;
        }

        copies.assign(1, seedIndex);
        for (const size_t otherIndex : *candidates) {
            if (otherIndex <= seedIndex)
                continue;
            if (!isRunning())
                break;
            const std::shared_ptr<DQFile> &other = members[otherIndex];
            if (!takesPart(otherIndex))
                continue;
            const std::optional<bool> known = analysis.knownAnswer(seedIndex, otherIndex);
            const bool copy = known ? *known : seed->isDuplicateOf(*other);
            if (!isRunning())
                break;
            if (copy)
                copies.push_back(otherIndex);
        }
        seed->releaseSignature();
        if (copies.size() < 2 || !isRunning())
            continue;
        for (const size_t index : copies)
            settled[index] = 1;

        // Decided in full before anything is built: a group that is not kept leaves no trace, so
        // the files inside folders that were not taken for copies take part in their own buckets.
        const auto letGo = [&members] {
            for (const size_t index : copies)
                members[index]->releaseSignature();
        };
        // Asked before any member is dropped: the answer covers the copies as the loop found them.
        const bool answeredAhead = analysis.answeredAhead(copies);
        std::erase_if(copies, [&members, &analysis, answeredAhead](size_t index) {
            const bool changed = !analysis.isAsWalked(index, answeredAhead);
            if (changed)
                members[index]->releaseSignature();
            return changed;
        });
        if (copies.size() < 2 || repeatsAFolderGroup(members, copies) || isOneCopyOnDisk(members, copies) ||
            (!showFilesWOPermissions() && wouldAllBeForbidden(analysis, copies))) {
            letGo();
            continue;
        }

        std::shared_ptr<DQGroup> group;
        for (size_t at = 0; at < copies.size(); ++at) {
            const size_t index = copies[at];
            const std::shared_ptr<DQFile> &member = members[index];
            prepareMember(*member, analysis, index);
            if (!group) {
                // As DQGroup::create(seed) makes it, in a group object made ahead by the analysis.
                group = analysis.takeEmptyGroup(analysis.contentClass(index));
                if (group) {
                    group->addFile(member, true);
                    group->setAllFilesForbidden(member->removeForbidden());
                } else {
                    group = DQGroup::create(member);
                }
            } else {
                group->addFile(member, at + 1 < copies.size());
            }
        }
        groups.append(group);
    }
}

bool DQDuplicatesLocator::takesNoPart(const DQFile &member, bool isFolder) const
{
    // Already in a group of this bucket.
    if (member.parentGroup())
        return true;
    // Nothing in a bucket was ignored when the walk filed it: what is ignored now lies inside a
    // folder that joined a group since. Such a file still takes part, so that a copy of it outside
    // those folders is found; a group of nothing but the folders' counterparts is not kept (see
    // repeatsAFolderGroup). The other rules hold as for any member.
    if (isFolder && static_cast<const DQFolder &>(member).allChildrenIgnored())
        return true;
    return isLeftOutByItsLibrary(member);
}

bool DQDuplicatesLocator::isLeftOutByItsLibrary(const DQFile &node)
{
    const std::shared_ptr<DQNode> library = node.rootFolder();
    if (!library)
        return false;
    const int libraryType = library->type();
    if (DQNodeTypeGenerator::isIPhotoLibFileType(libraryType))
        return node.type() == DQNodeTypePlainFolder || node.info().isEmpty();
    if (DQNodeTypeGenerator::isITunesLibFileType(libraryType))
        return node.type() == DQNodeTypePlainFolder;
    return false;
}

namespace {

// The nearest folder above the entry that is a member of a group, if any.
std::shared_ptr<DQFolder> groupedFolderAbove(const DQFile &entry)
{
    for (std::shared_ptr<DQFolder> folder = entry.parentFolder(); folder; folder = folder->parentFolder()) {
        if (folder->parentGroup())
            return folder;
    }
    return nullptr;
}

// Both entries are one content on disk: the same file, or folders whose every file is.
bool sameOnDisk(const DQFile &a, const DQFile &b)
{
    const auto *folderA = dynamic_cast<const DQFolder *>(&a);
    const auto *folderB = dynamic_cast<const DQFolder *>(&b);
    if (!folderA || !folderB)
        return !folderA && !folderB && a.fileIdentity().isValid() && a.fileIdentity() == b.fileIdentity();
    const DQNode::Children &mine = folderA->children();
    const DQNode::Children &theirs = folderB->children();
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!sameOnDisk(*mine[i], *theirs[i]))
            return false;
    }
    return true;
}

} // namespace

bool DQDuplicatesLocator::repeatsAFolderGroup(const DQBucketAnalysis::Members &members,
                                              const std::vector<size_t> &copies)
{
    // Every copy lies in a member of one folder group, at the same place in each: the folder
    // group already says all there is to say about them.
    const std::shared_ptr<DQFolder> firstFolder = groupedFolderAbove(*members[copies.front()]);
    if (!firstFolder)
        return false;
    const std::shared_ptr<DQGroup> folderGroup = firstFolder->parentGroup();
    const QString place = members[copies.front()]->path().mid(firstFolder->path().size());
    for (size_t k = 1; k < copies.size(); ++k) {
        const DQFile &copy = *members[copies[k]];
        const std::shared_ptr<DQFolder> folder = groupedFolderAbove(copy);
        if (!folder || folder->parentGroup() != folderGroup || copy.path().mid(folder->path().size()) != place)
            return false;
    }
    return true;
}

bool DQDuplicatesLocator::isOneCopyOnDisk(const DQBucketAnalysis::Members &members, const std::vector<size_t> &copies)
{
    // Hard links of one file, or folders of nothing but hard links of each other's files:
    // removing any of them frees nothing, removing all loses the content.
    const DQFile &first = *members[copies.front()];
    return std::all_of(copies.begin() + 1, copies.end(),
                       [&](size_t index) { return sameOnDisk(first, *members[index]); });
}

bool DQDuplicatesLocator::wouldAllBeForbidden(const DQBucketAnalysis &analysis, const std::vector<size_t> &copies)
{
    // What prepareMember and the group would make of the members' flags, worked out without
    // touching them.
    bool forbidden = true;
    for (size_t k = 0; k < copies.size() && forbidden; ++k) {
        const DQFile &member = *analysis.members()[copies[k]];
        std::shared_ptr<DQNode> library = member.rootFolder();
        bool memberForbidden = member.removeForbidden();
        if (isUnlistedMusicFile(member)) {
            memberForbidden = false;
            library = nullptr;
        }
        memberForbidden = memberForbidden || !analysis.isDeletable(copies[k]);
        forbidden = k == 0 ? memberForbidden
                           : !DQGroup::memberMakesGroupRemovable(memberForbidden, library ? library->type() : 0);
    }
    return forbidden;
}

bool DQDuplicatesLocator::isUnlistedMusicFile(const DQFile &member)
{
    // A file in a music library that the library does not list is an ordinary file.
    const std::shared_ptr<DQNode> library = member.rootFolder();
    return library && DQNodeTypeGenerator::isITunesLibFileType(library->type()) && member.info().isEmpty();
}

void DQDuplicatesLocator::prepareMember(DQFile &member, const DQBucketAnalysis &analysis, size_t index) const
{
    if (isUnlistedMusicFile(member)) {
        member.setRemoveForbidden(false);
        member.setRootFolder(nullptr);
    }
    // Only ever raised here: lowering a folder's flag would lower it on everything inside.
    if (!member.removeForbidden() && !analysis.isDeletable(index))
        member.setRemoveForbidden(true);
    // The group keeps its last member's signature: the short one made for the analysis, also when
    // a folder comparison meanwhile let go of it (the node would then read its bytes again).
    if (std::shared_ptr<const DQSignature> signature = analysis.signatureOf(index))
        member.setSignature(std::move(signature));
}

bool DQDuplicatesLocator::ignoreFile(const DQFile &node) const
{
    if (const auto *folder = dynamic_cast<const DQFolder *>(&node); folder && folder->allChildrenIgnored())
        return true;
    return node.ignore() || isLeftOutByItsLibrary(node);
}

void DQDuplicatesLocator::addDuplicateGroup(const std::shared_ptr<DQGroup> &group)
{
    if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController())
        store->addGroup(group);
}

void DQDuplicatesLocator::addDuplicateGroupsFromArray(const Groups &groups)
{
    for (const std::shared_ptr<DQGroup> &group : groups)
        addDuplicateGroup(group);
}

std::shared_ptr<DQDuplicatesController> DQDuplicatesLocator::duplicatesController() const
{
    std::lock_guard lock(m_mutex);
    return m_duplicatesController;
}

void DQDuplicatesLocator::setDuplicatesController(const std::shared_ptr<DQDuplicatesController> &controller)
{
    std::lock_guard lock(m_mutex);
    m_duplicatesController = controller;
}

std::shared_ptr<DQFilesHierarchy> DQDuplicatesLocator::hierarchy() const
{
    std::lock_guard lock(m_mutex);
    return m_hierarchy;
}

QList<DQScanPath> DQDuplicatesLocator::pathsToScan() const
{
    std::lock_guard lock(m_mutex);
    return m_pathsToScan;
}
