/*
 * Gives the collector tests a fixture that scans a real tree, opens the results and hands over the
 * collector made for them. SetUp waits in real time until the results are in place; from then on a
 * test moves the animations itself with advance(). The usual path is markAllButOne, openFully,
 * then runRemoval, which makes the calls a removal engine would make, as no files are deleted.
 * What the collector asks of the program's services lands in the fixture's lists and counters, and
 * analytics events land in EventRecorder.
 */
#pragma once

#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorOverlay.h"
#include "collector/DQCollectorRemoval.h"
#include "collector/DQCollectorViewController.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "results/DQResultsModelsTestSupport.h"
#include "results/DQResultsViewController.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/DQWindowFrameMemory.h"
#include "scan-window/SWScanItemControl.h"
#include "scan-window/SWTestAnimationClock.h"
#include "selection/DQSelectingController.h"

#include <QStringList>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>

// The collector over the results of a real scan of the four-group tree (apple 2, Banana 3, cherry 4,
// blob 5 copies), shown through the scan window at 1100 x 600, with the program's services replaced
// by recorders and the animations on a test clock.
namespace dqcollectortest {

using namespace std::chrono_literals;

// Analytics events, from any thread.
class EventRecorder : public DQAnalyticsSink
{
public:
    // The sink is shared by the whole program, so only one recorder can be in use at a time; the
    // destructor takes it out again.
    EventRecorder() { DQAnalyticsEvents::setSink(this); }
    ~EventRecorder() override { DQAnalyticsEvents::setSink(nullptr); }
    void trackEventWithParameters(const QVariantMap &parameters) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.append(parameters);
    }
    // "category / action / label / value" of each event whose action is `action`.
    QStringList withAction(const QString &action) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList found;
        for (const QVariantMap &event : m_events) {
            // A missing category, label or value leaves its place empty instead of dropping the
            // event.
            if (event.value(QStringLiteral("ea")).toString() == action)
                found.append(QStringLiteral("%1 / %2 / %3 / %4")
                                 .arg(event.value(QStringLiteral("ec")).toString(), action,
                                      event.value(QStringLiteral("el")).toString(),
                                      event.value(QStringLiteral("ev")).toString()));
        }
        return found;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    // Mutable so that the const withAction() can lock it too.
    mutable std::mutex m_mutex;
    QList<QVariantMap> m_events;
};

class CollectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([](const QString &) {});
        // These bounds live in the standard defaults, not in the fixture's private settings, so an
        // earlier run's window size could carry over. TearDown removes them again.
        DQUserDefaults::standard().removeObject(DQWindowFrameMemory::ResultsBoundsKey);
        DQCollectorViewController::resetFirstCleanupCheckForTesting();
        dqresultstest::writeSortTree(m_tree);
        m_controller = std::make_unique<DQScanWindowController>();
        DQScanWindowServices services;
        services.makeResults = [this](const std::shared_ptr<DQDuplicatesController> &store,
                                      const std::shared_ptr<DQSelectingController> &selecting) {
            return std::unique_ptr<DQResultsSet>(
                std::make_unique<DQResultsViewController>(store, selecting, *m_settings.preferences));
        };
        services.makeCollector = [this](const DQCollectorContext &context) {
            auto collector = std::make_unique<DQCollectorViewController>(context, collectorServices());
            // The pointer is kept before ownership moves on to the caller, so m_collector is only
            // borrowed and must not be used after m_controller is reset.
            m_collector = collector.get();
            return std::unique_ptr<DQCollectorSet>(std::move(collector));
        };
        m_controller->setServices(services);
        m_controller->showWindow();
        // An ASSERT inside a helper leaves only that helper; this wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(showResults());
        // Installed only now because showResults() waits in real time for the results to move in,
        // and under the test clock animations move only when advanced.
        m_clock.emplace();
    }

    // Background work is brought to rest before the controller goes: first the marking queue, then
    // the thread pool, then the scan worker. The log sink is restored last, so messages from the
    // shutdown stay silent.
    void TearDown() override
    {
        m_clock.reset();
        drain();
        QThreadPool::globalInstance()->waitForDone();
        m_controller->stopScanToQuit();
        // EXPECT and not ASSERT, so that the remaining clean-up still runs if the worker does not
        // stop in time.
        EXPECT_TRUE(dqtest::spinUntil([this] { return !m_controller->scanWorkerRunning(); }, 10s));
        m_controller.reset();
        DQUserDefaults::standard().removeObject(DQWindowFrameMemory::ResultsBoundsKey);
        DQLog::setSinkForTesting(nullptr);
    }

    void showResults()
    {
        m_controller->scanControl()->addFoldersForScan({m_tree.filePath(QStringLiteral("root"))}, false);
        m_controller->startScan(m_controller->startScanButton());
        ASSERT_TRUE(
            dqtest::spinUntil([this] { return m_controller->windowState() == DQWindowStateDuplicatesFound; }, 30s));
        m_controller->showResultsButton()->click();
        ASSERT_TRUE(dqtest::spinUntil(
            [this] {
                // The state alone is not enough: the results must also have finished moving in and
                // the scan view must be hidden before the window is resized.
                return m_controller->windowState() == DQWindowStateResultsShown && m_controller->resultsMovedIn() &&
                       !m_controller->scanView()->isVisible();
            },
            10s));
        m_controller->window()->resize(1100, 600);
        dqtest::spinFor(700ms);
        ASSERT_NE(m_collector, nullptr);
        ASSERT_EQ(m_controller->collectorViewController(), m_collector);
    }

    DQCollectorServices collectorServices()
    {
        // The callbacks read the fixture's members when they are called, so a test can change
        // m_advertise, m_launchCount or m_junkWindowPossible after SetUp.
        DQCollectorServices services;
        services.launchCount = [this] { return m_launchCount; };
        services.postCleanCompleteNotification = [this](quint64 size) { m_notifications.append(size); };
        services.removalFinished = [this](quint64 size, qint64 files) {
            m_statistics.append(QStringLiteral("%1 bytes in %2 files").arg(size).arg(files));
        };
        services.share = [this](QObject *, quint64 size, bool, bool) { m_shared.append(size); };
        services.scheduleCleanReminder = [this] { ++m_reminders; };
        services.revealInFileManager = [this](const QString &path) { m_revealed.append(path); };
        services.openUrl = [](const QUrl &) {};
        services.shouldAdvertise = [this](quint64) { return m_advertise; };
        // The cast comes before the shift because a 32-bit int cannot be shifted by 40. The result
        // is 1,099,511,627,776 bytes.
        services.advertisementMinSize = [] { return quint64(1) << 40; };
        services.junkWindowPossible = [this] { return m_junkWindowPossible; };
        services.defaults = &m_settings.defaults;
        // The tests play the removal engine's part through the host calls.
        services.runRemoval = [](bool) {};
        return services;
    }

    std::shared_ptr<DQDuplicatesController> store() const { return m_controller->duplicatesController(); }
    std::shared_ptr<DQSelectingController> selecting() const { return m_controller->selectingController(); }
    DQCollectorOverlay *overlay() const { return m_collector->overlay(); }
    DQCollectorListModel *list() const { return m_collector->listModel(); }

    // Lets the marking queue finish and the main thread take in what it published.
    void drain()
    {
        // Without a selecting controller there is no queue to wait for, and only the short spin is
        // done.
        if (const auto marking = selecting()) {
            ASSERT_TRUE(dqtest::spinUntil([&marking] { return !marking->isBusy(); }));
        }
        dqtest::spinFor(20ms);
    }

    // Every group keeps one copy: 1 + 2 + 3 + 4 files marked.
    void markAllButOne()
    {
        selecting()->selectAllButItemInGroupsArray(store()->allDuplicatesGroups());
        drain();
        // The groups hold 2 + 3 + 4 + 5 = 14 files, and keeping one in each of the four leaves 10.
        ASSERT_EQ(m_controller->collectorTotals()->count(), 10u);
    }

    void advance(int ms) { m_clock->advanceBy(ms); }

    // Opens the collector and lets its choreography end (the list lands 1.41 s after the toggle).
    void openFully()
    {
        m_collector->showHideCollector(nullptr);
        advance(1500);
        ASSERT_TRUE(m_collector->collectorExpanded());
        ASSERT_FALSE(m_collector->animationInProgress());
    }

    // Uses the same toggle as openFully(), so the collector must be open when this is called.
    void closeFully()
    {
        m_collector->showHideCollector(nullptr);
        advance(800);
        ASSERT_FALSE(m_collector->animationInProgress());
    }

    // A run as the removal engine reports it: `removed` files done, `failed` of them failed.
    void runRemoval(int removed, int failed, bool complete, bool stopped)
    {
        m_collector->shreddList(nullptr);
        m_collector->removal()->removalDidStart(100, 0.2);
        const auto files = list()->files();
        quint64 bytes = 0;
        for (int i = 0; i < removed && i < files.size(); ++i) {
            const bool fails = i < failed;
            if (!fails) {
                // Only a file that succeeds is flagged and adds its size on disk to the bytes
                // reported at the end.
                files.at(i)->setWasRemoved(true);
                bytes += files.at(i)->sizeOnDisk();
            }
            m_collector->removal()->removalDidProcessFile(files.at(i), fails);
            m_collector->removal()->removalDidStep();
        }
        if (!stopped) {
            m_collector->removal()->removalWillFinish();
        } else {
            // The same call that began the run, made again while it is under way, stands for the
            // user stopping it; removalWillFinish is then left out.
            m_collector->shreddList(nullptr);
        }
        advance(600);
        m_collector->removal()->removalDidEnd(bytes, quint64(removed - failed), complete, stopped);
        advance(1200);
    }

    // The tree and the settings come before the controller, which uses both, so they are destroyed
    // after it.
    dqtest::TempTree m_tree;
    dqresultstest::PrivateSettings m_settings;
    std::unique_ptr<DQScanWindowController> m_controller;
    DQCollectorViewController *m_collector = nullptr;
    // Optional so that the clock can start after the results are shown and end before the rest of
    // the fixture.
    std::optional<SWTestAnimationClock> m_clock;
    EventRecorder m_events;

    quint64 m_launchCount = 5;
    bool m_advertise = false;
    bool m_junkWindowPossible = false;
    QList<quint64> m_notifications;
    QStringList m_statistics;
    QList<quint64> m_shared;
    QStringList m_revealed;
    int m_reminders = 0;
};

} // namespace dqcollectortest
