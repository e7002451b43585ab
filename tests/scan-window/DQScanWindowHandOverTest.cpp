// The scan window's hand-over to the results browser, through a recording browser: stop and show
// while scanning, showing again after going back, the window's sizes, the search filter, the marks
// reported by the selecting controller and the results' menu commands.

#include "engine/DQDuplicatesLocator.h"
#include "engine/DQNotificationPoster.h"
#include "engine/DQScanLock.h"
#include "engine/DQSizeText.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"
#include "scan-window/DQCollectorControl.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQResultsSet.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/DQScanWindowTexts.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQWindowFrameMemory.h"
#include "scan-window/SWScanItemControl.h"
#include "scan-window/SWTestAnalyticsRecorder.h"
#include "scan-window/SWTestScans.h"
#include "scan-window/TLTitlebarView.h"
#include "selection/DQSelectingController.h"
#include "selection/DQSelectingControllerDisplay.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What the recording browser heard, kept by the test so it outlives each browser.
struct BrowserLog
{
    // Counts the runs of the makeResults callback, so a reused browser shows up as a count that
    // stays at 1.
    int built = 0;
    // Starts as true so that a test expecting false fails when no browser was ever built.
    bool workerRunningAtBuild = true;
    // Held as shared pointers, so the store and the selecting controller stay alive here even
    // after the scan window has dropped its own references.
    std::shared_ptr<DQDuplicatesController> store;
    std::shared_ptr<DQSelectingController> selecting;
    // One entry per recorded command in the order received. A command with an argument folds it
    // into the text, as in "folders " followed by the names.
    QStringList calls;
    // Kept apart from the calls because the tests compare the field and the text of each filter,
    // and count how many arrived.
    QList<DQMemberFilter> filters;
    bool hasSelectedGroups = false;
    // The callback registered on the browser. A test calls it to act as a user picking another
    // group. It is empty until a browser has been handed over, and calling an empty std::function
    // throws.
    std::function<void(const QString &)> nameChanged;
};

// Stands in for the real browser: it shows an empty widget and writes what it is told into the
// log. The overrides with empty bodies leave no trace, so a test cannot tell whether they were
// called.
class RecordingResultsSet : public DQResultsSet
{
public:
    // Keeps a reference to the log, so the log has to outlive the set. The view starts without a
    // parent and gets its place from whoever shows it.
    explicit RecordingResultsSet(BrowserLog &log) : m_log(log), m_view(std::make_unique<QWidget>()) {}

    QWidget *view() const override { return m_view.get(); }
    void setFolderNames(const QString &names) override { m_log.calls.append(QStringLiteral("folders ") + names); }
    void setSearchFilter(const DQMemberFilter &filter) override { m_log.filters.append(filter); }
    bool hasSelectedGroups() const override { return m_log.hasSelectedGroups; }
    void clearTableSelections() override { m_log.calls.append(QStringLiteral("clearSelections")); }
    // Fixed answer. Any other name seen on the controller must have come through the name-changed
    // callback.
    QString selectedMetaGroupName() const override { return QStringLiteral("All Files"); }
    void setSelectedMetaGroupNameChanged(std::function<void(const QString &)> callback) override
    {
        m_log.nameChanged = std::move(callback);
    }
    void focusCategories() override {}
    void autoselectAction() override { m_log.calls.append(QStringLiteral("autoselect")); }
    void autoselectAllAction() override { m_log.calls.append(QStringLiteral("autoselectAll")); }
    void deselectFromMenuAction() override { m_log.calls.append(QStringLiteral("deselectFromMenu")); }
    void deselectAllAction() override { m_log.calls.append(QStringLiteral("deselectAll")); }
    void keepOldestFilesAction() override {}
    void keepMostRecentFilesAction() override {}
    void openPathToCollectFiles() override {}

private:
    BrowserLog &m_log;
    // The set owns the view although the view is later put inside the scan window. A Qt parent
    // deletes its children, so the set has to be destroyed before that parent; deleting the view
    // first takes it out of the parent.
    std::unique_ptr<QWidget> m_view;
};

// Registers itself as the poster for its own lifetime and clears the registration when destroyed,
// so notifications go to this object while a test runs.
class NoPoster : public DQNotificationPoster
{
public:
    NoPoster() { DQNotificationPoster::setPoster(this); }
    ~NoPoster() override { DQNotificationPoster::setPoster(nullptr); }
    void postScanCompleteNotificationWithSize(quint64) override { ++posted; }
    void postScanCompleteNotificationAndNothingFound() override { ++posted; }
    void postCleanCompleteNotificationWithSize(quint64) override {}
    void postAutoSelectCompleteNotificationWithSize(quint64) override {}
    // Counts just the two scan-complete notifications; those for cleaning and auto-selecting are
    // swallowed uncounted.
    int posted = 0;
};

// Runs a real controller against the recording browser. The scan lock is the main tool: while the
// test holds it, the worker cannot finish, which makes the moments before and after the hand-over
// observable.
class ScanWindowHandOverTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Installed before the controller exists, so lines logged during its construction are
        // caught as well.
        DQLog::setSinkForTesting([this](const QString &line) { logged.append(line); });
        // A size left behind by an earlier run would change how large the results window becomes.
        DQUserDefaults::standard().removeObject(DQWindowFrameMemory::ResultsBoundsKey);
        folder = tree.mkdir(QStringLiteral("Photos"));
        controller = std::make_unique<DQScanWindowController>();
        DQScanWindowServices services;
        // Plain counters are enough here: the tests check whether a stopped scan triggers these
        // services, not what is passed to them.
        services.scanFinishedWithSize = [this](quint64, qint64) { ++statistics; };
        services.scheduleCleanReminder = [this] { ++reminders; };
        services.makeResults = [this](const std::shared_ptr<DQDuplicatesController> &store,
                                      const std::shared_ptr<DQSelectingController> &selecting) {
            ++log.built;
            // Sampled inside the callback, because by the time the test looks at it the worker
            // would have finished anyway.
            log.workerRunningAtBuild = controller->scanWorkerRunning();
            log.store = store;
            log.selecting = selecting;
            return std::make_unique<RecordingResultsSet>(log);
        };
        controller->setServices(services);
        controller->showWindow();
        // The result is ignored on purpose of the flow: if the platform does not activate the
        // window within two seconds, the test goes on regardless.
        dqtest::spinUntil([this] { return controller->window()->isActiveWindow(); }, 2000ms);
        // Connected last, so a state change during the set-up stays out of the recorded list.
        QObject::connect(controller.get(), &DQScanWindowController::windowStateChanged, controller.get(),
                         [this](int state) { states.append(state); });
    }

    // Runs after a failed ASSERT too, when the lock may still be held. The order matters: the lock
    // goes first because the worker waits for it, then the scan is stopped and the worker awaited,
    // and only then is the controller destroyed.
    void TearDown() override
    {
        if (lock.owns_lock())
            lock.unlock();
        controller->stopScanToQuit();
        EXPECT_TRUE(dqtest::spinUntil([this] { return !controller->scanWorkerRunning(); }, 10s));
        controller.reset();
        // Removed after the controller is gone, so a size stored during the test does not reach
        // the next one.
        DQUserDefaults::standard().removeObject(DQWindowFrameMemory::ResultsBoundsKey);
        // The sink captures the fixture, so it must be taken out before the fixture is destroyed.
        DQLog::setSinkForTesting(nullptr);
    }

    // A scan of the folder that has found 8 MB and is still running, its worker held at the scan
    // lock until the test lets it go (letWorkerGo()).
    const DQDuplicatesLocator *scanningWithDuplicatesFound()
    {
        // Taken before the scan starts. Otherwise the worker could run through the folder before
        // the prepared duplicates are in place.
        lock = DQScanLock::acquire();
        controller->scanControl()->addFoldersForScan({folder}, false);
        controller->startScan(controller->startScanButton());
        const std::shared_ptr<DQDuplicatesLocator> locator = controller->duplicatesFinder();
        // Plants a result instead of waiting for a real one: 2 files of 4000000 bytes give the
        // 8000000 bytes that the status text is later checked against.
        locator->setDuplicatesController(swtest::storeWithGroup(folder, 2, 4000000));
        // The progress report makes the window look at the planted store. It is posted the way a
        // worker would post it, so the event loop has to run before the window reacts.
        swtest::postFromWorker(DQDuplicatesLocator::progressUpdatedNotification(), locator.get(), QVariant(40.0));
        dqtest::spinFor(30ms);
        // The local shared pointer ends here, so the returned raw pointer is good only while
        // something else still holds the locator.
        return locator.get();
    }

    // May be called more than once: unlocking a unique_lock that does not own its mutex throws,
    // hence the check. A std::mutex must be released by the thread that took it, so call this from
    // the test's own thread.
    void letWorkerGo()
    {
        if (lock.owns_lock())
            lock.unlock();
    }

    // A finished scan with the results shown and the window grown.
    void resultsShown()
    {
        scanningWithDuplicatesFound();
        // Clicked while the worker is still held, so every test using this helper goes through the
        // waiting hand-over.
        controller->showResultsButton()->click();
        letWorkerGo();
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on
        // without results.
        ASSERT_TRUE(waitForResults());
    }

    // The state alone is not enough, since the view still has to slide in and the window to grow.
    // The minimum width rises above the scan width only once the window has taken on the limits of
    // the results view.
    bool waitForResults()
    {
        return dqtest::spinUntil([this] {
            return controller->windowState() == DQWindowStateResultsShown && controller->resultsMovedIn() &&
                   controller->window()->minimumSize().width() > controller->lastScanWindowSize().width();
        });
    }

    // Checks the maximum as well as the size, because the window can reach the scan size before it
    // is fixed there.
    bool waitForScanSize()
    {
        return dqtest::spinUntil([this] {
            return controller->window()->size() == controller->lastScanWindowSize() &&
                   controller->window()->maximumSize() == controller->lastScanWindowSize();
        });
    }

    // Reports from the marking queue's side: another thread, as the selecting controller calls them.
    void report(const std::function<void(DQSelectingControllerDisplay &)> &call)
    {
        // Fetched on the test's thread, and it must exist: with no selecting controller the helper
        // fails and the call is never made.
        DQSelectingControllerDisplay *display = controller->selectingDisplay();
        ASSERT_NE(display, nullptr);
        // Joining at once keeps the captured references valid and means all reports have been made
        // on return. Their effects have not arrived yet; the caller must let the event loop run.
        std::thread([&] { call(*display); }).join();
    }

    // Actions in the order recorded. An event without an action appears as an empty string, so
    // positions still match the events.
    QStringList eventActions() const
    {
        QStringList actions;
        for (const QVariantMap &event : analytics.events)
            actions.append(event.value(BRAnalyticsEventAction).toString());
        return actions;
    }

    dqtest::TempTree tree;
    QString folder;
    SWTestAnalyticsRecorder analytics;
    NoPoster poster;
    BrowserLog log;
    QStringList logged;
    // State numbers as emitted, starting after the set-up.
    QList<int> states;
    int statistics = 0;
    int reminders = 0;
    std::unique_lock<std::mutex> lock;
    // Declared last so that it is destroyed first, before the log, the poster and the counters
    // that its callbacks refer to.
    std::unique_ptr<DQScanWindowController> controller;
};

// --- stop and show ---------------------------------------------------------------------------------

TEST_F(ScanWindowHandOverTest, stopAndShowShowsTheFoundTextsAtOnceAndBuildsTheBrowserOnlyOnceTheWorkerHasLetGo)
{
    scanningWithDuplicatesFound();
    ASSERT_EQ(controller->windowState(), DQWindowStateScanningWithFound);
    // Leaves only what the click records, so the first action can be checked by position.
    analytics.events.clear();

    controller->showResultsButton()->click();
    EXPECT_EQ(controller->windowState(), DQWindowStateDuplicatesFound);
    EXPECT_EQ(controller->statusView()->status(),
              DQLocalizedStrings::format(QStringLiteral("StatusTextViewStatus_FoundDuplicates"),
                                         QStringLiteral("Localizable"), {DQSizeText::stringWithSize(8000000)}));
    EXPECT_FALSE(controller->stopButtonCancels());
    EXPECT_TRUE(logged.contains(QStringLiteral("Stop scanning and show results")));
    EXPECT_EQ(eventActions().first(), "Scan Stop and Show");
    EXPECT_TRUE(eventActions().contains(QStringLiteral("Scan Stop and Show / Total Found Items")));

    // The worker still holds the store: nothing reads it yet.
    dqtest::spinFor(200ms);
    EXPECT_EQ(log.built, 0);
    EXPECT_EQ(controller->windowState(), DQWindowStateDuplicatesFound);
    EXPECT_TRUE(controller->scanWorkerRunning());

    letWorkerGo();
    ASSERT_TRUE(waitForResults());
    EXPECT_EQ(log.built, 1);
    EXPECT_FALSE(log.workerRunningAtBuild);
    // The browser must get the very store the controller holds, not a second one with equal
    // contents.
    EXPECT_EQ(log.store, controller->duplicatesController());
    ASSERT_TRUE(log.selecting);
    EXPECT_EQ(log.selecting->display(), controller->selectingDisplay());
    EXPECT_TRUE(log.calls.contains(QStringLiteral("folders ") + controller->chartFolderNames()));
    EXPECT_EQ(controller->selectedMetaGroupName(), "All Files");
    // The recording browser keeps answering "All Files", so "Pictures" proves that the controller
    // takes the new name from the callback.
    log.nameChanged(QStringLiteral("Pictures"));
    EXPECT_EQ(controller->selectedMetaGroupName(), "Pictures");
    // After the first scanning state come 2 for scanning with duplicates found, 3 for the found
    // texts shown on the click and 7 for the results. A repeated or extra state would fail the
    // comparison.
    EXPECT_EQ(states, (QList<int>{1, 2, 3, 7}));
    // A scan stopped by the user does not count as finished: no statistics, no notification and no
    // reminder.
    EXPECT_EQ(statistics, 0);
    EXPECT_EQ(poster.posted, 0);
    EXPECT_EQ(reminders, 0);
    // The results view took the scan view's place.
    QWidget *results = controller->resultsSet()->view();
    EXPECT_EQ(results->parentWidget(), controller->contentSuperview());
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->geometry(), controller->contentSuperview()->rect());
    EXPECT_FALSE(controller->scanView()->isVisible());
    EXPECT_TRUE(controller->window()->styleMask().testFlag(DQMainWindow::Resizable));
}

TEST_F(ScanWindowHandOverTest, aStopWhileWaitingForTheWorkerBuildsNothing)
{
    scanningWithDuplicatesFound();
    controller->showResultsButton()->click();
    // Comes while the hand-over is still pending. No results are on screen, so the scan is dropped
    // without the confirmation sheet.
    controller->newScan(nullptr);
    letWorkerGo();
    ASSERT_TRUE(dqtest::spinUntil([this] { return !controller->scanWorkerRunning(); }));
    // Gives a hand-over that is still queued time to run after the worker has ended, which is when
    // it would wrongly build a browser.
    dqtest::spinFor(100ms);
    EXPECT_EQ(log.built, 0);
    EXPECT_EQ(controller->windowState(), DQWindowStateDropZone);
    EXPECT_EQ(controller->resultsSet(), nullptr);
}

TEST_F(ScanWindowHandOverTest, withoutABrowserShowResultsStaysOnTheScanSide)
{
    DQScanWindowServices services = controller->services();
    // An empty factory must be noticed before it is called. The window then stays in the found
    // state with its button enabled, so the user can still act.
    services.makeResults = nullptr;
    controller->setServices(services);
    scanningWithDuplicatesFound();
    controller->showResultsButton()->click();
    letWorkerGo();
    dqtest::spinFor(100ms);
    EXPECT_EQ(controller->windowState(), DQWindowStateDuplicatesFound);
    EXPECT_TRUE(logged.contains(QStringLiteral("The results browser is not available")));
    EXPECT_TRUE(controller->showResultsButton()->isEnabled());
    EXPECT_TRUE(controller->scanView()->isVisible());
}

// --- going back and showing again ------------------------------------------------------------------

TEST_F(ScanWindowHandOverTest, showingAgainAfterGoingBackReusesTheBrowserAtOnceWithItsMarks)
{
    resultsShown();
    // Marks are made before going back, so the second showing can prove that the totals are
    // neither lost nor added twice.
    report([](DQSelectingControllerDisplay &display) { display.shouldIncSelectedSize(6000000, 2); });
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->collectorTotals()->count() == 2; }));

    controller->backToScan(nullptr);
    EXPECT_EQ(controller->windowState(), DQWindowStateDuplicatesFound);
    ASSERT_TRUE(dqtest::spinUntil(
        [this] { return controller->scanView()->isVisible() && !controller->resultsSet()->view()->isVisible(); }));
    ASSERT_TRUE(waitForScanSize());
    EXPECT_TRUE(controller->showResultsButton()->isEnabled());

    controller->showResults(controller->showResultsButton());
    // No building, so no pause: the slide starts on the next pass of the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->resultsMovedIn());
    ASSERT_TRUE(waitForResults());
    EXPECT_EQ(log.built, 1);
    EXPECT_EQ(controller->collectorTotals()->count(), 2u);
    EXPECT_EQ(controller->collectorTotals()->size(), 6000000u);
    EXPECT_EQ(controller->collectorButton()->count(), 2);
    EXPECT_TRUE(controller->collectorNotEmpty());
    // Each showing starts with the search cleared.
    ASSERT_FALSE(log.filters.isEmpty());
    EXPECT_TRUE(log.filters.last().isEmpty());
    EXPECT_TRUE(log.calls.contains(QStringLiteral("clearSelections")));
}

TEST_F(ScanWindowHandOverTest, goingBackTwiceLeavesTheWindowFixedAtItsScanSize)
{
    // Taken before the results appear, as the reference for what going back has to restore.
    const QSize scanSize = controller->window()->size();
    resultsShown();
    EXPECT_EQ(controller->lastScanWindowSize(), scanSize);
    controller->backToScan(nullptr);
    // The second call finds the window already on its way back. It must not take a size from the
    // middle of that change as the scan size.
    controller->backToScan(nullptr);
    ASSERT_TRUE(waitForScanSize());
    EXPECT_FALSE(controller->window()->styleMask().testFlag(DQMainWindow::Resizable));
    EXPECT_EQ(controller->window()->minimumSize(), scanSize);
    EXPECT_EQ(controller->window()->maximumSize(), scanSize);
    EXPECT_EQ(controller->windowState(), DQWindowStateDuplicatesFound);
}

// One browser serves all cases: the first pass scans and builds it, later passes only show it
// again, so the stored size has to be read at each showing.
TEST_F(ScanWindowHandOverTest, theResultsWindowTakesTheStoredSizeInsideTheScreenOrTheDefault)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        QString stored;
        QSize expected;
    };
    // boundedTo takes the smaller value for width and height separately: on a screen with 800 by
    // 800 available, the default 1100 by 600 becomes 800 by 600. The first case needs a screen no
    // larger than 3000 by 2000, the last one at least 700 by 560.
    const Case cases[] = {
        {"largerThanTheScreen", QStringLiteral("{{0, 0}, {3000, 2000}}"), available.size()},
        {"nothingStored", QString(), QSize(1100, 600).boundedTo(available.size())},
        {"smallerThanTheScreen", QStringLiteral("{{0, 0}, {700, 560}}"), QSize(700, 560)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isEmpty())
            DQUserDefaults::standard().removeObject(DQWindowFrameMemory::ResultsBoundsKey);
        else
            DQUserDefaults::standard().setString(DQWindowFrameMemory::ResultsBoundsKey, c.stored);
        // Measured at the scan size, before the window grows.
        const QPoint centre = controller->window()->geometry().center();
        if (controller->resultsSet())
            controller->showResults(controller->showResultsButton());
        else
            resultsShown();
        ASSERT_TRUE(dqtest::spinUntil([&] { return controller->window()->size() == c.expected; }));
        const QRect frame = controller->window()->geometry();
        EXPECT_TRUE(available.contains(frame));
        // Only this size is checked for its centre; the larger ones may be shifted to fit the
        // screen. The tolerance of 2 covers the rounding of centres to whole pixels.
        if (c.expected == QSize(700, 560)) {
            EXPECT_LE((frame.center() - centre).manhattanLength(), 2) << "grown about its centre";
        }
        controller->backToScan(nullptr);
        // The next pass measures its starting centre, so the window must be fully back first.
        ASSERT_TRUE(waitForScanSize());
    }
}

TEST_F(ScanWindowHandOverTest, rescanFromTheResultsSlidesBackDropsTheSetOutOfSightAndScansAgain)
{
    resultsShown();
    report([](DQSelectingControllerDisplay &display) { display.shouldIncSelectedSize(5000, 3); });
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->collectorTotals()->count() == 3; }));
    QWidget *results = controller->resultsSet()->view();
    // A QPointer turns null when its widget is deleted, so it can be asked about the view after
    // the set has gone.
    QPointer<QWidget> watched(results);
    states.clear();

    controller->rescan(nullptr);
    EXPECT_NE(controller->resultsSet(), nullptr) << "kept while it slides out";
    EXPECT_TRUE(controller->needToRemoveResultsView());
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->resultsSet() == nullptr; }));
    EXPECT_TRUE(watched.isNull()) << "the set took its view with it";
    EXPECT_EQ(controller->collectorTotals()->count(), 0u);
    EXPECT_FALSE(controller->collectorNotEmpty());
    // Whether the real scan of the folder finds anything does not matter here, so any state from
    // nothing-found upwards counts as the end.
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->windowState() >= DQWindowStateNothingFound; }, 10s));
    // Only the first three are compared, because what follows depends on the outcome of the scan.
    EXPECT_EQ(states.mid(0, 3), (QList<int>{3, 0, 1}));
    EXPECT_EQ(controller->droppedItemsArray(), QStringList{folder});
    EXPECT_EQ(log.built, 1);
}

// The set outlives the switch to the drop zone, but starting a scan has to drop it immediately,
// together with its selecting controller, so that old results never sit beside a new scan.
TEST_F(ScanWindowHandOverTest, aNewScanAfterGoingBackDropsTheSetAtTheLatestWhenTheNextScanStarts)
{
    resultsShown();
    controller->backToScan(nullptr);
    ASSERT_TRUE(waitForScanSize());
    controller->newScan(nullptr);
    EXPECT_EQ(controller->windowState(), DQWindowStateDropZone);
    ASSERT_NE(controller->resultsSet(), nullptr) << "dropped at the next hand-over or scan start";
    controller->scanControl()->addFoldersForScan({folder}, false);
    controller->startScan(controller->startScanButton());
    EXPECT_EQ(controller->resultsSet(), nullptr);
    EXPECT_EQ(controller->selectingController(), nullptr);
}

TEST_F(ScanWindowHandOverTest, newScanFromTheResultsAsksInASheetAndGoesOnOnlyAfterOk)
{
    resultsShown();
    // Declines first, then confirms. The state check at the top of the second pass also proves
    // that declining changed nothing.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        controller->newScan(nullptr);
        auto *question = qobject_cast<QMessageBox *>(controller->window()->attachedSheet());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->objectName(), DQScanWindowTexts::ConfirmNewScanName);
        EXPECT_EQ(question->windowModality(), Qt::WindowModal);
        EXPECT_EQ(controller->windowState(), DQWindowStateResultsShown) << "nothing happens before the answer";
        QAbstractButton *answer = nullptr;
        for (QAbstractButton *button : question->buttons()) {
            // With confirm true this picks the button named "ok"; with confirm false, one that is
            // not named so.
            if ((button->objectName() == QLatin1String("ok")) == confirm)
                answer = button;
        }
        ASSERT_NE(answer, nullptr);
        answer->click();
        dqtest::spinFor(30ms);
    }
    EXPECT_EQ(controller->window()->attachedSheet(), nullptr);
    EXPECT_EQ(controller->windowState(), DQWindowStateDropZone);
    EXPECT_TRUE(eventActions().contains(QStringLiteral("New Scan")));
    // The state changes at once, but the set is kept until its view has slid out, hence the wait.
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->resultsSet() == nullptr; }));
}

// --- search ------------------------------------------------------------------------------------------

TEST_F(ScanWindowHandOverTest, theSearchFieldFiltersByTitleOrPathWithTheTextAsTypedAfterAPause)
{
    resultsShown();
    DQSearchField *field = controller->searchField();
    ASSERT_TRUE(field->isVisible());
    analytics.events.clear();
    struct Case
    {
        int searchType;
        QString typed;
        DQMemberFilter::Field field;
    };
    // Quotes, a backslash and percent signs are the characters that quoting or formatting would
    // alter; each text must arrive exactly as typed.
    const Case cases[] = {
        {DQSearchField::SearchByTitle, QStringLiteral("it's"), DQMemberFilter::Title},
        {DQSearchField::SearchByPath, QStringLiteral("a\\"), DQMemberFilter::Path},
        {DQSearchField::SearchByTitle, QStringLiteral("50% \"%@\""), DQMemberFilter::Title},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        field->setSearchType(c.searchType);
        field->clear();
        // Emptied after the field is cleared, so a filter caused by that clearing is not taken for
        // one caused by typing.
        log.filters.clear();
        QTest::keyClicks(field, c.typed);
        EXPECT_TRUE(log.filters.isEmpty()) << "typing waits for a pause";
        ASSERT_TRUE(dqtest::spinUntil([this] { return !log.filters.isEmpty(); }));
        // Waits on after the first filter, so a late second one for the same burst would be
        // caught.
        dqtest::spinFor(300ms);
        ASSERT_EQ(log.filters.size(), 1) << "one filter for the whole burst";
        EXPECT_EQ(log.filters.first().field, c.field);
        EXPECT_EQ(log.filters.first().text, c.typed);
    }
    // Clearing the field lists everything at once.
    log.filters.clear();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Checked without waiting: an emptied field does not go through the typing pause.
    ASSERT_EQ(log.filters.size(), 1);
    EXPECT_TRUE(log.filters.first().isEmpty());
    // Three typed bursts and the final backspace make 4; the clear() calls between the cases add
    // none.
    EXPECT_EQ(eventActions().count(QStringLiteral("Search for Results")), 4);
}

// --- marks ---------------------------------------------------------------------------------------------

TEST_F(ScanWindowHandOverTest, reportedMarksAddUpInTheTotalsAndShowOnTheBarInTheirOrder)
{
    resultsShown();
    DQCollectorControl *bar = controller->collectorButton();
    // The sums are 5000 - 2000 + 1000 = 4000 bytes and 3 - 1 + 1 = 3 files.
    report([](DQSelectingControllerDisplay &display) {
        display.shouldIncSelectedSize(5000, 3);
        display.shouldIncSelectedSize(-2000, -1);
        display.shouldIncSelectedSize(1000, 1, QString(), QStringLiteral("3 duplicates selected"));
    });
    EXPECT_EQ(controller->collectorTotals()->count(), 0u) << "the effects wait for the main thread";
    // The count is 3 after the first report too, so it is the size below, 4000 and not 5000, that
    // shows all three took effect.
    ASSERT_TRUE(dqtest::spinUntil([&] { return bar->count() == 3; }));
    EXPECT_EQ(controller->collectorTotals()->size(), 4000u);
    EXPECT_EQ(bar->sizeInBytes(), 4000u);
    EXPECT_EQ(bar->currentState(), DQCollectorControl::SizeLineState);
    EXPECT_EQ(bar->detailsText(), "3 duplicates selected");
    EXPECT_NEAR(bar->pendingDetailsDelay(), 2.5, 0.1);
    EXPECT_TRUE(controller->collectorNotEmpty());
    EXPECT_TRUE(controller->validateShowCollectorItem());

    report([](DQSelectingControllerDisplay &display) {
        display.shouldDisplayWarning(QStringLiteral("All copies have the same date"), QStringLiteral("by hand"));
    });
    ASSERT_TRUE(dqtest::spinUntil([&] { return bar->currentState() == DQCollectorControl::WarningState; }));
    EXPECT_EQ(bar->warningMessageText(), "All copies have the same date");
    EXPECT_NEAR(bar->pendingWarningDelay(), 4.0, 0.1);

    // More unmarked than was ever marked: the totals stop at zero and say so.
    logged.clear();
    // From 4000 bytes and 3 files this would lead to -6000 and -2. Both totals stop at zero, with
    // one log line for the pair.
    report([](DQSelectingControllerDisplay &display) { display.shouldIncSelectedSize(-10000, -5); });
    ASSERT_TRUE(dqtest::spinUntil([&] { return bar->count() == 0; }));
    EXPECT_EQ(controller->collectorTotals()->size(), 0u);
    EXPECT_EQ(bar->currentState(), DQCollectorControl::LogoState);
    EXPECT_EQ(logged.size(), 1);
    EXPECT_FALSE(controller->collectorNotEmpty());
}

TEST_F(ScanWindowHandOverTest, marksStillOnTheirWayWhenTheResultsGoChangeNothing)
{
    resultsShown();
    controller->backToScan(nullptr);
    // The set is still kept after going back, so a display is there to report to. The report stays
    // queued because the event loop does not run before the stop.
    report([](DQSelectingControllerDisplay &display) { display.shouldIncSelectedSize(5000, 3); });
    controller->stopScan(nullptr);
    EXPECT_EQ(controller->resultsSet(), nullptr);
    EXPECT_EQ(controller->selectingDisplay(), nullptr);
    // Delivers the queued report after its results are gone; it must not touch the totals.
    dqtest::spinFor(50ms);
    EXPECT_EQ(controller->collectorTotals()->count(), 0u);
    EXPECT_EQ(controller->collectorButton()->count(), 0);
}

// --- looks ---------------------------------------------------------------------------------------------

TEST_F(ScanWindowHandOverTest, theResultsWindowShowsTheCollectorBarInItsTitleBar)
{
    resultsShown();
    report([](DQSelectingControllerDisplay &display) { display.shouldIncSelectedSize(123456789, 42); });
    DQCollectorControl *bar = controller->collectorButton();
    ASSERT_TRUE(dqtest::spinUntil([&] { return bar->count() == 42; }));
    dqtest::spinFor(600ms); // the lines slide in and the title bar's controls fade in
    EXPECT_EQ(bar->parentWidget(), controller->window()->titleBarView());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_DOUBLE_EQ(DQViewAlpha::displayedAlphaValue(bar), 1.0);
    // The bar's own geometry is relative to the title bar, so it is mapped into window coordinates
    // before comparing.
    const QRect inWindow(bar->mapTo(controller->window(), QPoint()), bar->size());
    EXPECT_NEAR(inWindow.center().x(), controller->window()->width() / 2, 3) << "centred in the title bar";
    EXPECT_LE(inWindow.bottom(), int(DQMainWindow::kShownTitleBarHeight));
    const QImage image = controller->window()->grab().toImage();
    // The picture is written only when the variable names a directory; an ordinary run just
    // renders it.
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty())
        image.save(QDir(folder).filePath(QStringLiteral("sw-results-titlebar.png")));

    // Back in the scan view the bar is out of sight.
    controller->backToScan(nullptr);
    ASSERT_TRUE(dqtest::spinUntil([&] { return bar->isHidden(); }));
}

// --- menu commands ----------------------------------------------------------------------------------

TEST_F(ScanWindowHandOverTest, theMenuCommandsReachTheBrowserAndAreOfferedInTheirStates)
{
    resultsShown();
    // A null call or event means that none may be recorded. The lists are compared whole, so an
    // extra entry fails as well.
    struct Command
    {
        void (DQScanWindowController::*command)(QObject *);
        const char *call;
        const char *event;
    };
    const Command commands[] = {
        {&DQScanWindowController::autoCollect, "autoselect", nullptr},
        {&DQScanWindowController::autoSelectAll, "autoselectAll", nullptr},
        {&DQScanWindowController::autoDecollect, "deselectFromMenu", nullptr},
        {&DQScanWindowController::putAllFilesBack, "deselectAll", "Remove Selection"},
        {&DQScanWindowController::showCollector, nullptr, "Remove Selected"},
    };
    for (const Command &c : commands) {
        log.calls.clear();
        analytics.events.clear();
        (controller.get()->*c.command)(nullptr);
        EXPECT_EQ(log.calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList());
        EXPECT_EQ(eventActions(), c.event ? QStringList{QString::fromLatin1(c.event)} : QStringList());
    }
    // The bar's deselect button puts everything back.
    log.calls.clear();
    // The deselect button comes into view only with something marked, so one mark is reported
    // first.
    report([](DQSelectingControllerDisplay &display) { display.shouldIncSelectedSize(100, 1); });
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->collectorButton()->deselectButton()->isVisible(); }));
    controller->collectorButton()->deselectButton()->click();
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("deselectAll")});

    struct Validation
    {
        DQWindowState state;
        bool showCollector, autoCollect, putAllBack;
    };
    const Validation validations[] = {
        {DQWindowStateDuplicatesFound, false, false, false},
        {DQWindowStateResultsShown, true, true, true},
        {DQWindowStateCollectorOpen, true, false, true},
        {DQWindowStateRemoving, false, false, false},
    };
    // The states are set directly, with no scan or removal behind them. With the collector open,
    // for example, showing it and putting files back are offered, but auto-collecting is not.
    for (const Validation &v : validations) {
        SCOPED_TRACE(int(v.state));
        controller->setWindowState(v.state);
        EXPECT_EQ(controller->validateShowCollectorItem(), v.showCollector);
        EXPECT_EQ(controller->validateAutoCollectItem(), v.autoCollect);
        EXPECT_EQ(controller->validatePutAllBackItem(), v.putAllBack);
    }
}

} // namespace
