// dupliqa-bench ROOT...
//
// Runs one real scan without windows (scan driver, tree builder, content comparison, result
// store) on the given roots and prints its groups the way fdupes does: one path per line and an
// empty line after each group, so bench/run-bench.sh can compare them with other finders'. The
// scan's wall time, the process's peak memory and the counts go to stderr.
//
// Every size bucket is examined (the manual minimum of 0 bytes), so that the groups can be
// compared with tools that have no automatic minimum. The settings live in a private folder for
// this run: the user's own settings are never read or written.

#include "DQBenchScan.h"
#include "DQBenchSettings.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFile.h"
#include "engine/DQFilesHierarchy.h"
#include "engine/DQGroup.h"
#include "engine/DQReadingPool.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void printGroups(const DQDuplicatesController &store)
{
    for (const std::shared_ptr<DQGroup> &group : store.allDuplicatesGroups()) {
        for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot()) {
            // The name's own bytes, as the other finders print them.
            DQNode::NativeBytes path;
            member->nativePath(path);
            std::fputs(path.bytes(), stdout);
            std::fputc('\n', stdout);
        }
        std::fputc('\n', stdout);
    }
}

long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROOT...\n", argv[0]);
        return 2;
    }

    // Before any other thread exists and before anything reads a setting: a private home for the
    // settings, the caches and the data of this run.
    DQBenchSettings settings;
    if (!settings.makePrivateFolders())
        return 1;

    QCoreApplication application(argc, argv);
    QStringList roots;
    for (int i = 1; i < argc; ++i)
        roots.append(dqbench::rootArgument(argv[i]));

    DQBenchSettings::applyScanDefaults();

    const std::shared_ptr<DQDuplicatesLocator> locator = DQDuplicatesLocator::create();
    int status = 0;
    dqbench::whenScanEnds(locator, application, status, [&application] { application.quit(); });

    QElapsedTimer timer;
    timer.start();
    locator->scanPaths(roots);
    application.exec();
    const qint64 elapsed = timer.elapsed();

    quint64 groups = 0;
    quint64 files = 0;
    if (const std::shared_ptr<DQDuplicatesController> store = locator->duplicatesController()) {
        printGroups(*store);
        groups = quint64(store->allDuplicatesGroups().size());
        files = quint64(store->allFilesHashTable().size());
    }
    std::fflush(stdout);
    std::fprintf(stderr, "dupliqa-bench: %llu groups, %llu files in groups, %u reader threads\n",
                 static_cast<unsigned long long>(groups), static_cast<unsigned long long>(files),
                 DQReadingPool::defaultThreadCount());
    std::fprintf(stderr, "dupliqa-bench: scan %.3f s, peak memory %ld KB\n", double(elapsed) / 1000.0, peakKilobytes());
    std::fflush(stderr);
    // The result lives until the process ends, as it would in the application; tearing the tree
    // down is no part of the scan being measured.
    ::_exit(status);
}
