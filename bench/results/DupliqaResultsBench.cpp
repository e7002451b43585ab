// dupliqa-results-bench ROOT
//
// Fills the results tables' models from a scan of ROOT and times what the user does with them:
// sorting the groups by each type in both directions, narrowing them by category and by search,
// selecting groups for the files table. Each step runs alone on the main thread, from the event
// loop, and the line it prints gives its time and the longest gap between two ticks of a 10 ms
// timer on the main thread while it ran (the stall a window would show).
//
// A stand-in view reads the first screenful of every table after each step, as a table view does,
// so the models pay for what they would pay under a window. A search that the store matches off the
// main thread ends when its result reaches the groups table (its reset): the time printed is the
// wait until the user sees the narrowed list, the gap what the main thread spent meanwhile.
//
// ROOT is scanned first, without windows, with every size bucket examined and the settings in a
// private folder for this run (as dupliqa-bench does). The default tree:
//     python3 bench/make_tree.py DIR --files 200000

#include "../DQBenchScan.h"
#include "../DQBenchSettings.h"
#include "../DQMainThreadStalls.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFilesHierarchy.h"
#include "engine/DQGroup.h"
#include "engine/DQMemberFilter.h"
#include "engine/DQMetaGroupID.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "results/DQFilesModel.h"
#include "results/DQGroupSort.h"
#include "results/DQGroupsModel.h"
#include "results/DQMetaGroupsModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// What a table view reads of a model: the rows of one screen.
void readScreenful(const QAbstractItemModel &model)
{
    const int rows = std::min(model.rowCount(), 40);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0);
        model.data(index, Qt::DisplayRole);
        model.data(index, Qt::CheckStateRole);
        for (int role = Qt::UserRole + 1; role <= Qt::UserRole + 9; ++role)
            model.data(index, role);
    }
}

struct Models
{
    std::unique_ptr<DQMetaGroupsModel> categories;
    std::unique_ptr<DQGroupsModel> groups;
    std::unique_ptr<DQFilesModel> files;

    void read() const
    {
        readScreenful(*categories);
        readScreenful(*groups);
        readScreenful(*files);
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
    DQMainThreadStalls stalls(&application);
    std::shared_ptr<DQDuplicatesController> store;
    Models models;
    DQPreferences &preferences = DQPreferences::sharedInstance();
    QElapsedTimer clock;
    int status = 0;

    const auto search = [&](DQMemberFilter::Field field, const char *text) {
        models.groups->setSearchFilter({field, QString::fromUtf8(text)});
    };
    struct Step
    {
        QString name;
        std::function<void()> run;
    };
    std::vector<Step> steps = {
        {"fill the three models",
         [&] {
             models.categories = std::make_unique<DQMetaGroupsModel>(store);
             models.groups = std::make_unique<DQGroupsModel>(store, preferences);
             models.files = std::make_unique<DQFilesModel>(store);
             models.files->setGroups({models.groups->groupAt(0)});
         }},
    };
    for (int type = 0; type < DQGroupSort::typeCount; ++type) {
        for (const bool ascending : {true, false}) {
            steps.push_back({QStringLiteral("sort by type %1 %2").arg(type).arg(ascending ? "ascending" : "descending"),
                             [&, type, ascending] {
                                 models.groups->setSortType(type);
                                 models.groups->setSortAscending(ascending);
                             }});
        }
    }
    steps.push_back({"sort by size descending", [&] {
                         models.groups->setSortType(DQGroupSort::BySize);
                         models.groups->setSortAscending(false);
                     }});
    steps.push_back({"category: documents", [&] { models.groups->setCategory(DQMetaGroupIDDocuments); }});
    steps.push_back({"category: all files", [&] { models.groups->setCategory(DQMetaGroupIDAllFiles); }});
    steps.push_back({"search title \"1\"", [&] { search(DQMemberFilter::Title, "1"); }});
    steps.push_back({"search title \"12\"", [&] { search(DQMemberFilter::Title, "12"); }});
    steps.push_back({"search path \"%\"", [&] { search(DQMemberFilter::Path, "%"); }});
    steps.push_back({"search either \"e02\"", [&] { search(DQMemberFilter::PathOrTitle, "e02"); }});
    steps.push_back({"search cleared", [&] { search(DQMemberFilter::PathOrTitle, ""); }});
    steps.push_back({"files of all groups", [&] { models.files->setGroups(models.groups->groups()); }});
    steps.push_back({"files of one group", [&] { models.files->setGroups({models.groups->groupAt(0)}); }});

    size_t next = 0;
    bool awaitingSearch = false;
    std::function<void()> runNext;
    const auto endStep = [&] {
        models.read();
        const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
        // A few ticks after the step, so that its stall is measured up to the first tick after it.
        QTimer::singleShot(40, &application, [&, milliseconds] {
            std::printf(
                "%-32s %9.1f ms   longest main-thread gap %4lld ms   groups %6d   categories %d   file rows %d\n",
                qPrintable(steps[next].name), milliseconds, static_cast<long long>(stalls.longestGap()),
                models.groups->rowCount(), models.categories->rowCount(), models.files->rowCount());
            std::fflush(stdout);
            ++next;
            runNext();
        });
    };
    const auto searchPending = [&] { return store->appliedFilter() != store->filter(); };
    runNext = [&] {
        if (next == steps.size()) {
            application.quit();
            return;
        }
        const bool hadModels = bool(models.groups);
        const Step &step = steps[next];
        stalls.restart();
        clock.start();
        step.run();
        if (!hadModels) {
            // The reset comes inside the store's notice; the step ends once that block is over.
            QObject::connect(models.groups.get(), &QAbstractItemModel::modelReset, &application, [&] {
                if (awaitingSearch && !searchPending()) {
                    awaitingSearch = false;
                    QTimer::singleShot(0, &application, endStep);
                }
            });
        }
        awaitingSearch = searchPending();
        if (!awaitingSearch)
            endStep();
    };

    dqbench::whenScanEnds(locator, application, status, [&] {
        store = locator->duplicatesController();
        if (!store) {
            status = 1;
            DQMainThread::runAsync([&application] { application.quit(); });
            return;
        }
        quint64 members = 0;
        for (const std::shared_ptr<DQGroup> &group : store->allDuplicatesGroups())
            members += group->childrenCount();
        std::printf("scan %.3f s: %lld groups, %llu members\n", double(clock.elapsed()) / 1000.0,
                    static_cast<long long>(store->allDuplicatesGroups().size()),
                    static_cast<unsigned long long>(members));
        // The scan's own notices are out of the way before the first step.
        DQMainThread::runAsync(runNext);
    });

    clock.start();
    locator->scanPaths({dqbench::rootArgument(argv[1])});
    application.exec();
    std::fflush(stdout);
    // Tearing the tree down is no part of what is measured.
    ::_exit(status);
}
