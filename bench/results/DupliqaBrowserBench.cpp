// dupliqa-browser-bench ROOT
//
// Builds the results browser over a scan of ROOT and times what the user sees and does: building
// the browser and showing it in a window of 1100 x 600 until its tables first paint, then selecting
// every group (the files table then lists every file under grouping rows), sorting the groups by
// path and back, searching and clearing the search. Each step runs alone on the main thread from
// the event loop, and its line gives its time and the longest gap between two ticks of a 10 ms
// timer on the main thread while it ran and while the window painted after it.
//
// ROOT is scanned first, with every size bucket examined and the settings in a private folder for
// this run (as dupliqa-bench does). Runs on the offscreen platform unless another is asked for.
// The default tree:
//     python3 bench/make_tree.py DIR --files 200000

#include "../DQBenchScan.h"
#include "../DQBenchSettings.h"
#include "../DQMainThreadStalls.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQGroup.h"
#include "engine/DQMemberFilter.h"
#include "platform/DQMainThread.h"
#include "results/DQFilesModel.h"
#include "results/DQGroupSort.h"
#include "results/DQGroupsModel.h"
#include "results/DQResultsViewController.h"
#include "results/DQSortButton.h"
#include "selection/DQSelectingController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Notes when a widget first paints.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QElapsedTimer &clock) : m_clock(clock) {}
    double milliseconds() const { return m_milliseconds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_milliseconds < 0) {
            // The paint itself is part of what the user waits for.
            static_cast<QWidget *>(watched)->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            m_milliseconds = double(m_clock.nsecsElapsed()) / 1e6;
            return true;
        }
        return false;
    }

private:
    QElapsedTimer &m_clock;
    double m_milliseconds = -1;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    DQBenchSettings::applyScanDefaults();

    const std::shared_ptr<DQDuplicatesLocator> locator = DQDuplicatesLocator::create();
    DQMainThreadStalls stalls(&application);
    std::shared_ptr<DQDuplicatesController> store;
    const auto selecting = std::make_shared<DQSelectingController>();
    std::unique_ptr<DQResultsViewController> browser;
    std::unique_ptr<QWidget> window;
    QElapsedTimer clock;
    int status = 0;

    DQMemberFilter searched;
    const auto search = [&](DQMemberFilter::Field field, const char *text) {
        searched = {field, QString::fromUtf8(text)};
        browser->setSearchFilter(searched);
    };
    // A large store matches a search off the main thread: the step ends when the tables show it.
    const auto searchShown = [&] { return store->appliedFilter() == searched; };
    struct Step
    {
        QString name;
        std::function<void()> run;
        std::function<bool()> done = [] { return true; };
    };
    const std::vector<Step> steps = {
        {"select every group", [&] { browser->groupsTableView()->selectAll(); }},
        {"sort by path", [&] { browser->resultsView()->sortButton()->setSortType(DQGroupSort::ByPath); }},
        {"sort by size", [&] { browser->resultsView()->sortButton()->setSortType(DQGroupSort::BySize); }},
        {"search title \"1\"", [&] { search(DQMemberFilter::Title, "1"); }, searchShown},
        {"search path \"%\"", [&] { search(DQMemberFilter::Path, "%"); }, searchShown},
        {"search either \"e02\"", [&] { search(DQMemberFilter::PathOrTitle, "e02"); }, searchShown},
        {"search cleared", [&] { search(DQMemberFilter::PathOrTitle, ""); }, searchShown},
        {"select one group",
         [&] {
             QAbstractItemView *groups = browser->groupsTableView();
             groups->selectionModel()->setCurrentIndex(groups->model()->index(0, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         }},
    };

    const auto report = [&](const QString &name, double milliseconds) {
        std::printf("%-28s %9.1f ms   longest main-thread gap %4lld ms   groups %6d   file rows %6d\n",
                    qPrintable(name), milliseconds, static_cast<long long>(stalls.longestGap()),
                    browser->groupsModel()->rowCount(), browser->filesModel()->rowCount());
        std::fflush(stdout);
    };

    size_t next = 0;
    std::function<void()> runNext;
    // Polls the running step until it is shown (lives as long as the steps do).
    std::function<void()> whenDone;
    runNext = [&] {
        if (next == steps.size()) {
            application.quit();
            return;
        }
        stalls.restart();
        clock.start();
        steps[next].run();
        whenDone = [&] {
            if (!steps[next].done()) {
                QTimer::singleShot(1, &application, whenDone);
                return;
            }
            const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
            // A while after the step, so that the paint it caused counts in the gap.
            QTimer::singleShot(60, &application, [&, milliseconds] {
                report(steps[next].name, milliseconds);
                ++next;
                runNext();
            });
        };
        whenDone();
    };

    FirstPaint firstPaint(clock);
    const auto open = [&] {
        stalls.restart();
        clock.start();
        browser = std::make_unique<DQResultsViewController>(store, selecting);
        const double built = double(clock.nsecsElapsed()) / 1e6;
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser->view());
        browser->groupsTableView()->viewport()->installEventFilter(&firstPaint);
        window->resize(1100, 600);
        window->show();
        QTimer::singleShot(100, &application, [&, built] {
            report(QStringLiteral("build the browser"), built);
            report(QStringLiteral("... and show it, painted"), firstPaint.milliseconds());
            runNext();
        });
    };

    dqbench::whenScanEnds(locator, application, status, [&] {
        store = dqbench::finishedStore(locator, double(clock.elapsed()) / 1000.0, application, status);
        if (!store)
            return;
        // The scan's own notices are out of the way before the browser is built.
        DQMainThread::runAsync(open);
    });

    clock.start();
    locator->scanPaths({dqbench::rootArgument(argv[1])});
    application.exec();
    std::fflush(stdout);
    // Tearing the tree and the windows down is no part of what is measured.
    ::_exit(status);
}
