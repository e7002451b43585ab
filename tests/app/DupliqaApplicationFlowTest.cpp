// The whole first use, in process, with the real delegate and its real windows: the tutorial of a
// fresh settings file hands over to the scan window, folders from a second start join the drop zone,
// a scan finds duplicates, which the results browser shows and where copies are marked by rule and by
// hand with the title bar's totals following, a scan of an excluded folder is refused, and a quit
// during a long scan asks first, goes on scanning when told to and ends the program when told to.

#include "collector/DQCleanupSummary.h"
#include "collector/DQCollectorListActions.h"
#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorOverlay.h"
#include "collector/DQCollectorViewController.h"
#include "collector/DQShredderButton.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQIgnoreList.h"
#include "engine/services/BRABTester.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQTestNotificationBus.h"
#include "platform/DQUserDefaults.h"
#include "results/DQFilesModel.h"
#include "results/DQMenuTableView.h"
#include "scan-window/DQCollectorControl.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQResultsSet.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/SWScanItemControl.h"
#include "scan-window/SWTestAnalyticsRecorder.h"
#include "selection/DQSelectingController.h"
#include "shell/DQHandOverTestSupport.h"
#include "shell/DQServiceProvider.h"
#include "shell/DQTutorialWindow.h"
#include "shell/DQTutorialWindowController.h"
#include "shell/DQWebTestSupport.h"
#include "shell/DupliqaAppDelegate.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using namespace std::chrono_literals;

class DupliqaApplicationFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([this](const QString &line) { logged.append(line); });
        excludedBefore = DQIgnoreList::sharedIgnoreList().excludePathsList();
    }

    void TearDown() override
    {
        if (delegate && delegate->scanWindowController()) {
            DQScanWindowController *window = delegate->scanWindowController();
            window->stopScanToQuit();
            EXPECT_TRUE(dqtest::spinUntil([window] { return !window->scanWorkerRunning(); }, 10s));
        }
        delegate.reset();
        DQIgnoreList::sharedIgnoreList().setExcludePathsList(excludedBefore);
        DQLog::setSinkForTesting(nullptr);
        DQMainThread::resetQuittingForTesting();
        dqtest::spinFor(50ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The program's own services, except what would leave the machine or end this process.
    DupliqaAppDelegate::Environment environment(const std::optional<QDBusConnection> &bus)
    {
        DupliqaAppDelegate::Environment env;
        env.defaults = &defaults;
        env.preferences = preferences.get();
        env.arguments = QStringList{QStringLiteral("dupliqa")};
        env.startAnalytics = [] {};
        env.analyticsLaunchFinished = [] {};
        env.trackEvent = [this](const QVariantMap &parameters) { events.append(parameters); };
        env.trackView = [this](const QString &screen) { views.append(screen); };
        env.saveCampaign = [] {};
        env.startNotifications = [] {};
        env.retryPendingSubscription = []() -> std::unique_ptr<DQEmailSubscriber> { return nullptr; };
        env.checkForMajorUpdate = [](const std::function<void(int)> &completion) { completion(5); };
        env.updateConfigurationFile = [] {};
        env.rescheduleExistingReminder = [] {};
        env.scheduleCleanReminder = [] {};
        env.isApplicationInstalled = [](const QString &) { return false; };
        env.servicesBus = bus ? *bus : QDBusConnection(QStringLiteral("no-bus-for-the-flow-test"));
        env.saveExclusionRules = [this] { steps << QStringLiteral("exclusion rules saved"); };
        env.installOffer = [this] { steps << QStringLiteral("install offer"); };
        env.exitApplication = [this](int code) {
            steps << QStringLiteral("exit %1").arg(code);
            workerGoneAtExit = !delegate->scanWindowController()->scanWorkerRunning();
        };
        return env;
    }

    // What main() does once it knows it is the only copy running.
    void startLikeMain(const std::optional<QDBusConnection> &bus)
    {
        delegate = std::make_unique<DupliqaAppDelegate>(environment(bus));
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }

    DQScanWindowController &scanWindow() { return *delegate->scanWindowController(); }
    int state() { return scanWindow().windowState(); }
    bool scanning() { return state() == DQWindowStateScanStarted || state() == DQWindowStateScanningWithFound; }
    // The question now on the scan window (an answered one may linger until it is deleted).
    QDialog *quitQuestion()
    {
        const QList<QDialog *> found =
            scanWindow().window()->findChildren<QDialog *>(QStringLiteral("QuitingDupliqaQuestion"));
        QDialog *sheet = scanWindow().window()->attachedSheet();
        return found.contains(sheet) ? sheet : nullptr;
    }
    bool quitQuestionShown() { return quitQuestion() != nullptr; }
    void answerQuitQuestion(const char *buttonName)
    {
        QDialog *question = quitQuestion();
        ASSERT_NE(question, nullptr);
        auto *button = question->findChild<QPushButton *>(QString::fromLatin1(buttonName));
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // A new scan of exactly these folders from the drop zone, with the window's start button.
    void scanFromTheDropZone(const QStringList &folders)
    {
        if (state() != DQWindowStateDropZone)
            scanWindow().newScan(nullptr);
        ASSERT_EQ(state(), DQWindowStateDropZone);
        delegate->checkAndAddFoldersForScan(folders);
        ASSERT_EQ(scanWindow().droppedItemsArray(), folders);
        ASSERT_TRUE(scanWindow().startScanButton()->isEnabled());
        scanWindow().startScanButton()->click();
    }
    int exits() const { return int(steps.count(QStringLiteral("exit 0"))); }

    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("config/Dupliqa/defaults.plist"))};
    std::unique_ptr<BRABTester> tester = BRABTester::createForTesting(defaults);
    std::unique_ptr<BROrvaneCampaignManager> campaigns =
        BROrvaneCampaignManager::createForTesting(defaults, tree.filePath(QStringLiteral("no-campaign")));
    std::unique_ptr<DQPreferences> preferences = DQPreferences::createForTesting(defaults, *tester, *campaigns);
    SWTestAnalyticsRecorder scanAnalytics;
    // Outlives the delegate, which serves the folder service on it.
    dqtest::PrivateBus bus;
    QVariantList excludedBefore;

    std::unique_ptr<DupliqaAppDelegate> delegate;
    QStringList steps;
    QList<QVariantMap> events;
    QStringList views;
    QStringList logged;
    bool workerGoneAtExit = false;
};

TEST_F(DupliqaApplicationFlowTest, theFirstUseGoesFromTheTutorialThroughScansToAnAskedQuit)
{
    QString why;
    if (!webtest::webEngineWorks(&why))
        GTEST_SKIP() << "Web pages cannot be shown in this environment: " << why.toStdString();

    // The folders: a few duplicates, one folder the user excluded, and a large tree for a long scan.
    const QByteArray photo(200000, 'p');
    const QByteArray song(120000, 's');
    tree.write(QStringLiteral("Photos/beach.jpg"), photo);
    tree.write(QStringLiteral("Photos/Copies/beach copy.jpg"), photo);
    const QByteArray sunset(150000, 'n');
    tree.write(QStringLiteral("Photos/sunset.jpg"), sunset);
    tree.write(QStringLiteral("Photos/Copies/sunset copy.jpg"), sunset);
    tree.write(QStringLiteral("Music/song.mp3"), song);
    tree.write(QStringLiteral("Music/Old/song.mp3"), song);
    tree.write(QStringLiteral("Music/unique.txt"), QByteArray(90000, 'u'));
    const QString photos = tree.filePath(QStringLiteral("Photos"));
    const QString music = tree.filePath(QStringLiteral("Music"));
    const QString excluded = tree.mkdir(QStringLiteral("Private"));
    tree.write(QStringLiteral("Private/a.txt"), QByteArray(50000, 'a'));
    tree.write(QStringLiteral("Private/b.txt"), QByteArray(50000, 'a'));
    // Files of one size that differ only at their end: every one of them must be read in full.
    for (int i = 0; i < 3000; ++i) {
        QByteArray content(40000, 'x');
        content.append(QByteArray::number(i % 1500).rightJustified(6, '0'));
        tree.write(QStringLiteral("Large/%1/%2.bin").arg(i % 50).arg(i), content);
    }
    const QString large = tree.filePath(QStringLiteral("Large"));

    std::optional<QDBusConnection> served;
    if (bus.isRunning())
        served = bus.connect(QStringLiteral("running-copy"));

    // Start-up on a fresh settings file: the tour, no scan window yet.
    startLikeMain(served);
    DQTutorialWindowController *tutorial = delegate->tutorialController();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(delegate->scanWindowController(), nullptr);
    EXPECT_EQ(views, QStringList{DQTutorialWindowController::ScreenName});
    ASSERT_TRUE(dqtest::spinUntil([&] { return tutorial->isPageLoaded() && tutorial->window()->isVisible(); }, 30s));
    EXPECT_TRUE(defaults.boolForKey(DupliqaAppDelegate::WelcomeTutorialWasShownKey));

    // Closing the tour offers the sign-up page first (the page may take a moment to answer), then
    // a second close hands over to the scan window.
    ASSERT_TRUE(dqtest::spinUntil(
        [&] {
            if (tutorial->currentPage() != DQTutorialWindowController::SubscriptionPage)
                tutorial->closeButton()->click();
            dqtest::spinFor(300ms);
            return tutorial->currentPage() == DQTutorialWindowController::SubscriptionPage;
        },
        30s));
    EXPECT_EQ(delegate->scanWindowController(), nullptr);
    tutorial->closeButton()->click();
    ASSERT_TRUE(dqtest::spinUntil([&] { return delegate->tutorialController() == nullptr; }, 10s));
    ASSERT_NE(delegate->scanWindowController(), nullptr);
    EXPECT_TRUE(scanWindow().window()->isVisible());
    EXPECT_EQ(state(), DQWindowStateDropZone);
    EXPECT_TRUE(scanWindow().droppedItemsArray().isEmpty());

    // Folders from a second start: opened with the program, and (where a bus can be had) handed over
    // the folder service.
    delegate->openFiles({photos});
    ASSERT_TRUE(dqtest::spinUntil([&] { return scanWindow().droppedItemsArray() == QStringList{photos}; }, 10s));
    if (served) {
        ASSERT_NE(delegate->servicesProvider(), nullptr);
        ASSERT_TRUE(delegate->servicesProvider()->isRegistered());
        const QDBusConnection later = bus.connect(QStringLiteral("second-start"));
        EXPECT_EQ(dqtest::handOverFromAnotherStart(later, {music}).result,
                  DQServiceProvider::HandOverResult::HandedOver);
        ASSERT_TRUE(dqtest::spinUntil([&] { return scanWindow().droppedItemsArray().size() == 2; }, 10s));
        QStringList dropped = scanWindow().droppedItemsArray();
        dropped.sort();
        EXPECT_EQ(dropped, (QStringList{music, photos}));
    } else {
        delegate->openFiles({music});
        ASSERT_TRUE(dqtest::spinUntil([&] { return scanWindow().droppedItemsArray().size() == 2; }, 10s));
    }
    EXPECT_EQ(state(), DQWindowStateDropZone) << "folders from outside start no scan";

    // The first scan finds the two pairs, with its progress shown.
    QList<int> states;
    QObject::connect(&scanWindow(), &DQScanWindowController::windowStateChanged, &scanWindow(),
                     [&states](int changed) { states.append(changed); });
    scanWindow().startScanButton()->click();
    ASSERT_TRUE(dqtest::spinUntil([&] { return state() >= DQWindowStateDuplicatesFound; }, 60s));
    EXPECT_EQ(state(), DQWindowStateDuplicatesFound);
    EXPECT_EQ(states, (QList<int>{1, 2, 3}));
    EXPECT_EQ(scanWindow().scanControl()->progress(), 100);
    ASSERT_NE(scanWindow().duplicatesController(), nullptr);
    EXPECT_GE(scanWindow().duplicatesController()->size(), quint64(2 * (photo.size() + song.size())));

    // Show Results slides the browser in; the copies are marked by rule and by hand, and the title
    // bar's totals follow the marks.
    scanWindow().showResultsButton()->click();
    ASSERT_TRUE(dqtest::spinUntil([&] { return state() == DQWindowStateResultsShown; }, 10s));
    DQResultsSet *results = scanWindow().resultsSet();
    ASSERT_NE(results, nullptr);
    // Once the slide is over only the browser is left in the window.
    ASSERT_TRUE(
        dqtest::spinUntil([&] { return results->view()->isVisible() && !scanWindow().scanView()->isVisible(); }, 10s));
    EXPECT_FALSE(logged.contains(QStringLiteral("The results browser is not available")));
    const auto store = scanWindow().duplicatesController();
    const auto markedTotals = [&store] {
        std::pair<quint64, quint64> totals;
        for (const auto &file : store->allFiles()) {
            if (file->needToRemove()) {
                totals.first += 1;
                totals.second += file->sizeOnDisk();
            }
        }
        return totals;
    };
    // The marking queue has drained and the window shows what is marked, `count` files when given.
    const auto totalsSettled = [&](std::optional<quint64> count = std::nullopt) {
        return dqtest::spinUntil(
            [&] {
                const quint64 marked = markedTotals().first;
                return !scanWindow().selectingController()->isBusy() && (count ? marked == *count : marked > 0) &&
                       scanWindow().collectorTotals()->count() == marked &&
                       scanWindow().collectorButton()->count() == qint64(marked);
            },
            10s);
    };
    scanWindow().autoCollect(nullptr);
    ASSERT_TRUE(totalsSettled()) << "the rules mark copies";
    const quint64 markedByRule = markedTotals().first;
    EXPECT_EQ(scanWindow().collectorTotals()->size(), markedTotals().second);
    EXPECT_EQ(scanWindow().collectorButton()->sizeInBytes(), markedTotals().second);

    auto *groupsTable = results->view()->findChild<DQMenuTableView *>(QStringLiteral("groupsTable"));
    auto *filesTable = results->view()->findChild<DQMenuTableView *>(QStringLiteral("filesTable"));
    ASSERT_NE(groupsTable, nullptr);
    ASSERT_NE(filesTable, nullptr);
    // A group with a marked copy: Return on that copy puts it back, and a second Return marks it again.
    const auto *files = static_cast<const DQFilesModel *>(filesTable->model());
    int markedRow = -1;
    for (int row = 0; row < groupsTable->model()->rowCount() && markedRow < 0; ++row) {
        groupsTable->selectRow(row);
        ASSERT_TRUE(dqtest::spinUntil([&] { return files->rowCount() == 2; }, 5s));
        for (int fileRow = 0; fileRow < files->rowCount(); ++fileRow) {
            if (files->fileAt(fileRow)->needToRemove())
                markedRow = fileRow;
        }
    }
    ASSERT_GE(markedRow, 0);
    filesTable->setFocus();
    filesTable->selectRow(markedRow);
    QTest::keyClick(filesTable, Qt::Key_Return);
    ASSERT_TRUE(totalsSettled(markedByRule - 1));
    EXPECT_EQ(scanWindow().collectorTotals()->size(), markedTotals().second);
    QTest::keyClick(filesTable, Qt::Key_Return);
    ASSERT_TRUE(totalsSettled(markedByRule));
    EXPECT_EQ(scanWindow().collectorTotals()->size(), markedTotals().second);
    EXPECT_EQ(scanWindow().collectorButton()->sizeInBytes(), markedTotals().second);

    // The collector: the marked copies are reviewed, one is put back, and the rest go to the Trash
    // (a private one here); every content keeps a copy on disk.
    QHash<QString, QByteArray> contentBefore; // every member of every group, by path
    for (const auto &file : store->allFiles())
        contentBefore.insert(file->path(), fileBytes(file->path()));
    scanWindow().showCollector(nullptr);
    auto *collector = dynamic_cast<DQCollectorViewController *>(scanWindow().collectorViewController());
    ASSERT_NE(collector, nullptr);
    ASSERT_TRUE(
        dqtest::spinUntil([&] { return collector->collectorExpanded() && !collector->animationInProgress(); }, 10s));
    EXPECT_EQ(state(), DQWindowStateCollectorOpen);
    ASSERT_EQ(quint64(collector->listModel()->rowCount()), markedByRule);
    const std::shared_ptr<DQFile> putBack = collector->listModel()->fileAt(0);
    collector->listActions()->removeFileFromCollector(0);
    ASSERT_GE(markedByRule, 2u) << "one to put back and one to remove";
    ASSERT_TRUE(totalsSettled(markedByRule - 1));
    EXPECT_FALSE(putBack->needToRemove());
    QList<std::shared_ptr<DQFile>> toRemove;
    for (const auto &file : store->allFiles()) {
        if (file->needToRemove())
            toRemove.append(file);
    }
    ASSERT_FALSE(toRemove.isEmpty());
    EXPECT_EQ(collector->listModel()->rowCount(), toRemove.size());

    const QString dataHome = tree.mkdir(QStringLiteral("data"));
    const QByteArray dataHomeBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    collector->shreddList(collector->overlay()->shreddButton());
    EXPECT_EQ(state(), DQWindowStateRemoving);
    ASSERT_TRUE(
        dqtest::spinUntil([&] { return !collector->removalRunning() && state() != DQWindowStateRemoving; }, 30s));
    if (dataHomeBefore.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHomeBefore);
    EXPECT_EQ(state(), DQWindowStateCleanupComplete);
    EXPECT_EQ(collector->errorFilesCount(), 0);
    EXPECT_TRUE(collector->summary()->panelShown()) << "nothing failed: the summary panel, not the failed list";
    // The removed copies are in the Trash with their .trashinfo; the one put back stays.
    QStringList trashedPaths;
    for (const QFileInfo &info :
         QDir(dataHome + QStringLiteral("/Trash/info")).entryInfoList({QStringLiteral("*.trashinfo")})) {
        const QSettings trashInfo(info.filePath(), QSettings::IniFormat);
        trashedPaths.append(
            QUrl::fromPercentEncoding(trashInfo.value(QStringLiteral("Trash Info/Path")).toByteArray()));
    }
    for (const auto &file : toRemove) {
        EXPECT_FALSE(QFileInfo::exists(file->path())) << file->path().toStdString();
        EXPECT_TRUE(trashedPaths.contains(file->path())) << file->path().toStdString();
    }
    EXPECT_EQ(QDir(dataHome + QStringLiteral("/Trash/files")).entryList(QDir::Files).size(), toRemove.size());
    EXPECT_TRUE(QFileInfo::exists(putBack->path()));
    // Every content that was there is still on disk at least once, byte for byte.
    QSet<QByteArray> contentsLeft;
    for (auto it = contentBefore.cbegin(); it != contentBefore.cend(); ++it) {
        if (QFileInfo::exists(it.key()) && fileBytes(it.key()) == it.value())
            contentsLeft.insert(it.value());
    }
    for (const QByteArray &content : contentBefore)
        EXPECT_TRUE(contentsLeft.contains(content));

    // Done: back to the results (one group still has two copies), then to the scan view.
    collector->doneButtonAction();
    ASSERT_TRUE(
        dqtest::spinUntil([&] { return !collector->collectorExpanded() && !collector->animationInProgress(); }, 10s));
    EXPECT_EQ(state(), DQWindowStateResultsShown);

    // Back to the scan view: the next scans start from the drop zone as before.
    scanWindow().backToScan(nullptr);
    ASSERT_TRUE(dqtest::spinUntil([&] { return state() == DQWindowStateDuplicatesFound; }, 10s));

    // A folder the user excluded is refused.
    DQIgnoreList::sharedIgnoreList().addToExcludePathsList(
        {{QStringLiteral("Value"), excluded}, {QStringLiteral("Enabled"), true}});
    scanFromTheDropZone({excluded});
    ASSERT_TRUE(dqtest::spinUntil([&] { return state() == DQWindowStateNothingFound; }, 30s));
    EXPECT_EQ(scanWindow().statusView()->status(),
              DQLocalizedStrings::localizedString(QStringLiteral("StatusTextViewStatus_TheOnlyFolderExcluded")));
    EXPECT_EQ(scanWindow().statusView()->subStatus(),
              DQLocalizedStrings::localizedString(QStringLiteral("StatusTextViewSubStatus_CantScanExcludedFolder")));
    // The results, the collector, the removal, its end and its summary (each sets 10), the results
    // again, the scan view, then the excluded folder's scan.
    EXPECT_EQ(states.mid(3), (QList<int>{7, 8, 9, 10, 10, 7, 3, 0, 1, 4}));

    // A quit during a long scan asks; going on keeps the scan running.
    scanFromTheDropZone({large});
    ASSERT_TRUE(dqtest::spinUntil([&] { return scanning(); }, 10s));
    steps.clear();
    EXPECT_FALSE(delegate->terminate(nullptr));
    ASSERT_TRUE(quitQuestionShown());
    ASSERT_TRUE(scanning()) << "the tree is too small to keep the scan running through the question";
    answerQuitQuestion("ContinueScanButton");
    ASSERT_TRUE(dqtest::spinUntil([&] { return !quitQuestionShown() && delegate->terminationStatus() == 0; }, 10s));
    EXPECT_TRUE(scanning());
    EXPECT_EQ(exits(), 0);
    EXPECT_FALSE(delegate->isTerminating());

    // Asked again, quitting ends the scan and the program through the last steps.
    EXPECT_FALSE(delegate->terminate(nullptr));
    ASSERT_TRUE(quitQuestionShown());
    answerQuitQuestion("QuitDupliqaButton");
    ASSERT_TRUE(dqtest::spinUntil([&] { return exits() == 1; }, 30s));
    EXPECT_EQ(delegate->terminationStatus(), 2);
    EXPECT_TRUE(delegate->isTerminating());
    EXPECT_TRUE(workerGoneAtExit);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("exclusion rules saved"), QStringLiteral("install offer"),
                                  QStringLiteral("exit 0")}));
    EXPECT_TRUE(logged.contains(QStringLiteral("Dupliqa terminated.")));
    EXPECT_NE(state(), DQWindowStateDuplicatesFound) << "a stopped scan reports no result";
}

} // namespace
