// dupliqa-marking-bench ROOT
//
// Marks and unmarks the copies of a whole scan the way the results browser does, through the
// selecting controller, and prints how long each run takes and how long the main thread was ever
// kept from its event loop meanwhile.
//
// ROOT is scanned first, without windows, with every size bucket examined and the settings in a
// private folder for this run (as dupliqa-bench does). Then two runs over all groups: "mark all
// copies but one", then unmark all. A run's time goes from the call on the main thread until its
// marks have reached the main thread. A stand-in view observes every group's marked count and
// every member's mark, as the results browser would, and the longest gap between two ticks of a
// 10 ms timer on the main thread is taken during each run.
//
// The default tree (about 17,000 groups, 60,000 surplus copies):
//     python3 bench/make_tree.py DIR --files 200000

#include "../DQBenchScan.h"
#include "../DQBenchSettings.h"
#include "../DQMainThreadStalls.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFile.h"
#include "engine/DQFilesHierarchy.h"
#include "engine/DQGroup.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "selection/DQSelectingController.h"
#include "selection/DQSelectingControllerDelegate.h"
#include "selection/DQSelectingControllerDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using Groups = DQSelectingController::Groups;

// Hands the end of each run to the main thread. A run queues its marks for the main thread before
// it tells the delegate it has finished, so what is queued from here runs after them.
class RunEnd final : public DQSelectingControllerDelegate
{
public:
    std::function<void()> onMainThread;

    void selectingDidStarted() override {}
    void selectingDidFinished() override
    {
        DQMainThread::runAsync([this] { onMainThread(); });
    }
    void selectingDidFailedForItem(const std::shared_ptr<DQFile> &) override {}
    void selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &) override {}
};

// The totals a window keeps of what is marked.
class MarkedTotals final : public DQSelectingControllerDisplay
{
public:
    void shouldIncSelectedSize(qint64 size, qint64 andCount) override
    {
        bytes += size;
        count += andCount;
    }
    void shouldDisplayWarning(const QString &, const QString &) override {}
    void shouldIncSelectedSize(qint64 size, qint64 andCount, const QString &, const QString &) override
    {
        shouldIncSelectedSize(size, andCount);
    }

    std::atomic<qint64> bytes{0};
    std::atomic<qint64> count{0};
};

// What the results browser observes: each group's marked count and each member's mark.
struct StandInView
{
    QObject context;
    quint64 groupNotices = 0;
    quint64 markNotices = 0;

    void watch(const Groups &groups)
    {
        for (const std::shared_ptr<DQGroup> &group : groups) {
            group->addObserver(QStringLiteral("filesToRemoveCount"), &context,
                               [this](DQChangePhase phase, const QString &) {
                                   if (phase == DQChangePhase::DidChange)
                                       ++groupNotices;
                               });
            for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot())
                member->addObserver(QStringLiteral("needToRemove"), &context,
                                    [this](DQChangePhase, const QString &) { ++markNotices; });
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
        return 2;
    }

    // Before any other thread exists and before anything reads a setting.
    DQBenchSettings settings;
    if (!settings.makePrivateFolders())
        return 1;

    QCoreApplication application(argc, argv);
    DQBenchSettings::applyScanDefaults();

    const std::shared_ptr<DQDuplicatesLocator> locator = DQDuplicatesLocator::create();
    RunEnd runEnd;
    MarkedTotals totals;
    DQSelectingController controller(&runEnd);
    controller.setDisplay(&totals);
    StandInView view;
    DQMainThreadStalls stalls(&application);
    Groups groups;
    QElapsedTimer clock;
    int status = 0;

    // The runs, one after another: each starts when the one before has reached the main thread.
    struct Run
    {
        const char *name;
        std::function<void()> start;
    };
    const std::vector<Run> runs = {
        {"mark all copies but one", [&] { controller.selectAllButItemInGroupsArray(groups); }},
        {"unmark all", [&] { controller.deselectGroupsInArray(groups); }},
    };
    size_t next = 0;
    const auto startNext = [&] {
        if (next == runs.size()) {
            application.quit();
            return;
        }
        stalls.restart();
        clock.start();
        runs[next].start();
    };
    runEnd.onMainThread = [&] {
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        std::printf("%-24s %.3f s   longest main-thread gap %lld ms   marked %lld copies, %lld bytes   "
                    "group notices %llu, mark notices %llu\n",
                    runs[next].name, seconds, static_cast<long long>(stalls.longestGap()),
                    static_cast<long long>(totals.count.load()), static_cast<long long>(totals.bytes.load()),
                    static_cast<unsigned long long>(view.groupNotices),
                    static_cast<unsigned long long>(view.markNotices));
        std::fflush(stdout);
        view.groupNotices = 0;
        view.markNotices = 0;
        ++next;
        startNext();
    };

    dqbench::whenScanEnds(locator, application, status, [&] {
        const std::shared_ptr<DQDuplicatesController> store = locator->duplicatesController();
        if (store)
            groups = store->allDuplicatesGroups();
        quint64 members = 0;
        for (const std::shared_ptr<DQGroup> &group : groups)
            members += group->childrenCount();
        std::printf("scan %.3f s: %lld groups, %llu members\n", double(clock.elapsed()) / 1000.0,
                    static_cast<long long>(groups.size()), static_cast<unsigned long long>(members));
        view.watch(groups);
        // The scan's own notices are out of the way before the first run.
        DQMainThread::runAsync(startNext);
    });

    clock.start();
    locator->scanPaths({dqbench::rootArgument(argv[1])});
    application.exec();
    std::fflush(stdout);
    // Tearing the tree down is no part of what is measured.
    ::_exit(status);
}
