#include "engine/DQFilesHierarchy.h"

#include "engine/DQEntryCheck.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQFolderListing.h"
#include "engine/DQFolderWalker.h"
#include "engine/DQHomePaths.h"
#include "engine/DQIgnoreList.h"
#include "engine/DQIgnoreListSnapshot.h"
#include "engine/DQNodeType.h"
#include "engine/DQNodeTypeGenerator.h"
#include "engine/DQReadingPool.h"
#include "engine/OVFileSizer.h"
#include "engine/services/DQPreferences.h"
#include "engine/services/DQStringAdditions.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQPath.h"
#include "platform/DQUserAccount.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Past this many entry errors in one scan the log gets one closing line instead of thousands.
constexpr int maxLoggedErrors = 100;
// Descriptors of listed folders waiting for their tasks, at most.
constexpr size_t maxHandedDescriptors = 4096;

const char dsStoreName[] = ".DS_Store";

bool isMusicLibraryOnlyFolder(const QString &name)
{
    return name == QLatin1String("Books") || name == QLatin1String("Mobile Applications") ||
           name == QLatin1String("Album Artwork");
}

bool isApplicationOrPackage(int type)
{
    return type == DQNodeTypeApplication || type == DQNodeTypePackage;
}

// An entry's name as text while its entry is handled. Nearly every name is ASCII, which is its own
// text: it is widened into units, which the string only refers to, so that no block is made for
// it; any other name is decoded by DQPath::fromNative. Whatever keeps the name beyond the entry
// copies its characters (the node's compact name does).
constexpr size_t entryNameUnits = 256; // a name is at most 255 bytes

QString entryNameText(std::string_view native, char16_t (&units)[entryNameUnits])
{
    const size_t length = native.size();
    if (length == 0 || length > entryNameUnits)
        return DQPath::fromNative(native.data(), qsizetype(length));
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(native[i]);
        if (byte >= 0x80)
            return DQPath::fromNative(native.data(), qsizetype(length));
        units[i] = byte;
    }
    return QString::fromRawData(reinterpret_cast<const QChar *>(units), qsizetype(length));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// What one root's walk shares between its tasks.
struct DQFilesHierarchy::RootWalk
{
    DQFilesHierarchy &hierarchy;
    const DQIgnoreListSnapshot &rules;
    const DQScanPath &root;
    QString walkPath;
    DQReadingPool *pool = nullptr;
    dev_t rootDevice = 0; // set by the first task before it hands anything on
    std::atomic<bool> failed{false};
    std::atomic<bool> deepestLevelLogged{false};
    // Descriptors of listed folders handed on to tasks that have not ended yet (see handsDescriptor).
    std::atomic<size_t> handedDescriptors{0};

    std::mutex tasksMutex;
    std::vector<std::unique_ptr<WalkTask>> tasks; // in the order they were made

    bool stopped() const { return failed.load(std::memory_order_acquire) || !hierarchy.canContinue(); }
    // Whether a folder handed on keeps its descriptor, which its task then need not open again.
    // Tasks may wait in the queue by the thousand, and each held descriptor is one fewer for the
    // files the scan reads: past a share of the process's limit the task opens the folder itself.
    bool handsDescriptor()
    {
        static const size_t most = [] {
            struct rlimit limit;
            if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
                return size_t(0);
            return limit.rlim_cur == RLIM_INFINITY ? maxHandedDescriptors
                                                   : std::min(size_t(limit.rlim_cur / 8), maxHandedDescriptors);
        }();
        if (handedDescriptors.fetch_add(1, std::memory_order_relaxed) < most)
            return true;
        handedDescriptors.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    // Noted here and reported by the scan's worker once the walk is over, so that every
    // notification comes from the worker.
    void rootFailed() { failed.store(true, std::memory_order_release); }
};

// The walk of one subtree with a walker of its own: the whole root for the first task, otherwise a
// folder that its parent task made and linked, whose content is walked here.
struct DQFilesHierarchy::WalkTask
{
    // What a serial walk would have done at this point, in its order. Kept small: there is one for
    // nearly every file. The nodes are held by their folders (or, without one, by `orphans`).
    struct Output
    {
        enum Kind : quint8 { File, Candidate, Subtree };
        void *item = nullptr; // a DQFile, a DQFolder or a WalkTask, by kind
        Kind kind = File;
        bool filed = false;  // a file to file in its bucket
        bool linked = false; // a file with several names: weighs its blocks under the first name only
        // A filed file's place among the sizes met, noted by the pass that counts the buckets for
        // the pass that fills them; it fits where the fields above leave room.
        mutable uint32_t sizePlace = 0;
    };
    static_assert(sizeof(Output) == 2 * sizeof(void *), "an output per file stays two words");

    RootWalk &shared;
    std::shared_ptr<DQFolder> start;                // none for the root's task
    std::unique_ptr<DQFolderWalker::Listed> listed; // start's names, when its parent task read them
    bool holdsDescriptor = false;                   // listed came with start's descriptor, counted in handedDescriptors
    // The open folders above start, outermost first.
    std::vector<std::shared_ptr<DQFolder>> ancestors;
    // Where the folders of the task that made start begin in ancestors: start's final size goes to
    // those, which had it as 0 when start was left there.
    size_t ownerFrom = 0;
    int level = 0;
    int typedDepth = 0; // open folders whose type is not a plain folder
    bool skipTop = false;

    std::vector<std::shared_ptr<DQFolder>> stack; // the open folders of this task
    // What the entries reuse of each open folder, beside stack: its path, which the files in it
    // share, and what the exclusion rules need of it.
    struct OpenFolder
    {
        DQFolderPath path;
        DQIgnoreListSnapshot::FolderContext rules;
    };
    std::vector<OpenFolder> openFolders;
    // What the task that made start worked out for it when it opened it, for the open folder here.
    std::optional<OpenFolder> startOpened;
    std::shared_ptr<DQFolder> top;
    std::vector<Output> outputs;
    std::vector<std::shared_ptr<DQFile>> orphans; // files outside any folder (a root that is a file)
    DQReadingPool::TaskHandle pending;

    WalkTask(RootWalk &walk) : shared(walk) {}

    DQFolder *current() const
    {
        if (!stack.empty())
            return stack.back().get();
        return nullptr;
    }

    void run();
    void handle(DQFolderWalker &walker);
    void folderStep(DQFolderWalker &walker, const QString &path, QString &&lowerCasePath, bool ignore,
                    bool skipsDescendants);
    // path for an entry outside any folder (a root that is a file), name otherwise.
    void fileStep(DQFolderWalker &walker, const QString &path, const QString &name, bool ignore);
    void leaveStep();
    void errorStep(DQFolderWalker &walker, bool isCurrent);
    // The open folder at the top and every folder above it did not get to see their whole subtree.
    void markIncomplete();
};
QString DQFilesHierarchy::droppedFilesAreSystemNotification()
{
    return QStringLiteral("com.orvane.Dupliqa.droppedFilesAreSystem");
}

QString DQFilesHierarchy::droppedFilesAreIgnoredNotification()
{
    return QStringLiteral("com.orvane.Dupliqa.droppedFilesAreIgnored");
}

QString DQFilesHierarchy::errorOccuredWhileScanningNotification()
{
    return QStringLiteral("com.orvane.dupliqa.errorOccuredWhileScanning");
}

DQFilesHierarchy::DQFilesHierarchy(const QList<DQScanPath> &rootPaths, const QString &processHomeDirectory)
    : m_rootPaths(rootPaths)
    , m_processHomeDirectory(processHomeDirectory.isEmpty() ? DQUserAccount::processHomeDirectory()
                                                            : processHomeDirectory)
    , m_walkingThreads(DQReadingPool::defaultThreadCount())
{}

DQFilesHierarchy::~DQFilesHierarchy() = default;

QString DQFilesHierarchy::correctedPath(const QString &path) const
{
    if (DQPreferences::sharedInstance().isAllFilesPath(path))
        return m_processHomeDirectory;
    return path;
}

void DQFilesHierarchy::fatalErrorOccured()
{
    m_fatalErrorReported.store(true, std::memory_order_release);
    DQNotificationCenter::defaultCenter().post(errorOccuredWhileScanningNotification(),
                                               m_notificationSender ? m_notificationSender : this);
}

void DQFilesHierarchy::rescan()
{
    if (!canContinue())
        return;
    // The current photo and music libraries are looked up anew for every scan.
    DQNodeTypeGenerator::sharedGenerator().prepareGenerator();
    if (!prepareRoots())
        return;

    // The Mail Downloads folders below a root are walked again as roots of their own, past the
    // exclusion of the Library folder that holds them.
    QList<DQScanPath> noted;
    for (const QString &mail : {DQHomePaths::mailDownloadsPath(), DQHomePaths::containerMailDownloadsPath()}) {
        for (const DQScanPath &root : std::as_const(m_rootPaths)) {
            if (DQPath::isSubpath(mail, correctedPath(root.path())) &&
                DQFileSystem::exists(mail, DQFileSystem::Links::DoNotFollow)) {
                noted.append(DQScanPath::scanPath(mail, true));
                break;
            }
        }
    }
    m_rootPaths.append(noted);

    const QList<DQScanPath> roots = m_rootPaths;
    for (const DQScanPath &root : roots) {
        buildHierarchyForPath(root);
        if (!canContinue())
            break;
    }
    // Needed only while walking; the tree is kept for the rest of the scan.
    std::lock_guard lock(m_visitedMutex);
    std::unordered_set<DQFileIdentity>().swap(m_visitedFolders);
}

bool DQFilesHierarchy::prepareRoots()
{
    const QList<DQScanPath> roots = m_rootPaths;
    QStringList corrected;
    corrected.reserve(roots.size());
    for (const DQScanPath &root : roots)
        corrected.append(correctedPath(root.path()));

    // The rules are frozen here for the whole scan, with the roots as the walk sees them; edits
    // made in the preferences from now on concern the next scan.
    m_rules = DQIgnoreList::sharedIgnoreList().updateExcludeList(corrected);
    m_failedRootPathsCount = 0;

    // Nesting is decided on the folders the roots really are, links resolved: "lnk/sub" with lnk
    // leading to x lies inside the root x, and walking both would list its entries twice. Each
    // root looks up its own ancestors in a table of all roots, so thousands of roots cost no more
    // than a few lookups each.
    QStringList real;
    real.reserve(roots.size());
    QHash<QString, qsizetype> firstRootAt;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        real.append(resolvedPath(corrected.at(i)));
        firstRootAt.insert(real.last(), std::min(firstRootAt.value(real.last(), i), i));
    }

    const QString mailDownloads = DQHomePaths::mailDownloadsPath();
    const QString containerMailDownloads = DQHomePaths::containerMailDownloadsPath();
    const QString slash = QStringLiteral("/");
    QList<DQScanPath> kept;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        const QString &path = corrected.at(i);
        // A root with no path is no place the rules could refuse: its walk fails it, and a scan
        // of nothing else ends with the error.
        if (path.isEmpty()) {
            kept.append(roots.at(i));
            continue;
        }
        // A root inside another root (on whole components) is walked only as part of the outer
        // one, and a root named twice only once; a root on another volume stays beside "/".
        bool inside = firstRootAt.value(real.at(i)) < i;
        for (QString outer = DQPath::deletingLastPathComponent(real.at(i)); !inside && !outer.isEmpty();
             outer = DQPath::deletingLastPathComponent(outer)) {
            if (firstRootAt.contains(outer)) {
                if (outer == slash) {
                    const QString volume = DQStringAdditions::volumePath(path);
                    if (!volume.isEmpty() && volume != slash)
                        break;
                }
                inside = true;
            }
            if (outer == slash)
                break;
        }

        // Every root is tested, also one that lies inside another.
        const bool isMailDownloads = path == mailDownloads || path == containerMailDownloads;
        const int code = m_rules->isPathForbiddenToScan(path, 0, isMailDownloads);
        if (code != DQScanForbiddenReasonAllowed) {
            const bool system = code == DQScanForbiddenReasonHiddenName || code == DQScanForbiddenReasonSystemLocation;
            setCanContinue(false);
            DQNotificationCenter::defaultCenter().post(system ? droppedFilesAreSystemNotification()
                                                              : droppedFilesAreIgnoredNotification(),
                                                       m_notificationSender ? m_notificationSender : this);
            return false;
        }
        if (!inside)
            kept.append(roots.at(i));
    }
    m_rootPaths = kept;
    return true;
}

QString DQFilesHierarchy::resolvedPath(const QString &path)
{
    // A root that cannot be resolved (it is gone, or a folder above it is unreadable) is compared
    // as it was written; its walk reports what is wrong with it.
    return DQFileSystem::resolvedPath(path).value_or(path.isEmpty() ? path : DQPath::standardized(path));
}

void DQFilesHierarchy::buildHierarchyForPath(const DQScanPath &root)
{
    if (!m_rules) {
        QStringList corrected;
        for (const DQScanPath &each : std::as_const(m_rootPaths))
            corrected.append(correctedPath(each.path()));
        m_rules = DQIgnoreList::sharedIgnoreList().updateExcludeList(corrected);
    }

    RootWalk walk{*this, *m_rules, root};
    walk.walkPath = correctedPath(root.path());
    std::unique_ptr<DQReadingPool> pool;
    if (m_walkingPool && m_walkingPool->threadCount() > 0) {
        walk.pool = m_walkingPool;
    } else if (m_walkingThreads > 0) {
        pool = std::make_unique<DQReadingPool>(m_walkingThreads);
        walk.pool = pool.get();
    }

    auto first = std::make_unique<WalkTask>(walk);
    first->skipTop = DQHomePaths::isRunningSandboxed();
    WalkTask &rootTask = *first;
    walk.tasks.push_back(std::move(first));
    rootTask.run();
    // The subtrees handed on, and theirs in turn (a task's subtrees are listed before it ends).
    for (size_t i = 1;; ++i) {
        WalkTask *task = nullptr;
        {
            std::lock_guard lock(walk.tasksMutex);
            if (i >= walk.tasks.size())
                break;
            task = walk.tasks[i].get();
        }
        walk.pool->wait(task->pending);
    }
    pool.reset();
    if (walk.failed.load())
        rootFailed();

    // A subtree's size went to its folders as 0 when its top was left; now that it is known it
    // goes to them after all. Later tasks lie inside earlier ones, so going backwards every size
    // is complete before it is passed on.
    for (auto task = walk.tasks.rbegin(); task != walk.tasks.rend(); ++task) {
        const WalkTask &done = **task;
        if (!done.start)
            continue;
        const quint64 size = done.start->size();
        const quint64 sizeOnDisk = done.start->sizeOnDisk();
        for (size_t i = done.ownerFrom; i < done.ancestors.size(); ++i) {
            DQFolder &folder = *done.ancestors[i];
            folder.setSize(folder.size() + size);
            folder.setSizeOnDisk(folder.sizeOnDisk() + sizeOnDisk);
        }
    }

    // The files in the order one walk would have met them: counted first, so that each bucket is
    // made at its final size.
    const std::function<void(const WalkTask &, const std::function<void(const WalkTask::Output &)> &)> visit =
        [&visit](const WalkTask &task, const std::function<void(const WalkTask::Output &)> &fn) {
            for (const WalkTask::Output &output : task.outputs) {
                if (output.kind == WalkTask::Output::Subtree)
                    visit(*static_cast<const WalkTask *>(output.item), fn);
                else
                    fn(output);
            }
        };
    // Each size is looked up once, in the counting pass, which notes every filed file's bucket by
    // its place among the sizes met.
    QHash<quint64, uint32_t> placeOfSize; // open addressing: no block per size
    struct Filing
    {
        Bucket *bucket; // a map's values stay where they are
        size_t count;
    };
    std::vector<Filing> filings;
    visit(rootTask, [&](const WalkTask::Output &output) {
        if (output.kind != WalkTask::Output::File || !output.filed)
            return;
        const quint64 size = static_cast<const DQFile *>(output.item)->size();
        auto found = placeOfSize.constFind(size);
        if (found == placeOfSize.constEnd()) {
            found = placeOfSize.insert(size, uint32_t(filings.size()));
            filings.push_back({&m_filesGroupedBySize[size], 0});
        }
        ++filings[*found].count;
        output.sizePlace = *found;
    });
    placeOfSize.clear();
    for (const Filing &filing : filings)
        filing.bucket->reserve(filing.bucket->size() + filing.count);

    std::vector<std::shared_ptr<DQFolder>> candidates;
    visit(rootTask, [&](const WalkTask::Output &output) {
        if (output.kind == WalkTask::Output::Candidate) {
            auto *folder = static_cast<DQFolder *>(output.item);
            candidates.push_back(std::static_pointer_cast<DQFolder>(folder->shared_from_this()));
            return;
        }
        auto *file = static_cast<DQFile *>(output.item);
        if (output.linked && !m_linkedIdentities.insert(file->fileIdentity()).second) {
            // Another name of a file met before: its blocks are counted there.
            const quint64 blocks = file->sizeOnDisk();
            file->setSizeOnDisk(0);
            for (std::shared_ptr<DQFolder> folder = file->parentFolder(); folder; folder = folder->parentFolder())
                folder->setSizeOnDisk(folder->sizeOnDisk() - std::min(folder->sizeOnDisk(), blocks));
        }
        if (output.filed)
            filings[output.sizePlace].bucket->push_back(std::static_pointer_cast<DQFile>(file->shared_from_this()));
    });

    // From now on the tree lives through the buckets, the candidates, the folders' links to their
    // children and the files' links to their typed folders.
    walk.tasks.clear();
    sortFoldersBySize(candidates);
}

void DQFilesHierarchy::WalkTask::run()
{
    const QString path = start ? start->path() : shared.walkPath;
    // A root given as a link to a folder is the folder the user meant: its target is walked, under
    // the name the user gave. Below the root no link is ever followed.
    bool walkedToTheEnd = false;
    {
        DQFolderWalker walker = listed ? DQFolderWalker(DQPath::toNative(path), std::move(listed))
                                       : DQFolderWalker(DQPath::toNative(path), !start);
        while (!shared.stopped()) {
            if (!walker.next()) {
                walkedToTheEnd = true;
                break;
            }
            handle(walker);
        }
    }
    // The walker closed the descriptor handed on with start.
    if (holdsDescriptor)
        shared.handedDescriptors.fetch_sub(1, std::memory_order_relaxed);

    // Folders still open when a walk ends early never saw the rest of their content.
    if (!walkedToTheEnd)
        markIncomplete();
    stack.clear();
    openFolders.clear();
}

void DQFilesHierarchy::WalkTask::handle(DQFolderWalker &walker)
{
    using Visit = DQFolderWalker::Visit;
    const Visit visit = walker.visit();
    // The folder this task walks was made by the task above: it opens here without a folder step.
    if (start && walker.level() == 0 && visit == Visit::Folder) {
        stack.push_back(start);
        // Nearly every entry of the folder makes an output.
        if (const DQFolderListing *names = walker.listing())
            outputs.reserve(names->size() + 1);
        if (startOpened) {
            openFolders.push_back(std::move(*startOpened));
            startOpened.reset();
        } else {
            const QString startPath = start->path();
            openFolders.push_back(
                {DQFolderPath(startPath),
                 shared.rules.folderContext(startPath.toLower(), startPath.size(), shared.root.forceScan())});
        }
        walker.setTag(start.get());
        return;
    }

    switch (visit) {
    case Visit::FolderEnd:
        // Paired with its pre-order visit; a folder dropped there is dropped here too.
        if (walker.tag() && walker.tag() == current())
            leaveStep();
        return;
    case Visit::Link:
    case Visit::DanglingLink:
        // Links are never followed, so whatever they stand for was not compared.
        markIncomplete();
        return;
    case Visit::Folder:
    case Visit::File:
    case Visit::Special:
        break;
    case Visit::Unreadable:
        errorStep(walker, true);
        return;
    default:
        // A cycle, an error, an entry without status: about the open folder itself or one inside it.
        errorStep(walker, current() && walker.tag() == current());
        return;
    }

    const DQFolder *folder = current();
    const int rootType = folder ? folder->type() : 0;
    const bool isFolder = visit == Visit::Folder;
    // A file inside a folder is judged and kept by its name: its path is never put together.
    const bool byName = !isFolder && !openFolders.empty();
    char16_t nameUnits[entryNameUnits]; // outlives name, which may refer to it
    QString path;
    QString name;
    QString lowerCasePath;
    DQScanForbiddenReason reason;
    if (byName) {
        name = entryNameText(walker.name(), nameUnits);
        reason =
            shared.rules.isFileEntryForbiddenToScan(name, openFolders.back().rules, rootType, shared.root.forceScan());
    } else {
        path = DQPath::fromNative(walker.path());
        reason = shared.rules.isEntryForbiddenToScan(path, openFolders.empty() ? nullptr : &openFolders.back().rules,
                                                     isFolder, rootType, shared.root.forceScan(),
                                                     isFolder ? &lowerCasePath : nullptr, walker.listing());
    }
    const bool excluded = reason != DQScanForbiddenReasonAllowed;
    bool skipsDescendants = false;
    if (excluded) {
        walker.skip();
        // Finder view settings are nobody's content: the plain file is left out of the tree
        // altogether. Anything else under that name (a folder, a FIFO) is content like any other.
        if (visit == Visit::File && walker.name() == dsStoreName)
            return;
        // What the rules keep out was not compared, so the folder holding it is not seen whole.
        markIncomplete();
        skipsDescendants = true;
    } else if (level >= deepestLevel && typedDepth == 0) {
        walker.skip();
        skipsDescendants = true;
        if (!shared.deepestLevelLogged.exchange(true))
            DQLog::write(QStringLiteral("Deepest Level Reached"));
    }

    if (isFolder)
        folderStep(walker, path, std::move(lowerCasePath), excluded, skipsDescendants);
    else
        fileStep(walker, path, name, excluded);
}

void DQFilesHierarchy::WalkTask::folderStep(DQFolderWalker &walker, const QString &path, QString &&lowerCasePath,
                                            bool ignore, bool skipsDescendants)
{
    const struct stat &status = walker.status();
    const DQFileIdentity identity{quint64(status.st_dev), quint64(status.st_ino)};
    // One folder on disk is one node, whatever path reached it (a bind mount, a root below a
    // link, a folder mounted into itself): listed twice, removing "all but one" of its copies
    // would remove the only one. The place where it comes again was not seen whole.
    if (!shared.hierarchy.isFirstVisit(identity)) {
        walker.skip();
        walker.setTag(nullptr);
        markIncomplete();
        return;
    }
    if (!start && walker.level() == 0)
        shared.rootDevice = status.st_dev;
    const int levelHere = level;

    std::shared_ptr<DQFolder> folder = DQFolder::create(path, QString(), 0, 0);
    DQEntryCheck::recordWalked(*folder, status);
    folder->setDelegate(shared.hierarchy.m_nodeDelegate);
    folder->setIgnore(ignore);

    int type = DQNodeTypePlainFolder;
    // Below the root the walk's status is the folder's own, as an lstat of its path would give it. A
    // root may have been reached through a link, which is described as the link it is.
    const struct stat *ownStatus = walker.level() > 0 ? &status : nullptr;
    folder->setChildrenInvisible(shared.rules.isPathContentHidden(path, &type, walker.listing(), ownStatus));
    folder->setType(type);
    // The current music and photo libraries (and Photo Booth's) keep content that may go; the
    // other libraries' content belongs to them.
    switch (type) {
    case DQNodeTypeITunesLibrary:
    case DQNodeTypeNewerITunesLibrary:
    case DQNodeTypeIPhotoLibrary:
    case DQNodeTypeNewerIPhotoLibrary:
    case DQNodeTypeApertureLibrary:
        folder->setChildrenUndeletable(true);
        break;
    default:
        if (shared.rules.isPathContentForbiddenToRemove(path))
            folder->setChildrenUndeletable(true);
        break;
    }
    if (type != DQNodeTypePlainFolder)
        ++typedDepth;

    if (!top && !start)
        top = folder;
    else if (DQFolder *parent = current())
        parent->addChildFile(folder);
    stack.push_back(folder);
    openFolders.push_back({DQFolderPath(path),
                           shared.rules.folderContext(std::move(lowerCasePath), path.size(), shared.root.forceScan())});
    walker.setTag(folder.get());

    const std::shared_ptr<DQNode> typedFolder = folder->rootFolder();
    const int typedFolderType = typedFolder ? typedFolder->type() : 0;
    if (typedFolder && DQNodeTypeGenerator::isITunesLibFileType(typedFolderType) &&
        isMusicLibraryOnlyFolder(DQPath::lastPathComponent(path)))
        folder->setIgnore(true);
    if (!isApplicationOrPackage(type) && !isApplicationOrPackage(typedFolderType) &&
        path.startsWith(QLatin1String("/Applications/")))
        folder->setIgnore(true);

    // Running sandboxed, the top folder of a root is never a candidate.
    if (!skipTop && !folder->ignore())
        outputs.push_back({folder.get(), Output::Candidate});
    skipTop = false;
    ++level;

    // The walk does not descend into another device (the folder comes back at once after its
    // visit), and a skipped folder keeps its content unseen.
    const bool otherDevice = walker.level() > 0 && status.st_dev != shared.rootDevice;
    if (skipsDescendants || otherDevice) {
        markIncomplete();
        return;
    }
    // Its entries are known by now: its list of children is made at its final size.
    if (const DQFolderListing *names = walker.listing())
        folder->reserveChildren(names->size());

    // A folder near the root gets a task of its own, and so does a deeper one while a thread has
    // nothing to do: one large folder far down must not leave a single thread walking. Here it is
    // closed again at once, without passing on a size: its task adds to it meanwhile, and the
    // whole of it goes up afterwards.
    if (shared.pool && levelHere >= 1 && (levelHere <= deepestDelegatedLevel || shared.pool->hasIdleThread())) {
        stack.pop_back();
        auto subtree = std::make_unique<WalkTask>(shared);
        subtree->startOpened = std::move(openFolders.back());
        openFolders.pop_back();
        --level;
        subtree->start = folder;
        subtree->ancestors = ancestors;
        subtree->ownerFrom = ancestors.size();
        subtree->ancestors.insert(subtree->ancestors.end(), stack.begin(), stack.end());
        subtree->level = level + 1;
        subtree->typedDepth = typedDepth;
        // The names read here for the questions above serve its task too.
        const bool handsDescriptor = shared.handsDescriptor();
        subtree->listed = walker.takeListing(handsDescriptor);
        subtree->holdsDescriptor = subtree->listed && subtree->listed->descriptor >= 0;
        if (handsDescriptor && !subtree->holdsDescriptor)
            shared.handedDescriptors.fetch_sub(1, std::memory_order_relaxed);
        if (type != DQNodeTypePlainFolder)
            --typedDepth;
        WalkTask *handed = subtree.get();
        outputs.push_back({handed, Output::Subtree});
        {
            std::lock_guard lock(shared.tasksMutex);
            shared.tasks.push_back(std::move(subtree));
        }
        handed->pending = shared.pool->submit([handed] { handed->run(); });
        walker.setTag(nullptr); // its closing visit here closes nothing
    }
}

void DQFilesHierarchy::WalkTask::fileStep(DQFolderWalker &walker, const QString &path, const QString &name, bool ignore)
{
    const struct stat &status = walker.status();
    // A FIFO, socket or device has no content to compare: it stays in the tree, ignored, and the
    // folder that holds it can never be a copy of another.
    if (walker.visit() == DQFolderWalker::Visit::Special) {
        ignore = true;
        markIncomplete();
    }

    const quint64 size = status.st_size > 0 ? quint64(status.st_size) : 0;
    const quint64 sizeOnDisk = OVFileSizer::itemSizeWithStatus(status);
    // Inside a folder the file keeps its name only, beside the folder's path.
    std::shared_ptr<DQFile> file = openFolders.empty()
                                       ? DQFile::create(path, QString(), size, sizeOnDisk)
                                       : DQFile::createInFolder(openFolders.back().path, name, size, sizeOnDisk);
    file->setIgnore(ignore);
    if (DQFolder *parent = current())
        parent->addChildFile(file);
    DQEntryCheck::recordWalked(*file, status);
    file->setDelegate(shared.hierarchy.m_nodeDelegate);

    const bool filed = !file->ignore();
    const bool linked = status.st_nlink > 1;
    if (filed || linked)
        outputs.push_back({file.get(), Output::File, filed, linked});
    if (!file->parentFolder())
        orphans.push_back(std::move(file));
}

void DQFilesHierarchy::WalkTask::leaveStep()
{
    if (stack.empty())
        return;
    const std::shared_ptr<DQFolder> finished = std::move(stack.back());
    stack.pop_back();
    openFolders.pop_back();
    if (DQFolder *parent = current()) {
        parent->setSize(parent->size() + finished->size());
        parent->setSizeOnDisk(parent->sizeOnDisk() + finished->sizeOnDisk());
    }
    if (typedDepth > 0 && finished->type() != DQNodeTypePlainFolder)
        --typedDepth;
    --level;
}

void DQFilesHierarchy::WalkTask::errorStep(DQFolderWalker &walker, bool isCurrent)
{
    const int error = walker.error();
    shared.hierarchy.logEntryError(DQPath::fromNative(walker.path()), error);
    // Whatever could not be read is missing from the open folder's subtree.
    markIncomplete();
    if (start && stack.empty())
        start->setSubtreeIncomplete(true); // the folder to walk went away meanwhile
    // The device went away, or the root itself vanished: nothing more can come of this root.
    if (error == ENXIO ||
        (error == ENOENT && !DQFileSystem::exists(shared.walkPath, DQFileSystem::Links::DoNotFollow))) {
        shared.rootFailed();
        return;
    }
    if (isCurrent)
        leaveStep();
}

void DQFilesHierarchy::WalkTask::markIncomplete()
{
    // Marking always reaches the top, so the first folder already marked ends the climb.
    for (auto folder = stack.rbegin(); folder != stack.rend(); ++folder) {
        if ((*folder)->subtreeIncomplete())
            return;
        (*folder)->setSubtreeIncomplete(true);
    }
    for (auto folder = ancestors.rbegin(); folder != ancestors.rend(); ++folder) {
        if ((*folder)->subtreeIncomplete())
            return;
        (*folder)->setSubtreeIncomplete(true);
    }
}

bool DQFilesHierarchy::isFirstVisit(const DQFileIdentity &folder)
{
    std::lock_guard lock(m_visitedMutex);
    return m_visitedFolders.insert(folder).second;
}

void DQFilesHierarchy::rootFailed()
{
    ++m_failedRootPathsCount;
    if (m_failedRootPathsCount == quint64(m_rootPaths.size())) {
        fatalErrorOccured();
        m_failedRootPathsCount = 0;
    }
}

void DQFilesHierarchy::logEntryError(const QString &path, int error)
{
    const int logged = m_loggedErrors.fetch_add(1);
    if (logged > maxLoggedErrors)
        return;
    if (logged == maxLoggedErrors) {
        DQLog::write(QStringLiteral("Further errors while scanning are not logged"));
        return;
    }
    DQLog::format(QStringLiteral("Error scanning '%s': %s"), path, errorText(error));
}

void DQFilesHierarchy::sortFoldersBySize(const std::vector<std::shared_ptr<DQFolder>> &folders)
{
    for (const std::shared_ptr<DQFolder> &folder : folders) {
        const quint64 size = folder->size();
        if (size != 0 && folder->childrenCount() != 0)
            m_filesGroupedBySize[size].push_back(folder);
    }
}
