// The scan window's flow: the window-state machine with its buttons, texts and analytics, real
// scans of small trees, the reports of a failed or stopped scan that must change nothing, and the
// looks of each state (saved as PNG files when DUPLIQA_LOOK_DIR is set).

#include "scan-window/DQScanWindowController.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFile.h"
#include "engine/DQFilesHierarchy.h"
#include "engine/DQGroup.h"
#include "engine/DQIgnoreList.h"
#include "engine/DQNotificationPoster.h"
#include "engine/DQSizeText.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQNotificationCenter.h"
#include "scan-window/DQDropView.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/SWScanItemControl.h"
#include "scan-window/SWTestAnalyticsRecorder.h"
#include "scan-window/SWTestScans.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

class RecordingPoster : public DQNotificationPoster
{
public:
    RecordingPoster() { DQNotificationPoster::setPoster(this); }
    ~RecordingPoster() override { DQNotificationPoster::setPoster(nullptr); }

    void postScanCompleteNotificationWithSize(quint64 size) override
    {
        posted.append(QStringLiteral("found %1").arg(size));
    }
    void postScanCompleteNotificationAndNothingFound() override { posted.append(QStringLiteral("nothing")); }
    void postCleanCompleteNotificationWithSize(quint64) override { posted.append(QStringLiteral("clean")); }
    void postAutoSelectCompleteNotificationWithSize(quint64) override { posted.append(QStringLiteral("select")); }

    QStringList posted;
};

QString text(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key));
}

QString buttonText(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key), QStringLiteral("Buttons"));
}

using swtest::postFromWorker;
using swtest::storeWithGroup;

class ScanWindowControllerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        folderA = tree.mkdir(QStringLiteral("Photos"));
        folderB = tree.mkdir(QStringLiteral("Music"));
        makeController();
    }

    void TearDown() override
    {
        controller->stopScanToQuit();
        EXPECT_TRUE(dqtest::spinUntil([this] { return !controller->scanWorkerRunning(); }, 10s));
        controller.reset();
    }

    void makeController()
    {
        controller = std::make_unique<DQScanWindowController>();
        DQScanWindowServices services;
        services.addScanWithFoldersCount = [this](qint64 count) { scansStarted.append(count); };
        services.scanFinishedWithSize = [this](quint64 size, qint64 files) {
            scansFinished.append(QStringLiteral("%1 bytes, %2 files").arg(size).arg(files));
        };
        services.scheduleCleanReminder = [this] { ++reminders; };
        services.trackView = [this](const QString &screen) { views.append(screen); };
        services.applicationLaunchCount = [this] { return launchCount; };
        controller->setServices(services);
        controller->showWindow();
        dqtest::spinUntil([this] { return controller->window()->isActiveWindow(); }, 2000ms);
    }

    // Everything said so far, as "category / action" lines.
    QStringList eventNames(qsizetype from = 0) const
    {
        QStringList names;
        for (qsizetype i = from; i < analytics.events.size(); ++i) {
            const QVariantMap &event = analytics.events.at(i);
            names.append(event.value(BRAnalyticsEventCategory).toString() + QStringLiteral(" | ") +
                         event.value(BRAnalyticsEventAction).toString());
        }
        return names;
    }

    QVariantMap lastEventWithAction(const QString &action) const
    {
        for (qsizetype i = analytics.events.size() - 1; i >= 0; --i) {
            if (analytics.events.at(i).value(BRAnalyticsEventAction).toString() == action)
                return analytics.events.at(i);
        }
        return {};
    }

    void drop(const QStringList &folders) { controller->scanControl()->addFoldersForScan(folders, false); }

    // Starts a scan of the dropped folders and silences its real worker, so that the test alone
    // speaks for the scan through the locator's notifications.
    const DQDuplicatesLocator *startScriptedScan()
    {
        controller->startScan(controller->startScanButton());
        const std::shared_ptr<DQDuplicatesLocator> locator = controller->duplicatesFinder();
        locator->stopScan();
        return locator.get();
    }

    void progress(const DQDuplicatesLocator *locator, double percentage)
    {
        postFromWorker(DQDuplicatesLocator::progressUpdatedNotification(), locator, QVariant(percentage));
        dqtest::spinFor(30ms);
    }

    void finish(const DQDuplicatesLocator *locator)
    {
        DQNotificationCenter::defaultCenter().post(DQDuplicatesLocator::scanFinishedNotification(), locator);
        dqtest::spinFor(30ms);
    }

    void fail(const DQDuplicatesLocator *locator)
    {
        postFromWorker(DQFilesHierarchy::errorOccuredWhileScanningNotification(), locator);
        dqtest::spinFor(30ms);
    }

    void refuse(const DQDuplicatesLocator *locator, bool system)
    {
        postFromWorker(system ? DQFilesHierarchy::droppedFilesAreSystemNotification()
                              : DQFilesHierarchy::droppedFilesAreIgnoredNotification(),
                       locator);
        dqtest::spinFor(30ms);
    }

    void giveStore(const DQDuplicatesLocator *locator, quint64 sizeOnDisk = 4000000)
    {
        const_cast<DQDuplicatesLocator *>(locator)->setDuplicatesController(storeWithGroup(folderA, 2, sizeOnDisk));
    }

    dqtest::TempTree tree;
    QString folderA;
    QString folderB;
    SWTestAnalyticsRecorder analytics;
    RecordingPoster poster;
    QList<qint64> scansStarted;
    QStringList scansFinished;
    int reminders = 0;
    QStringList views;
    quint64 launchCount = 0;
    std::unique_ptr<DQScanWindowController> controller;
};

// --- the window-state machine ------------------------------------------------------------------------

// Which of the four big buttons stand in (at home), and the titles checked (nullptr: not checked).
struct Buttons
{
    bool plus, stop, results, start;
    const char *stopTitleKey = nullptr;
    const char *resultsTitleKey = nullptr;
};

// The status lines: keys (nullptr: a phrase, only checked not to be empty); a sized status is
// formatted with the size found.
struct Texts
{
    const char *statusKey;
    const char *subStatusKey;
    bool sized = false;
};

// What followed the scan: events sent (in order), desktop notifications, statistics records and reminders.
struct Effects
{
    QStringList events;
    QStringList notifications;
    int statisticsRecords = 0;
    int reminders = 0;
};

struct StateCase
{
    const char *name;
    // Drives the fresh window from the drop zone.
    std::function<void(ScanWindowControllerTest &)> trigger;
    int state;
    Buttons buttons;
    Texts texts;
    Effects effects;
};

void PrintTo(const StateCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScanWindowStateTest : public ScanWindowControllerTest, public ::testing::WithParamInterface<StateCase>
{
};

const QString kStart = QStringLiteral("Dropzone | Start Scan");
const QString kStarted = QStringLiteral("Scan | Scan Started");
const QString kNewScan = QStringLiteral("Scan | New Scan");
const QString kFound = QStringLiteral("found 8000000");
const QString kNothing = QStringLiteral("nothing");

// The events of a scan that began and ended with `result` ("Scan Completed", "Scan Interrupted").
QStringList scanEvents(const QString &result)
{
    QStringList events{kStart, kStarted};
    for (const QString &suffix : {QString(), QStringLiteral(" / Total Found Size"), QStringLiteral(" / Time Elapsed"),
                                  QStringLiteral(" / Total Found Items")})
        events.append(QStringLiteral("Scan | ") + result + suffix);
    return events;
}

using T = ScanWindowControllerTest;

const DQDuplicatesLocator *scanOfA(T &t)
{
    t.drop({t.folderA});
    return t.startScriptedScan();
}

// A scan of folder A that found 8 MB, as a real one ends: progress to 100, then the finish.
void duplicatesFound(T &t)
{
    const DQDuplicatesLocator *locator = scanOfA(t);
    t.giveStore(locator);
    t.progress(locator, 100);
    t.finish(locator);
}

const Buttons kDropZone{true, false, false, false};
const Buttons kScanning{false, true, false, false, "ButtonTitle_CancelScan"};
const Buttons kAfterScan{false, true, false, false, "ButtonTitle_NewScan"};
const Buttons kAfterDuplicates{false, true, true, false, "ButtonTitle_NewScan", "ButtonTitle_ShowResults"};
const Texts kAddingFolders{"StatusTextViewStatus_AddingFolders", "StatusTextViewSubStatus_AddingFolders"};
const Texts kFoundTexts{"StatusTextViewStatus_FoundDuplicates", nullptr, true};

// clang-format off
const StateCase kStateCases[] = {
    {"loaded", [](T &) {}, 0, kDropZone, kAddingFolders, {}},
    {"foldersDropped", [](T &t) { t.drop({t.folderA}); }, 0, {true, false, false, true}, kAddingFolders, {}},
    {"scanStarted", [](T &t) { scanOfA(t); }, 1, kScanning, {nullptr, nullptr}, {{kStart, kStarted}}},
    {"duplicatesAppear",
     [](T &t) {
         const DQDuplicatesLocator *locator = scanOfA(t);
         t.progress(locator, 10);
         t.giveStore(locator);
         t.progress(locator, 40);
     },
     2, {false, true, true, false, "ButtonTitle_CancelScan", "ButtonTitle_StopAndShowResults"},
     {"StatusTextViewStatus_Scanning", nullptr}, {{kStart, kStarted}}},
    {"stoppedToShowResults",
     [](T &t) {
         const DQDuplicatesLocator *locator = scanOfA(t);
         t.giveStore(locator);
         t.progress(locator, 40);
         t.controller->showResultsButton()->click();
         t.progress(locator, 60);
         t.finish(locator);
     },
     3, kAfterDuplicates, kFoundTexts, {scanEvents("Scan Stop and Show")}},
    {"finishedWithDuplicates", duplicatesFound, 3, kAfterDuplicates, kFoundTexts,
     {scanEvents("Scan Completed"), {kFound}, 1, 1}},
    {"finishedWithNothing", [](T &t) { t.finish(scanOfA(t)); }, 4, kAfterScan,
     {"StatusTextViewStatus_NoDuplicates", nullptr}, {scanEvents("Scan Completed"), {kNothing}, 1, 1}},
    {"theOnlyFolderProtected", [](T &t) { t.refuse(scanOfA(t), true); }, 4, kAfterScan,
     {"StatusTextViewStatus_TheOnlyFolderProtected", "StatusTextViewSubStatus_CantScanProtectedFolder"},
     {scanEvents("Scan Completed"), {kNothing}, 1, 1}},
    {"oneOfTheFoldersExcluded",
     [](T &t) {
         t.drop({t.folderA, t.folderB});
         t.refuse(t.startScriptedScan(), false);
     },
     4, kAfterScan, {"StatusTextViewStatus_OneOfTheFoldersIsExcluded", "StatusTextViewSubStatus_CantScanExcludedFolder"},
     {scanEvents("Scan Completed"), {kNothing}, 1, 1}},
    {"scanError",
     [](T &t) {
         const DQDuplicatesLocator *locator = scanOfA(t);
         t.giveStore(locator);
         t.progress(locator, 40);
         t.fail(locator);
     },
     5, kAfterScan, {"StatusTextViewStatus_ScanningError", nullptr}, {{kStart, kStarted}}},
    {"cancelled",
     [](T &t) {
         scanOfA(t);
         t.controller->stopButton()->click();
     },
     0, kDropZone, kAddingFolders, {scanEvents("Scan Interrupted")}},
    {"newScanCommandDuringScan",
     [](T &t) {
         scanOfA(t);
         t.controller->newScan(nullptr);
     },
     0, kDropZone, kAddingFolders, {{kStart, kStarted, kNewScan}}},
    {"newScanAfterDuplicates",
     [](T &t) {
         duplicatesFound(t);
         t.controller->stopButton()->click();
     },
     0, kDropZone, kAddingFolders, {scanEvents("Scan Completed") + QStringList{kNewScan}, {kFound}, 1, 1}},
    {"newScanRefusedWhileRemoving",
     [](T &t) {
         duplicatesFound(t);
         t.controller->setWindowState(DQWindowStateRemoving);
         t.controller->newScan(nullptr);
         t.controller->rescan(nullptr);
         dqtest::spinFor(600ms);
     },
     9, kAfterDuplicates, kFoundTexts, {scanEvents("Scan Completed"), {kFound}, 1, 1}},
    {"newScanAfterCleanUp",
     [](T &t) {
         duplicatesFound(t);
         t.controller->setWindowState(DQWindowStateCleanupComplete);
         t.controller->newScan(nullptr);
         EXPECT_EQ(t.controller->windowState(), DQWindowStateCleanupComplete) << "the summary leaves after a pause";
         EXPECT_TRUE(dqtest::spinUntil([&t] { return t.controller->windowState() == DQWindowStateDropZone; }));
     },
     0, kDropZone, kAddingFolders, {scanEvents("Scan Completed"), {kFound}, 1, 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ScanWindowStateTest, ::testing::ValuesIn(kStateCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ScanWindowStateTest, showsTheButtonsTextsAndEventsOfItsState)
{
    const StateCase &c = GetParam();
    c.trigger(*this);

    EXPECT_EQ(controller->windowState(), c.state);
    EXPECT_EQ(controller->acceptIconDrop(),
              c.state != DQWindowStateScanStarted && c.state != DQWindowStateScanningWithFound);
    EXPECT_EQ(controller->dropView()->isDropEnabled(), c.state == DQWindowStateDropZone);

    const Buttons &b = c.buttons;
    EXPECT_EQ(DQScanWindowController::isButtonIn(controller->plusButton()), b.plus);
    EXPECT_EQ(DQScanWindowController::isButtonIn(controller->stopButton()), b.stop);
    EXPECT_EQ(DQScanWindowController::isButtonIn(controller->showResultsButton()), b.results);
    EXPECT_EQ(DQScanWindowController::isButtonIn(controller->startScanButton()), b.start);
    EXPECT_EQ(controller->showResultsButton()->isEnabled(), b.results);
    EXPECT_EQ(controller->startScanButton()->isEnabled(), b.start);
    if (b.stopTitleKey) {
        EXPECT_EQ(controller->stopButton()->text(), buttonText(b.stopTitleKey));
    }
    if (b.resultsTitleKey) {
        EXPECT_EQ(controller->showResultsButton()->text(), buttonText(b.resultsTitleKey));
    }
    // While a scan runs the stop button cancels it; afterwards it starts anew.
    if (b.stop) {
        EXPECT_EQ(controller->stopButtonCancels(), c.state == 1 || c.state == 2);
    }

    const Texts &t = c.texts;
    if (t.statusKey) {
        const QString status =
            t.sized ? DQLocalizedStrings::format(QString::fromLatin1(t.statusKey), QStringLiteral("Localizable"),
                                                 {DQSizeText::stringWithSize(8000000)})
                    : text(t.statusKey);
        EXPECT_EQ(controller->statusView()->status(), status);
    } else {
        EXPECT_FALSE(controller->statusView()->status().isEmpty());
    }
    if (t.subStatusKey) {
        EXPECT_EQ(controller->statusView()->subStatus(), text(t.subStatusKey));
    } else {
        EXPECT_FALSE(controller->statusView()->subStatus().isEmpty());
    }
    // The phrases run from the start of a scan until something is found or the scan ends.
    EXPECT_EQ(controller->phraseTimerRunning(), c.state == 1);

    EXPECT_EQ(eventNames(), c.effects.events);
    EXPECT_EQ(poster.posted, c.effects.notifications);
    EXPECT_EQ(scansFinished.size(), c.effects.statisticsRecords);
    EXPECT_EQ(reminders, c.effects.reminders);
}

TEST_F(ScanWindowControllerTest, eachStateWithAScreenNameReportsItWhileTheWindowIsKey)
{
    ASSERT_TRUE(controller->window()->isActiveWindow()) << "the offscreen platform activates shown windows";
    drop({folderA});
    const auto *locator = startScriptedScan();
    giveStore(locator);
    progress(locator, 50);
    finish(locator);
    controller->setWindowState(DQWindowStateResultsShown);
    controller->setWindowState(DQWindowStateCollectorOpen);
    controller->setWindowState(DQWindowStateRemoving);
    controller->setWindowState(DQWindowStateCleanupComplete);
    // Activation reports the state again; states 1, 5, 6 and 9 name no screen.
    EXPECT_EQ(views, (QStringList{"Add Items", "Scan Progress", "Scan Complete", "Detailed Results", "Summary",
                                  "Cleanup Complete"}));
}

TEST_F(ScanWindowControllerTest, foundSizeEventsCountWholeMegabytesAndTheFirstScanOnce)
{
    launchCount = 1;
    for (int scan = 0; scan < 2; ++scan) {
        drop({folderA});
        const auto *locator = startScriptedScan();
        const_cast<DQDuplicatesLocator *>(locator)->setDuplicatesController(storeWithGroup(folderA, 3, 333333));
        ASSERT_EQ(controller->duplicatesController()->size(), 999999u);
        finish(locator);
        ASSERT_EQ(controller->windowState(), DQWindowStateDuplicatesFound);
        controller->newScan(nullptr);
    }
    const QVariantMap size = lastEventWithAction(QStringLiteral("Scan Completed / Total Found Size"));
    EXPECT_EQ(size.value(BRAnalyticsEventLabel).toString(), "0 MB");
    EXPECT_EQ(size.value(BRAnalyticsEventValue).toLongLong(), 0);
    const QVariantMap items = lastEventWithAction(QStringLiteral("Scan Completed / Total Found Items"));
    EXPECT_EQ(items.value(BRAnalyticsEventLabel).toString(), "1 Duplicates");
    EXPECT_EQ(items.value(BRAnalyticsEventValue).toLongLong(), 1);
    EXPECT_EQ(eventNames().count(QStringLiteral("First Scan | First Scan / Total Found Size")), 1);
    EXPECT_EQ(scansStarted, (QList<qint64>{1, 1}));
}

// --- real scans ------------------------------------------------------------------------------------------

TEST_F(ScanWindowControllerTest, aRealScanShowsItsProgressAndEndsWithTheDuplicatesFound)
{
    const QByteArray photo(200000, 'p');
    const QByteArray song(120000, 's');
    tree.write(QStringLiteral("Photos/beach.jpg"), photo);
    tree.write(QStringLiteral("Photos/Copies/beach copy.jpg"), photo);
    tree.write(QStringLiteral("Music/song.mp3"), song);
    tree.write(QStringLiteral("Music/Old/song.mp3"), song);
    tree.write(QStringLiteral("Music/unique.txt"), QByteArray(90000, 'u'));

    QList<int> states;
    QObject::connect(controller.get(), &DQScanWindowController::windowStateChanged, controller.get(),
                     [&states](int state) { states.append(state); });
    QStringList subStatuses;
    drop({folderA, folderB});
    controller->startScanButton()->click();
    ASSERT_TRUE(dqtest::spinUntil(
        [&] {
            if (subStatuses.isEmpty() || subStatuses.last() != controller->statusView()->subStatus())
                subStatuses.append(controller->statusView()->subStatus());
            return controller->windowState() >= DQWindowStateDuplicatesFound;
        },
        30s));

    EXPECT_EQ(controller->windowState(), DQWindowStateDuplicatesFound);
    EXPECT_EQ(states, (QList<int>{1, 2, 3}));
    EXPECT_EQ(controller->scanControl()->progress(), 100);
    const quint64 found = controller->duplicatesController()->size();
    EXPECT_GE(found, quint64(2 * (photo.size() + song.size())));
    // While scanning the sub-status told the size found so far.
    EXPECT_TRUE(subStatuses.contains(DQLocalizedStrings::format(QStringLiteral("StatusTextViewSubStatus_Found"),
                                                                QStringLiteral("Localizable"),
                                                                {DQSizeText::stringWithSize(found)})));
    EXPECT_EQ(controller->statusView()->status(),
              DQLocalizedStrings::format(QStringLiteral("StatusTextViewStatus_FoundDuplicates"),
                                         QStringLiteral("Localizable"), {DQSizeText::stringWithSize(found)}));
    EXPECT_EQ(scansStarted, (QList<qint64>{2}));
    EXPECT_EQ(scansFinished, (QStringList{QStringLiteral("%1 bytes, 4 files").arg(found)}));
    EXPECT_EQ(poster.posted, (QStringList{QStringLiteral("found %1").arg(found)}));
    EXPECT_EQ(reminders, 1);
    EXPECT_EQ(controller->droppedItemsArray(), (QStringList{folderA, folderB}));
}

TEST_F(ScanWindowControllerTest, refusedRootsEndInTheNothingFoundStateWithTheirReason)
{
    struct Refusal
    {
        QString root;
        const char *status;
        const char *subStatus;
    };
    const QVariantList excludedBefore = DQIgnoreList::sharedIgnoreList().excludePathsList();
    DQIgnoreList::sharedIgnoreList().addToExcludePathsList(
        {{QStringLiteral("Value"), folderB}, {QStringLiteral("Enabled"), true}});
    for (const Refusal &refusal : {Refusal{folderB, "StatusTextViewStatus_TheOnlyFolderExcluded",
                                           "StatusTextViewSubStatus_CantScanExcludedFolder"},
                                   Refusal{QStringLiteral("/proc"), "StatusTextViewStatus_TheOnlyFolderProtected",
                                           "StatusTextViewSubStatus_CantScanProtectedFolder"}}) {
        SCOPED_TRACE(refusal.root.toStdString());
        drop({refusal.root});
        controller->startScanButton()->click();
        ASSERT_TRUE(dqtest::spinUntil([&] { return controller->windowState() == DQWindowStateNothingFound; }, 20s));
        EXPECT_EQ(controller->statusView()->status(), text(refusal.status));
        EXPECT_EQ(controller->statusView()->subStatus(), text(refusal.subStatus));
        EXPECT_FALSE(controller->somePathInIgnoreList()) << "cleared once shown";
        EXPECT_EQ(poster.posted.takeLast(), "nothing");
        EXPECT_EQ(scansFinished.takeLast(), "0 bytes, 0 files");
        controller->newScan(nullptr);
    }
    DQIgnoreList::sharedIgnoreList().setExcludePathsList(excludedBefore);
}

// --- reports that must change nothing ----------------------------------------------------------------

TEST_F(ScanWindowControllerTest, anErrorIsNeverFollowedByASuccess)
{
    tree.write(QStringLiteral("Photos/a.jpg"), QByteArray(70000, 'a'));
    tree.write(QStringLiteral("Photos/b.jpg"), QByteArray(70000, 'a'));
    drop({folderA});
    controller->startScanButton()->click();
    const std::shared_ptr<DQDuplicatesLocator> locator = controller->duplicatesFinder();
    // The error arrives on a scan thread while the real scan goes on; then a late finish and a
    // late progress report arrive from the same scan.
    postFromWorker(DQFilesHierarchy::errorOccuredWhileScanningNotification(), locator.get());
    EXPECT_EQ(locator->state(), DQScanStateIdle) << "the scan is stopped at once, on the thread that failed";
    DQNotificationCenter::defaultCenter().post(DQDuplicatesLocator::scanFinishedNotification(), locator.get());
    locator->setDuplicatesController(storeWithGroup(folderA, 2, 70000));
    postFromWorker(DQDuplicatesLocator::progressUpdatedNotification(), locator.get(), QVariant(100.0));
    dqtest::spinFor(800ms);

    EXPECT_EQ(controller->windowState(), DQWindowStateScanError);
    EXPECT_EQ(controller->statusView()->status(), text("StatusTextViewStatus_ScanningError"));
    EXPECT_FALSE(DQScanWindowController::isButtonIn(controller->showResultsButton()));
    EXPECT_NE(controller->scanControl()->progress(), 100);
    EXPECT_TRUE(scansFinished.isEmpty());
    EXPECT_TRUE(poster.posted.isEmpty());
    EXPECT_EQ(reminders, 0);
    EXPECT_EQ(eventNames(), (QStringList{kStart, kStarted}));
}

TEST_F(ScanWindowControllerTest, reportsOfAnEarlierScanAreIgnored)
{
    drop({folderA});
    const auto *first = startScriptedScan();
    giveStore(first);
    controller->newScan(nullptr);
    drop({folderB});
    const auto *second = startScriptedScan();
    ASSERT_NE(first, second);

    progress(first, 60);
    finish(first);
    fail(first);
    EXPECT_EQ(controller->windowState(), DQWindowStateScanStarted);
    EXPECT_EQ(controller->scanControl()->progress(), 0);
    EXPECT_TRUE(poster.posted.isEmpty());
    finish(second);
    EXPECT_EQ(controller->windowState(), DQWindowStateNothingFound);
}

TEST_F(ScanWindowControllerTest, foldersAddedAfterAStopSurviveTheDelayedClear)
{
    drop({folderA});
    finish(startScriptedScan());
    controller->newScan(nullptr);
    ASSERT_TRUE(controller->scanControl()->isRewinding());
    drop({folderB});
    dqtest::spinFor(900ms);

    EXPECT_EQ(controller->droppedItemsArray(), QStringList{folderB});
    EXPECT_EQ(controller->rescanItemsArray(), QStringList{folderA});
    EXPECT_FALSE(controller->scanControl()->droppedIcon().isNull());
    EXPECT_FALSE(controller->scanControl()->caption().isEmpty());
    EXPECT_TRUE(DQScanWindowController::isButtonIn(controller->startScanButton()));
    EXPECT_TRUE(controller->startScanButton()->isEnabled());
}

TEST_F(ScanWindowControllerTest, rescanStartsTheLastFoldersAgainOnceTheControlHasCleared)
{
    drop({folderA, folderB});
    finish(startScriptedScan());
    ASSERT_EQ(controller->windowState(), DQWindowStateNothingFound);
    controller->rescan(nullptr);
    EXPECT_EQ(controller->windowState(), DQWindowStateDropZone);
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->windowState() == DQWindowStateScanStarted; }));
    EXPECT_EQ(controller->droppedItemsArray(), (QStringList{folderA, folderB}));
    EXPECT_TRUE(controller->rescanItemsArray().isEmpty());
    EXPECT_FALSE(controller->needsRescan());
}

TEST_F(ScanWindowControllerTest, quittingDuringAScanStopsItAndHearsFromTheQueueWhenItsWorkerHasLetGo)
{
    for (int i = 0; i < 40; ++i)
        tree.write(QStringLiteral("Photos/%1/a.bin").arg(i), QByteArray(60000 + i, char('a' + i % 20)));
    drop({folderA});
    controller->startScanButton()->click();
    std::weak_ptr<DQDuplicatesLocator> locator = controller->duplicatesFinder();
    QSignalSpy ended(controller.get(), &DQScanWindowController::scanWorkerEnded);

    EXPECT_TRUE(controller->stopScanToQuit()) << "the worker is still on its way out";
    EXPECT_EQ(ended.size(), 0) << "the report comes from the main queue, never inside the call";
    EXPECT_FALSE(controller->phraseTimerRunning());
    ASSERT_TRUE(dqtest::spinUntil([&] { return ended.size() == 1; }, 10s));
    EXPECT_FALSE(controller->scanWorkerRunning());
    EXPECT_EQ(locator.use_count(), 1) << "only the window holds the locator";
    EXPECT_FALSE(controller->stopScanToQuit()) << "nothing left to wait for";

    // Once quitting, no scan starts: the worker a quit waited for stays the last one.
    controller->startScan(nullptr);
    EXPECT_EQ(controller->duplicatesFinder(), locator.lock());
    dqtest::spinFor(200ms);
    EXPECT_TRUE(scansFinished.isEmpty());
    EXPECT_EQ(ended.size(), 1);
    controller.reset();
    EXPECT_TRUE(locator.expired());
    makeController();
}

// --- the folder sheet --------------------------------------------------------------------------------

TEST_F(ScanWindowControllerTest, theFolderSheetAddsOnlyRealFolders)
{
    const QString file = tree.write(QStringLiteral("notes.txt"), "x");
    const QString link = tree.filePath(QStringLiteral("Link"));
    ASSERT_TRUE(QFile::link(folderA, link));
    struct Choice
    {
        QString path;
        bool accept;
        QStringList dropped;
    };
    for (const Choice &choice : {Choice{folderB, false, {}}, Choice{link, true, {}}, Choice{file, true, {}},
                                 Choice{folderA, true, {folderA}}}) {
        SCOPED_TRACE(choice.path.toStdString());
        controller->addScanPath(controller->plusButton());
        auto *sheet = qobject_cast<QFileDialog *>(controller->window()->attachedSheet());
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(controller->openPanelIsShown());
        EXPECT_EQ(sheet->labelText(QFileDialog::Accept), buttonText("ButtonTitle_Add"));
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        sheet->setDirectory(tree.path());
        sheet->selectFile(choice.path);
        if (choice.accept)
            QMetaObject::invokeMethod(sheet, "accept");
        // A file is no answer to a folder question: the sheet stays up until cancelled.
        if (controller->window()->attachedSheet())
            sheet->reject();
        dqtest::spinFor(30ms);
        EXPECT_FALSE(controller->openPanelIsShown());
        EXPECT_EQ(controller->droppedItemsArray(), choice.dropped);
    }
    const QVariantMap event = analytics.events.last();
    EXPECT_EQ(event.value(BRAnalyticsEventLabel).toString(), "Click Plus");
}

// --- looks ---------------------------------------------------------------------------------------------

// Whether a band of the image holds text-dark pixels (a line of text is drawn there).
bool hasDarkPixels(const QImage &image, const QRect &band)
{
    const qreal ratio = image.devicePixelRatio();
    for (int y = int(band.top() * ratio); y < int(band.bottom() * ratio); ++y) {
        for (int x = int(band.left() * ratio); x < int(band.right() * ratio); ++x) {
            if (image.pixelColor(x, y).lightness() < 110)
                return true;
        }
    }
    return false;
}

TEST_F(ScanWindowControllerTest, eachStateLooksFinished)
{
    tree.write(QStringLiteral("Photos/beach.jpg"), QByteArray(200000, 'p'));
    tree.write(QStringLiteral("Photos/Copies/beach copy.jpg"), QByteArray(200000, 'p'));
    const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR");
    // Grabbed as the window draws itself on screen (render() into an image leaves out the views
    // that carry an opacity effect, which the buttons do). Run with QT_SCALE_FACTOR=2 for the 2x look.
    const auto look = [&](const char *state) {
        dqtest::spinFor(1200ms); // the buttons' moves and the fades end
        const QImage image = controller->window()->grab().toImage();
        const QRect statusBand = controller->statusView()->geometry().translated(
            controller->statusView()->parentWidget()->mapTo(controller->window(), QPoint()));
        EXPECT_TRUE(hasDarkPixels(image, statusBand)) << state;
        // The plus and stop buttons share the left slot, the results and start buttons the right
        // one: a slot shows a title exactly while one of its buttons is in.
        const QPoint offset = controller->scanView()->mapTo(controller->window(), QPoint());
        const auto in = [](const QAbstractButton *button) { return DQScanWindowController::isButtonIn(button); };
        const QRect left(controller->plusButtonOrigin() + offset, controller->plusButton()->size());
        const QRect right(controller->startScanButtonOrigin() + offset, controller->startScanButton()->size());
        EXPECT_EQ(hasDarkPixels(image, left), in(controller->plusButton()) || in(controller->stopButton())) << state;
        EXPECT_EQ(hasDarkPixels(image, right), in(controller->showResultsButton()) || in(controller->startScanButton()))
            << state;
        if (!folder.isEmpty())
            image.save(
                QDir(folder).filePath(QStringLiteral("sw-%1%2.png")
                                          .arg(QString::fromLatin1(state),
                                               image.devicePixelRatio() > 1 ? QStringLiteral("@2x") : QString())));
    };
    look("dropzone");
    drop({folderA});
    look("dropped");
    const auto *locator = startScriptedScan();
    progress(locator, 35);
    look("scanning");
    giveStore(locator);
    progress(locator, 70);
    look("scanning-found");
    finish(locator);
    look("found");
    controller->newScan(nullptr);
    drop({folderA, folderB});
    finish(startScriptedScan());
    look("nothing");
    controller->newScan(nullptr);
    drop({folderA});
    refuse(startScriptedScan(), true);
    look("refused");
    controller->newScan(nullptr);
    drop({folderA});
    locator = startScriptedScan();
    progress(locator, 55);
    fail(locator);
    look("error");
}

} // namespace
