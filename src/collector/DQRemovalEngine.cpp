/*
 * Removes the marked files one after another on a worker thread and reports to the host on the
 * main thread. start hands a copy of the environment to the worker through Shared; work wakes up,
 * and run checks and removes the files, sending its effects on the engine back as blocks.
 * postToMain leaves the worker free, waitForMain holds it until the block has run. A run counts as
 * going on until its last block, finish, clears m_running; stop merely asks the loop to end before
 * its next file.
 */
#include "collector/DQRemovalEngine.h"

#include "collector/DQFileRemovalCheck.h"
#include "collector/DQRemovalHost.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQNodeType.h"
#include "engine/DQSelectionType.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "engine/services/DQDateAdditions.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQBackground.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQUserDefaults.h"
#include "shell/OVAppLauncher.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

const QString kCleanupCategory = QStringLiteral("Cleanup");
// The list sinks this far when the loop starts, and moves in steps of this length afterwards.
constexpr double kStartSinkPoints = 100;
constexpr double kStepMoveSeconds = 0.2;

void trackCleanupEvent(const QString &action, const QString &label, qint64 value)
{
    DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, kCleanupCategory},
                                                 {BRAnalyticsEventAction, action},
                                                 {BRAnalyticsEventLabel, label},
                                                 {BRAnalyticsEventValue, value}});
}

// The marked files not removed yet, in the store's order: group by group, each in member order,
// then any marked file the table holds outside a group.
std::vector<std::shared_ptr<DQFile>> markedFiles(const DQDuplicatesController &store)
{
    std::vector<std::shared_ptr<DQFile>> files;
    QSet<const DQFile *> seen;
    const auto take = [&](const std::shared_ptr<DQFile> &file) {
        // A file already taken from its group is passed over in the second pass through the table,
        // so it is neither removed nor counted twice.
        if (file && file->needToRemove() && !file->wasRemoved() && !seen.contains(file.get())) {
            seen.insert(file.get());
            files.push_back(file);
        }
    };
    for (const std::shared_ptr<DQGroup> &group : store.allDuplicatesGroups()) {
        for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot())
            take(member);
    }
    for (const std::shared_ptr<DQFile> &file : store.allFiles())
        take(file);
    return files;
}

// Every group is down to its one remaining copy, counting what every run removed.
bool everyGroupDownToOne(const DQDuplicatesController &store)
{
    const auto groups = store.allDuplicatesGroups();
    return std::all_of(groups.cbegin(), groups.cend(), [](const std::shared_ptr<DQGroup> &group) {
        // A group of 4 with 3 removed passes (3 + 1 >= 4), with 2 removed it does not. Without
        // groups the answer is true.
        return group->removedFilesCount() + 1 >= group->childrenCount();
    });
}

} // namespace

// What the engine and its worker share. The worker holds it, so it outlives the engine until the
// worker ends; `engine` is read and cleared only on the main thread, so a block that reaches the
// main thread after the engine went finds it null and does nothing.
struct DQRemovalEngine::Shared
{
    explicit Shared(std::shared_ptr<DQDuplicatesController> store) : store(std::move(store)) {}

    const std::shared_ptr<DQDuplicatesController> store;
    DQRemovalEngine *engine = nullptr;

    std::mutex mutex; // guards the three below
    std::condition_variable wake;
    bool runRequested = false;
    bool tearingDown = false;
    Environment runEnvironment;

    // YES while a run goes on; the loop leaves before its next file once it is NO.
    std::atomic<bool> inProgress{false};
    std::atomic<bool> iPhotoWasLaunched{false};
    std::atomic<bool> iTunesWasLaunched{false};

    // Takes the mutex, which is not recursive, so it must not be called by code that already holds
    // it.
    bool givingUp()
    {
        std::lock_guard lock(mutex);
        return tearingDown || DQMainThread::isQuitting() || !QCoreApplication::instance();
    }
};

DQRemovalEngine::DQRemovalEngine(std::shared_ptr<DQDuplicatesController> store, DQRemovalHost *host, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_host(host), m_shared(std::make_shared<Shared>(m_store))
{
    m_shared->engine = this;
}

// Must run on the main thread, where blocks read the engine pointer. That pointer is cleared
// first, so blocks still queued do nothing. The join waits for the file in hand; a worker inside
// waitForMain cannot get its block run while this thread is blocked here, and it is tearingDown
// that lets it leave.
DQRemovalEngine::~DQRemovalEngine()
{
    m_shared->engine = nullptr;
    m_shared->inProgress.store(false, std::memory_order_release);
    {
        // Set under the mutex so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        std::lock_guard lock(m_shared->mutex);
        m_shared->tearingDown = true;
    }
    m_shared->wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    // Whoever waited for the run to end hears of it after the engine is gone, never inside its
    // destructor.
    for (std::function<void()> &done : m_whenIdle)
        DQMainThread::runAsync(std::move(done));
}

void DQRemovalEngine::setEnvironment(const Environment &environment)
{
    // A run uses the copy taken by start, so a change made during a run counts from the next one.
    m_environment = environment;
}

void DQRemovalEngine::start()
{
    // A start during a run is ignored, also after stop, until finish has been called for the old
    // run.
    if (m_running)
        return;
    m_running = true;
    m_errorFilesCount = 0;
    m_failedSize = 0;
    m_cleanStartDate = QDateTime::currentDateTimeUtc();
    m_shared->iPhotoWasLaunched.store(false);
    m_shared->iTunesWasLaunched.store(false);
    // Must come before runRequested: a worker that picked up the request first could read the old
    // NO and end the run as stopped.
    m_shared->inProgress.store(true, std::memory_order_release);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->runRequested = true;
        m_shared->runEnvironment = m_environment;
    }
    // The thread is created on the first start and reused by later runs. The request is already
    // set, so a new thread finds it without needing the notification.
    if (!m_worker.joinable())
        m_worker = std::thread(&DQRemovalEngine::work, m_shared);
    m_shared->wake.notify_all();
}

void DQRemovalEngine::stop()
{
    // Returns without waiting. The file in hand is finished, and the host hears of the end later
    // through removalDidEnd.
    m_shared->inProgress.store(false, std::memory_order_release);
}

bool DQRemovalEngine::isRunning() const
{
    return m_running;
}

void DQRemovalEngine::whenIdle(std::function<void()> done)
{
    if (!done)
        return;
    // During a run the callback is kept for finish, which calls it after the host's removalDidEnd;
    // otherwise it runs at once, inside this call.
    if (m_running)
        m_whenIdle.push_back(std::move(done));
    else
        done();
}

bool DQRemovalEngine::iPhotoWasLaunched() const
{
    return m_shared->iPhotoWasLaunched.load(std::memory_order_acquire);
}

bool DQRemovalEngine::iTunesWasLaunched() const
{
    return m_shared->iTunesWasLaunched.load(std::memory_order_acquire);
}

qint64 DQRemovalEngine::errorFilesCount() const
{
    return m_errorFilesCount;
}

quint64 DQRemovalEngine::failedSize() const
{
    return m_failedSize;
}

void DQRemovalEngine::work(const std::shared_ptr<Shared> &shared)
{
    DQBackground::setCurrentThreadName(QStringLiteral("com.orvane.dupliqa.removal"));
    for (;;) {
        Environment environment;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&shared] { return shared->runRequested || shared->tearingDown; });
            // Tested before the request, so a run asked for just before the engine goes is not
            // begun.
            if (shared->tearingDown)
                return;
            shared->runRequested = false;
            // Copied under the lock, so the run itself goes on without holding the mutex.
            environment = shared->runEnvironment;
        }
        run(shared, environment);
    }
}

void DQRemovalEngine::run(const std::shared_ptr<Shared> &shared, const Environment &environment)
{
    if (!shared->store) {
        // Even without a store the run ends through finish, or m_running would stay set and those
        // waiting in whenIdle would not be called.
        postToMain(shared, [](DQRemovalEngine &engine) { engine.finish(Totals{0, 0, true, false}); });
        return;
    }
    const DQDuplicatesController &store = *shared->store;
    DQPreferences &preferences = environment.preferences ? *environment.preferences : DQPreferences::sharedInstance();

    const std::vector<std::shared_ptr<DQFile>> files = markedFiles(store);
    quint64 sizeToClean = 0;
    for (const std::shared_ptr<DQFile> &file : files)
        sizeToClean += file->sizeOnDisk();
    DQLog::format(QStringLiteral("Removing started. Files count = %lu Size to Clean = %llu"), quint64(files.size()),
                  sizeToClean);

    waitForMain(shared, [](DQRemovalEngine &engine) {
        trackCleanupEvent(QStringLiteral("Cleanup Started"), QString(), 1);
        if (engine.m_host)
            engine.m_host->removalDidStart(kStartSinkPoints, kStepMoveSeconds);
    });

    // Aims at about twenty steps: 100 files give a step every 5 files, 50 files one every 2 and so
    // 25 steps. Below 20 the division gives 0, and the minimum of 1 makes each file a step.
    const quint64 step = std::max<quint64>(1, files.size() / 20);
    quint64 countdown = step;
    auto lastProgress = std::chrono::steady_clock::now();
    // Read once, so that one run does not mix trash and deletion if the setting changes;
    // removeEmptyFolders, in contrast, is read again for each file.
    const bool toTrash = preferences.moveDuplicatesToTrash();

    const DQFileRemoval disk(environment.isLocal,
                             [&store](const QString &path) { return store.allFilesHashTable().contains(path); });
    DQLibraryRemoval::Services services;
    services.launcher = environment.launcher ? environment.launcher : [](const QString &identifier, bool background) {
        return OVAppLauncher::sharedInstance().launchAndWaitAppWithBundle(identifier, background);
    };
    services.scriptHost = environment.scriptHost;
    services.defaults = &preferences.userDefaults();
    services.notice = [&shared](bool photoLibrary, bool show) {
        // Waits because the library removal expects the notice to be on the screen, or gone from
        // it, when this call returns. When the run is giving up, it returns without that.
        waitForMain(shared, [photoLibrary, show](DQRemovalEngine &engine) {
            if (!engine.m_host)
                return;
            if (show)
                engine.m_host->showLibraryNotice(photoLibrary);
            else
                engine.m_host->hideLibraryNotice(photoLibrary);
        });
    };
    services.giveUp = [&shared] { return shared->givingUp(); };
    DQLibraryRemoval library(services, shared->iPhotoWasLaunched, shared->iTunesWasLaunched);

    // Removals of this run whose wasRemoved has not reached the main thread yet.
    QSet<const DQFile *> removedInRun;
    const auto goneInRun = [&removedInRun](const DQFile &member) { return removedInRun.contains(&member); };

    Totals totals;
    // A quitting application takes the run with it: it ends after the file in hand, as a stop.
    const auto stopped = [&shared] {
        return !shared->inProgress.load(std::memory_order_acquire) || shared->givingUp();
    };
    for (const std::shared_ptr<DQFile> &file : files) {
        if (stopped())
            break;
        // The list was made at the start, so the mark is read again here. A file skipped this way
        // is not reported and does not count towards a step.
        if (!file->needToRemove() || file->wasRemoved())
            continue;
        // A refusal leaves the error set, so removeFile is not called and the file takes the same
        // path as a failed removal.
        std::optional<DQRemovalError> error = DQFileRemovalCheck::refusal(*file, goneInRun);
        const bool removed =
            !error && removeFile(*file, toTrash, preferences.removeEmptyFolders(), disk, library, &error);
        const std::shared_ptr<DQGroup> group = file->parentGroup();
        // Read before the failure branch resets the selection type, so the log shows the type the
        // file was marked with.
        const QString selectionText = file->stringSelectionType();
        if (removed) {
            totals.removedSize += file->sizeOnDisk();
            ++totals.removedCount;
            removedInRun.insert(file.get());
            // Raised here on the worker and not in fileProcessed, so everyGroupDownToOne below
            // counts this removal without waiting for the main thread.
            if (group)
                group->setRemovedFilesCount(group->removedFilesCount() + 1);
            DQLog::format(QStringLiteral("Successfully removed file%@ %@ size = %llu type = %@"),
                          toTrash ? QStringLiteral(" to Trash") : QString(), file->path(), file->size(), selectionText);
        } else {
            // A copy that stays is no longer marked: it stays in the results as a kept copy, and a
            // later run does not try it again behind the user's back.
            file->setNeedToRemove(false);
            file->setSelectionType(DQSelectionTypeNone);
            DQLog::format(QStringLiteral("Failed to remove file %@ = %@ size = %llu type = %@"), file->path(),
                          error ? error->description() : QStringLiteral("(null)"), file->size(), selectionText);
        }
        if (group) {
            // Done for both outcomes, since a removed file and an unmarked one alike are no longer
            // waiting to be removed.
            group->decSilentFilesToRemoveCount();
            group->manifest();
        }
        postToMain(shared, [file, removed](DQRemovalEngine &engine) { engine.fileProcessed(file, removed); });

        if (--countdown == 0) {
            waitForMain(shared, [](DQRemovalEngine &engine) {
                if (engine.m_host)
                    engine.m_host->removalDidStep();
            });
            // Waits for the rest of the interval since the last step. With an interval of 200 ms
            // and 150 ms spent on files and host, it waits 50 ms; after 300 ms the value is
            // negative and pause returns at once.
            pause(shared, lastProgress + environment.progressInterval - std::chrono::steady_clock::now());
            lastProgress = std::chrono::steady_clock::now();
            countdown = step;
        }
    }

    // Read once for the rest of the run. A stop that arrives after the last file but before this
    // line still makes the run a stopped one.
    totals.stopped = stopped();
    if (!totals.stopped) {
        postToMain(shared, [](DQRemovalEngine &engine) {
            if (engine.m_host)
                engine.m_host->removalWillFinish();
        });
        pause(shared, environment.finalPause);
    }
    // Worked out for a stopped run too: it speaks of the groups, not of whether the loop reached
    // its end.
    totals.complete = everyGroupDownToOne(store);
    // The library removal notes the removed photos in these same defaults, so they are
    // synchronised before the end is announced.
    preferences.userDefaults().synchronize();
    postToMain(shared, [totals](DQRemovalEngine &engine) { engine.finish(totals); });
}

bool DQRemovalEngine::removeFile(const DQFile &file, bool toTrash, bool removeEmptyFolders, const DQFileRemoval &disk,
                                 DQLibraryRemoval &library, std::optional<DQRemovalError> *error)
{
    const std::shared_ptr<DQNode> libraryFolder = file.rootFolder();
    const int libraryType = libraryFolder ? libraryFolder->type() : 0;
    // The photo application keeps the file on disk, so this branch returns without touching it. A
    // music track leaves the library first and its file goes afterwards; if the library fails, the
    // file stays where it is.
    if (libraryType == DQNodeTypeCurrentIPhotoLibrary) {
        *error = library.removeFromPhotoLibrary(file.path(), file.info());
        return !*error;
    }
    if (libraryType == DQNodeTypeCurrentITunesLibrary) {
        *error = library.removeFromMusicLibrary(file.path());
        if (*error)
            return false;
    }
    return disk.removePhysically(file.path(), toTrash, removeEmptyFolders, error);
}

// For the worker only: on the main thread it would wait for a block that cannot run until it
// returns. False means the wait was given up, though a block already queued may still run later.
bool DQRemovalEngine::waitForMain(const std::shared_ptr<Shared> &shared, std::function<void(DQRemovalEngine &)> block)
{
    if (shared->givingUp())
        return false;
    // Shared with the block, which may run after this call has given up and returned.
    auto done = std::make_shared<bool>(false); // guarded by shared->mutex
    DQMainThread::runAsync([shared, done, block = std::move(block)] {
        if (shared->engine)
            block(*shared->engine);
        {
            std::lock_guard lock(shared->mutex);
            *done = true;
        }
        shared->wake.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    while (!*done) {
        // Tests the flags directly, because givingUp would lock the mutex already held here. A
        // finished block is noticed first, so it counts as success even during teardown.
        if (shared->tearingDown || DQMainThread::isQuitting())
            return false;
        // Slices, since quitting is not announced through the condition.
        shared->wake.wait_for(lock, std::chrono::milliseconds(100));
    }
    return true;
}

void DQRemovalEngine::postToMain(const std::shared_ptr<Shared> &shared, std::function<void(DQRemovalEngine &)> block)
{
    // The block keeps Shared alive, and the engine is looked up when the block runs, not when it
    // is posted.
    DQMainThread::runAsync([shared, block = std::move(block)] {
        if (shared->engine)
            block(*shared->engine);
    });
}

void DQRemovalEngine::pause(const std::shared_ptr<Shared> &shared, std::chrono::steady_clock::duration duration)
{
    if (duration <= std::chrono::steady_clock::duration::zero())
        return;
    std::unique_lock lock(shared->mutex);
    // Wake-ups meant for other waits do not end the pause; tearingDown does. stop does not shorten
    // it.
    shared->wake.wait_for(lock, duration, [&shared] { return shared->tearingDown; });
}

void DQRemovalEngine::fileProcessed(const std::shared_ptr<DQFile> &file, bool removed)
{
    // Published here, where its watchers are: a worker waiting for them would hold up the disk work.
    if (removed)
        file->setWasRemoved(true);
    else {
        // Refused files count here as well as those whose removal failed.
        ++m_errorFilesCount;
        m_failedSize += file->sizeOnDisk();
    }
    if (m_host)
        m_host->removalDidProcessFile(file, !removed);
}

void DQRemovalEngine::finish(const Totals &totals)
{
    // Cleared before the host is called, so the host may start the next run from removalDidEnd.
    m_running = false;
    trackEndOfRun(totals);
    m_cleanStartDate = QDateTime();
    // Moved into a local, so the callbacks outlive the engine if the host drops it, and one added
    // during removalDidEnd is not called in this round.
    std::vector<std::function<void()>> waiting = std::exchange(m_whenIdle, {});
    // The host may drop the engine from here (a new scan), so nothing of it is touched afterwards.
    if (m_host)
        m_host->removalDidEnd(totals.removedSize, totals.removedCount, totals.complete, totals.stopped);
    for (std::function<void()> &done : waiting)
        done();
}

void DQRemovalEngine::trackEndOfRun(const Totals &totals)
{
    const QString first = totals.stopped ? QStringLiteral("Cleanup Interrupted") : QStringLiteral("Cleanup Completed");
    const QString prefix = first + QStringLiteral(" / ");
    // Decimal megabytes, rounded down: 2,999,999 bytes are reported as 2 and anything under a
    // million as 0.
    const auto megabytes = qint64(totals.removedSize / 1000000);
    trackCleanupEvent(first, QString(), 1);
    trackCleanupEvent(prefix + QStringLiteral("Total Deleted Size"), QStringLiteral("%1 MB").arg(megabytes), megabytes);
    // Needs the start date, which is why finish resets it after this call.
    trackCleanupEvent(prefix + QStringLiteral("Time Elapsed"),
                      DQDateAdditions::humanReadableTimeSinceDate(m_cleanStartDate), 1);
    trackCleanupEvent(prefix + QStringLiteral("Total Deleted Items"),
                      QStringLiteral("%1 Duplicates").arg(totals.removedCount), qint64(totals.removedCount));
}
