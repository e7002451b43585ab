/*
 * Drives the collector overlay through opening, listing, putting back, removing, summary and
 * preview, and checks its state, geometry and recorded events after each step. Most tests share a
 * fixture whose m_controller is the scan window and m_collector the overlay's controller;
 * markAllButOne() leaves ten files marked, and advance() moves the animations on. The tests play a
 * removal by hand: shreddList() starts it, calls on removal() report its progress, a second
 * shreddList() asks it to stop, and removalDidEnd() finishes it. A started run is ended before its
 * test returns. The geometry, sorting and label tests call static functions and need no window.
 */
#include "DQCollectorTestSupport.h"
#include "collector/DQCleanupSummary.h"
#include "collector/DQCleanupSummaryPanel.h"
#include "collector/DQCollectorListActions.h"
#include "collector/DQCollectorShadowView.h"
#include "collector/DQJunkWindow.h"
#include "collector/DQOutlineView.h"
#include "collector/DQPrinterView.h"
#include "collector/DQShredderButton.h"
#include "collector/DQShredderView.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQSelectionType.h"
#include "platform/DQNotificationCenter.h"
#include "platform/ui/DQPreviewPanel.h"
#include "scan-window/DQViewAlpha.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace dqcollectortest;

// --- opening and closing --------------------------------------------------------------------------

TEST_F(CollectorTest, aToggleWhileOpeningIsDroppedAndOneAfterTheListStartedToDropCloses)
{
    // A failed ASSERT inside a helper returns from the helper alone. Wrapping the call in
    // ASSERT_NO_FATAL_FAILURE makes the test stop as well, so later lines do not run on a
    // half-prepared fixture.
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    m_collector->showHideCollector(nullptr);
    EXPECT_TRUE(m_collector->collectorExpanded());
    EXPECT_TRUE(m_controller->collectorExpanded()) << "the scan window follows";
    EXPECT_EQ(m_controller->windowState(), DQWindowStateCollectorOpen);
    EXPECT_FALSE(m_controller->window()->styleMask() & DQMainWindow::Closable);

    // 200 ms falls inside the first half second of the opening, when a toggle is dropped. The next
    // advance(300) brings the total to 500 ms, the point where animationInProgress() turns false.
    // Had the early toggle been queued, the collector would have closed by then.
    advance(200);
    m_collector->showHideCollector(nullptr);
    EXPECT_TRUE(m_collector->collectorExpanded()) << "0.2 s in, the toggle is dropped, not queued";
    advance(300);
    EXPECT_FALSE(m_collector->animationInProgress()) << "accepted again 0.5 s after the opening began";

    m_collector->showHideCollector(nullptr);
    EXPECT_FALSE(m_collector->collectorExpanded());
    EXPECT_TRUE(m_collector->animationInProgress());
    // The state flips to closed at once, while animationInProgress() stays true until the pieces
    // are gone. Without that guard this second toggle would reopen an overlay that is on its way
    // out.
    m_collector->showHideCollector(nullptr);
    EXPECT_FALSE(m_collector->collectorExpanded()) << "a toggle while closing is dropped too";
    // Closing has two stages. By 450 ms the list is away and the window state and the Closable
    // flag are restored, but the collector still counts as animating. The further 300 ms end that
    // and take the views out of the window.
    advance(400 + 50);
    EXPECT_EQ(m_controller->windowState(), DQWindowStateResultsShown) << "the closing step, once the list is away";
    EXPECT_TRUE(m_controller->window()->styleMask() & DQMainWindow::Closable);
    EXPECT_TRUE(m_collector->animationInProgress());
    advance(300);
    EXPECT_FALSE(m_collector->animationInProgress());
    EXPECT_EQ(overlay()->superPuperView()->parent(), nullptr) << "the views leave the window";
    EXPECT_EQ(overlay()->shadowView()->parent(), nullptr);
    EXPECT_FALSE(m_controller->collectorExpanded());
}

TEST_F(CollectorTest, openingBringsEveryPieceToItsPlaceAndTheListLandsLast)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    m_collector->showHideCollector(nullptr);
    const QSize window = m_controller->window()->frameView()->size();
    const QRect listFrame = DQCollectorOverlay::frameOfCollectorList(window);
    // QRect::bottom() is y + height - 1, which is where 41 comes from. A list raised by height +
    // 40 has y = top - height - 40, so its bottom() is top - 40 - 1.
    EXPECT_EQ(overlay()->collectorList()->geometry().bottom(), listFrame.top() - 41) << "raised by its height + 40";
    EXPECT_EQ(overlay()->shredderTop()->y(), window.height()) << "below the window's bottom edge";
    // 420 ms is chosen to fall between two endings: the shredder, printer, button and dimming
    // layer have arrived, but the list has not. A change that makes the list faster or the pieces
    // slower breaks one half of these checks.
    advance(420);
    EXPECT_EQ(overlay()->shredderTop()->geometry(), DQCollectorOverlay::frameOfShredderTop(true, window));
    EXPECT_EQ(overlay()->shredderBottom()->geometry(), DQCollectorOverlay::frameOfShredderTop(false, window));
    EXPECT_EQ(overlay()->printerTop()->geometry(), DQCollectorOverlay::frameOfPrinterTop(true, window));
    EXPECT_EQ(overlay()->printerBottom()->geometry(), DQCollectorOverlay::frameOfPrinterTop(false, window));
    EXPECT_EQ(overlay()->shreddButton()->geometry(), overlay()->frameOfShredderButton());
    EXPECT_NEAR(overlay()->shadowView()->layerOpacity(), 0.4, 1e-6);
    EXPECT_NE(overlay()->collectorList()->pos(), listFrame.topLeft()) << "still dropping";
    advance(1000);
    EXPECT_EQ(overlay()->collectorList()->geometry(), listFrame);
}

// The expected frames are computed again from the size read after the resize, so the test catches
// a piece that keeps the frame it was given when the collector opened.
TEST_F(CollectorTest, theOpenOverlayFollowsTheWindowWhenItChangesSize)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    m_controller->window()->resize(m_controller->window()->width() - 100, m_controller->window()->height() - 50);
    // The overlay follows through events, so the loop has to run for a moment before the geometry
    // is read.
    dqtest::spinFor(50ms);
    const QSize window = m_controller->window()->frameView()->size();
    EXPECT_EQ(overlay()->superPuperView()->size(), window);
    EXPECT_EQ(overlay()->collectorList()->geometry(), DQCollectorOverlay::frameOfCollectorList(window));
    EXPECT_EQ(overlay()->shredderBottom()->geometry(), DQCollectorOverlay::frameOfShredderTop(false, window));
    EXPECT_EQ(overlay()->shreddButton()->geometry(), overlay()->frameOfShredderButton());
    EXPECT_EQ(overlay()->shadowView()->geometry(), overlay()->shadowFrame());
}

TEST(CollectorGeometryTest, thePiecesRestWhereTheWindowsSizeSaysInItsCoordinates)
{
    const QSize window(1100, 600);
    // The list is centred across the window: (1100 - 740) / 2 = 180. Its height of 490 is 110 less
    // than the window's 600, with 10 of that above it and 100 below.
    EXPECT_EQ(DQCollectorOverlay::frameOfCollectorList(window), QRect(180, 10, 740, 490));
    EXPECT_EQ(
        DQCollectorOverlay::frameOfShredderTop(false, window),
        QRect(0, 600 - DQCollectorOverlay::kShredderBottomHeight, 1100, DQCollectorOverlay::kShredderBottomHeight));
    // QRect::bottom() names the last row inside the rectangle, so 1 is added to get the edge
    // itself. The same correction is made for the printer below.
    EXPECT_EQ(DQCollectorOverlay::frameOfShredderTop(true, window).bottom() + 1,
              600 - DQCollectorOverlay::kShredderBottomHeight)
        << "the top piece stands on the bottom one";
    // The printer's lower edge 55 below the window's top, the top piece's 2 higher.
    EXPECT_EQ(DQCollectorOverlay::frameOfPrinterTop(true, window), QRect(70, 0, 1010, 53));
    // The two printer pieces overlap: the bottom one ends at 55 and the top one, with y 0 and
    // height 53, ends at 53. Across, the piece starts at 70 and leaves 1100 - 70 - 1010 = 20 on
    // the right.
    EXPECT_EQ(DQCollectorOverlay::frameOfPrinterTop(false, window).bottom() + 1, 55);
    // The button hangs from the bottom right corner and takes its size as an argument: 1100 - 120
    // - 26 = 954 across and 600 - 30 - 10 = 560 down. A wider button therefore grows to the left.
    EXPECT_EQ(DQCollectorOverlay::frameOfShredderButton(window, QSize(120, 30)), QRect(954, 560, 120, 30));
}

// --- the list -------------------------------------------------------------------------------------

TEST_F(CollectorTest, theListHoldsOnlyTheMarkedFilesLargestGroupFirstAndEachGroupTogether)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    const auto files = list()->files();
    ASSERT_EQ(files.size(), 10);
    QList<std::shared_ptr<DQGroup>> order;
    for (const auto &file : files) {
        EXPECT_TRUE(file->needToRemove());
        // A new entry is made when the group differs from the one before. If a group's files were
        // split, its second stretch would find the group already in order and fail the check.
        if (order.isEmpty() || order.last() != file->parentGroup()) {
            EXPECT_FALSE(order.contains(file->parentGroup())) << "a group's files stay together";
            order.append(file->parentGroup());
        }
    }
    ASSERT_EQ(order.size(), 4);
    // Neighbours may be equal, since groups of the same size are allowed; only a larger group
    // after a smaller one is wrong.
    for (int i = 1; i < order.size(); ++i)
        EXPECT_GE(order.at(i - 1)->size(), order.at(i)->size());
    EXPECT_EQ(order.first()->childrenCount(), 5u) << "blob, the largest";
    // The label carries more than the count, so just its last eight characters, the length of "10
    // files", are compared.
    EXPECT_EQ(overlay()->totalDuplicatesLabel()->text().right(8), QStringLiteral("10 files"));
}

TEST(CollectorListModelTest, equalGroupSizesGoByNameDescending)
{
    QList<std::shared_ptr<DQFile>> files;
    QList<std::shared_ptr<DQGroup>> groups;
    // Alpha and beta tie at 100 so that the name has to decide between them, and gamma at 300
    // comes last in the input so that a sort by size has to move it.
    for (const auto &[name, size] : {std::pair{"alpha", 100}, std::pair{"beta", 100}, std::pair{"gamma", 300}}) {
        auto first = DQFile::create(QStringLiteral("/x/") + name, QString::fromLatin1(name), size);
        auto group = DQGroup::create(first);
        group->setName(QString::fromLatin1(name));
        group->setSize(quint64(size));
        groups.append(group);
        files.append(first);
    }
    // A second file of alpha's group, listed before the others.
    auto second = DQFile::create(QStringLiteral("/y/alpha"), QStringLiteral("alpha"), 100);
    groups.first()->addFile(second);
    // The input becomes /y/alpha, /x/alpha, /x/beta, /x/gamma. Gamma rises to the front by size,
    // beta goes before alpha by descending name, and alpha's two files stay next to each other in
    // the order they came in.
    files.prepend(second);
    DQCollectorListModel::sortFiles(files);
    QStringList paths;
    for (const auto &file : files)
        paths.append(file->path());
    EXPECT_EQ(paths, (QStringList{"/x/gamma", "/x/beta", "/y/alpha", "/x/alpha"}));
}

TEST_F(CollectorTest, puttingTheSelectedFileBackSelectsTheFileThatTakesItsRow)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    DQOutlineView *table = overlay()->filesToRemoveTable();
    table->setCurrentIndex(list()->index(2, DQCollectorListModel::NameColumn));
    // Both files are picked up before the removal because rows shift afterwards: the file at row 3
    // moves to row 2, and row 2 no longer means the file that was put back.
    const auto next = list()->fileAt(3);
    const auto putBack = list()->fileAt(2);
    m_collector->listActions()->removeFileFromCollector(2);
    drain();
    EXPECT_FALSE(putBack->needToRemove());
    EXPECT_EQ(list()->rowCount(), 9);
    // The current row is turned back into a file rather than compared with 2, so the check fails
    // both when the selection is lost and when the list shows the wrong file there.
    EXPECT_EQ(list()->fileAt(table->currentIndex().row()), next);
    // A recorded event reads category / action / label / value. This one has no label, which
    // leaves two spaces between the slashes.
    EXPECT_EQ(m_events.withAction(QStringLiteral("Remove File from List")),
              QStringList{"Deletion Summary / Remove File from List /  / 1"});
    EXPECT_EQ(overlay()->totalDuplicatesLabel()->text().right(7), QStringLiteral("9 files"));
    EXPECT_TRUE(m_collector->collectorExpanded());
}

TEST_F(CollectorTest, puttingBackTheOnlyFileLeftClosesTheCollector)
{
    const auto apple = store()->allDuplicatesGroups();
    std::shared_ptr<DQFile> only;
    for (const auto &group : apple) {
        // A group of two needs just one mark to leave a list of a single row. If several groups
        // match, the last one is used, and ASSERT_TRUE(only) below stops the test when none does.
        if (group->childrenCount() == 2)
            only = group->childrenSnapshot().front();
    }
    ASSERT_TRUE(only);
    selecting()->selectItem(only, only->parentGroup(), false);
    drain();
    ASSERT_NO_FATAL_FAILURE(openFully());
    ASSERT_EQ(list()->rowCount(), 1);
    m_collector->listActions()->removeFileFromCollector(0);
    drain();
    EXPECT_FALSE(m_collector->collectorExpanded()) << "closes instead of showing an empty list";
    advance(800);
    EXPECT_EQ(m_controller->windowState(), DQWindowStateResultsShown);
}

TEST_F(CollectorTest, putAllBackAsksWithoutBlockingAndUnmarksEverythingOnlyWhenConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    // Cancel has to come first: it leaves the ten marks and the open collector in place for the
    // second round, whereas confirming clears both.
    for (const bool confirm : {false, true}) {
        m_collector->putBack(nullptr);
        auto *alert = qobject_cast<QMessageBox *>(m_collector->listActions()->putBackAlert());
        // The alert can be found here only because putBack() came back before it was answered. A
        // call that ran the question in its own loop would hang at the line above.
        ASSERT_NE(alert, nullptr) << "putBack returned with the question open";
        EXPECT_TRUE(alert->isVisible());
        const QString wanted = confirm ? QStringLiteral("Put All Back") : QStringLiteral("Cancel");
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == wanted)
                button->click();
        }
        drain();
        advance(800);
        if (!confirm) {
            // These checks belong to the first round. After Cancel nothing may have changed: ten
            // files are still counted and the collector is still open.
            EXPECT_EQ(m_controller->collectorTotals()->count(), 10u);
            EXPECT_TRUE(m_collector->collectorExpanded());
        }
    }
    EXPECT_EQ(m_controller->collectorTotals()->count(), 0u);
    EXPECT_FALSE(m_collector->collectorExpanded());
    // Both answers are recorded, in the order given: Cancel as "Closed", then the confirmation as
    // "Put Back".
    EXPECT_EQ(m_events.withAction(QStringLiteral("Put All Back")),
              (QStringList{"Deletion Summary / Put All Back / Closed / 1",
                           "Deletion Summary / Put All Back / Put Back / 1"}));
}

TEST_F(CollectorTest, putAllBackFromTheMenuWithTheCollectorClosedNeverOpensIt)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    m_controller->putAllFilesBackFromList(nullptr);
    auto *alert = qobject_cast<QMessageBox *>(m_collector->listActions()->putBackAlert());
    ASSERT_NE(alert, nullptr);
    // The position of a button in a message box depends on the platform's layout, so the first is
    // clicked if it carries the wanted text and the last otherwise. This holds as long as the
    // button sits at one end of the list.
    alert->buttons().constFirst()->text() == QStringLiteral("Put All Back") ? alert->buttons().constFirst()->click()
                                                                            : alert->buttons().constLast()->click();
    drain();
    advance(800);
    EXPECT_EQ(m_controller->collectorTotals()->count(), 0u);
    EXPECT_FALSE(m_collector->collectorExpanded());
    EXPECT_EQ(m_controller->windowState(), DQWindowStateResultsShown);
}

TEST_F(CollectorTest, theContextMenuAppliesOnlyToAValidClickedRowAndTheAdvertItemNotAfterAPhotoRemoval)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    DQOutlineView *table = overlay()->filesToRemoveTable();
    struct Case
    {
        int listRow;
        int failedRow;
        bool enabled;
    };
    // With ten files listed, rows 0 and 9 are the two valid ends, 10 is one past the end and -1
    // means no row was clicked. The last case clicks row 0 of the failed files table, which has no
    // rows before a removal, so that is refused too.
    for (const Case &c :
         {Case{-1, -1, false}, Case{0, -1, true}, Case{9, -1, true}, Case{10, -1, false}, Case{-1, 0, false}}) {
        table->setClickedRow(c.listRow);
        overlay()->failedFilesTable()->setClickedRow(c.failedRow);
        EXPECT_EQ(m_collector->listActions()->validateMenuItem(false), c.enabled) << c.listRow << " " << c.failedRow;
    }
    // Starting from true proves that validateMenuItem() writes the flag when the item is to be
    // shown; starting from false would pass even if it left the flag alone.
    bool hidden = true;
    EXPECT_TRUE(m_collector->listActions()->validateMenuItem(true, &hidden));
    EXPECT_FALSE(hidden);
    m_collector->setLibraryApplicationsLaunched(true, false);
    EXPECT_FALSE(m_collector->listActions()->validateMenuItem(true, &hidden));
    EXPECT_TRUE(hidden);

    table->setClickedRow(1);
    m_collector->listActions()->revealInFinder();
    EXPECT_EQ(m_revealed, QStringList{list()->fileAt(1)->path()});
    // With the clicked row gone, keepFile() has no target. The count of ten then shows that it
    // does not fall back to the row clicked before or to the selection.
    table->setClickedRow(-1);
    m_collector->listActions()->keepFile();
    drain();
    EXPECT_EQ(list()->rowCount(), 10) << "Keep without a clicked row does nothing";
}

TEST_F(CollectorTest, escapeOnTheCloseButtonCountsAsEscAndAClickAsClose)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    // The argument tells how the button was pressed: true is recorded as "ESC" and false as
    // "Close". The closing itself is the same, so the collector can be opened again for the second
    // round.
    for (const bool keyboard : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(openFully());
        m_collector->closeButtonAction(keyboard);
        advance(800);
        EXPECT_FALSE(m_collector->collectorExpanded());
    }
    EXPECT_EQ(m_events.withAction(QStringLiteral("Cancel")),
              (QStringList{"Deletion Summary / Cancel / ESC / 1", "Deletion Summary / Cancel / Close / 1"}));
}

TEST_F(CollectorTest, aClickOnTheDimmingLayerClosesWhileTheListShowsAndOnlyCountsDuringARemoval)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    DQCollectorShadowView *shadow = overlay()->shadowView();
    QTest::mouseClick(shadow, Qt::RightButton, {}, QPoint(10, 10));
    // An angle delta of 120 is one notch of an ordinary wheel. The event is built by hand and sent
    // straight to the dimming layer, so nothing else can take it first.
    QWheelEvent wheel(QPointF(10, 10), shadow->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(shadow, &wheel);
    EXPECT_TRUE(m_collector->collectorExpanded()) << "right clicks and the wheel do nothing";

    // From here a run is on. The left click is recorded as "Click Outside of Dialog" but must not
    // close the collector, because a removal still needs it.
    m_collector->shreddList(nullptr);
    QTest::mouseClick(shadow, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(m_collector->collectorExpanded());
    EXPECT_EQ(m_events.withAction(QStringLiteral("Click Outside of Dialog")).size(), 1);
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidEnd(0, 0, false, true);
    advance(100);

    // The layer refuses clicks while files are being removed. Clicks are allowed by hand here, so
    // the check does not depend on when the layer starts to accept them again.
    shadow->setMouseDownAllowed(true);
    QTest::mouseClick(shadow, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(m_collector->collectorExpanded());
    EXPECT_EQ(m_events.withAction(QStringLiteral("Click Outside of List")).size(), 1);
}

// --- first clean-up -------------------------------------------------------------------------------

TEST(CollectorFirstCleanupTest, theSelectionLabelSaysWhoMarkedTheFiles)
{
    struct Case
    {
        QList<int> types;
        QString label;
        int value;
    };
    // Marks of type None are ignored, and Weak and Strong count as manual. The values add up:
    // manual is 1, automatic is 2, and a mixture is 3. With nothing to go by, as with a list of
    // None or an empty one, the answer falls back to "Manual".
    const QList<Case> cases{
        {{DQSelectionTypeManual, DQSelectionTypeNone}, "Manual", 1},
        {{DQSelectionTypeWeak}, "Manual", 1},
        {{DQSelectionTypeStrong}, "Manual", 1},
        {{DQSelectionTypeAuto, DQSelectionTypeNone}, "Auto", 2},
        {{DQSelectionTypeAuto, DQSelectionTypeManual}, "Both", 3},
        {{DQSelectionTypeNone}, "Manual", 1},
        {{}, "Manual", 1},
    };
    for (const Case &c : cases) {
        const auto [label, value] = DQCollectorViewController::firstCleanupSelection(c.types);
        EXPECT_EQ(label, c.label) << c.types.size();
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(CollectorTest, theFirstOpeningOfTheFirstLaunchSendsTheFirstCleanupEventsOnce)
{
    m_launchCount = 1;
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    // The title bar's totals say 2.5 MB are marked.
    m_controller->collectorTotals()->addDeltas(2500000 - qint64(m_controller->collectorTotals()->size()), 0);
    ASSERT_NO_FATAL_FAILURE(openFully());
    // The events may be produced on a pool thread, so the pool has to finish before they are
    // counted.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(m_events.withAction(QStringLiteral("First Cleanup / Total Selected Size")),
              QStringList{"First Cleanup / First Cleanup / Total Selected Size / 2 MB / 2"});
    EXPECT_EQ(m_events.withAction(QStringLiteral("First Cleanup / Selection")),
              QStringList{"First Cleanup / First Cleanup / Selection / Manual / 1"});
    ASSERT_NO_FATAL_FAILURE(closeFully());
    ASSERT_NO_FATAL_FAILURE(openFully());
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(m_events.withAction(QStringLiteral("First Cleanup / Selection")).size(), 1) << "once per process";
}

TEST_F(CollectorTest, noFirstCleanupEventsOnALaterLaunch)
{
    m_launchCount = 2;
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    // Waiting matters even though nothing is expected: without it an empty result could simply
    // mean that the job had not run yet.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(m_events.withAction(QStringLiteral("First Cleanup / Selection")).isEmpty());
    EXPECT_TRUE(m_events.withAction(QStringLiteral("First Cleanup / Total Selected Size")).isEmpty());
}

// --- removal and summary ---------------------------------------------------------------------------

TEST_F(CollectorTest, closingAfterARemovalDropsTheRemovedFilesAndTellsTheResultsOnce)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    // The observer's lambda refers to this local, so it has to be removed from the shared
    // notification centre before the test returns; a later post would otherwise write to a
    // variable that is gone.
    int posted = 0;
    const auto id =
        DQNotificationCenter::defaultCenter().addObserver(QStringLiteral("CollectorDidUpdateRemovedFiles"), nullptr,
                                                          nullptr, [&posted](const DQNotification &) { ++posted; });
    const qsizetype before = qsizetype(store()->allFiles().size());
    // The arguments are files removed, files failed, complete and stopped. Three of ten are
    // removed here, so marked files remain and Done leads back to the results instead of to a new
    // scan.
    ASSERT_NO_FATAL_FAILURE(runRemoval(3, 0, false, false));
    EXPECT_TRUE(m_collector->needRefreshing());
    m_collector->doneButtonAction();
    advance(800);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(qsizetype(store()->allFiles().size()), before - 3);
    // Opening and closing once more without a run shows that the refresh flag was used up by the
    // first closing; if it stayed set, the counter would reach 2.
    ASSERT_NO_FATAL_FAILURE(openFully());
    ASSERT_NO_FATAL_FAILURE(closeFully());
    EXPECT_EQ(posted, 1) << "once per removal";
    DQNotificationCenter::defaultCenter().removeObserver(id);
}

TEST_F(CollectorTest, newScanFromTheSummaryDropsNothingPostsNothingAndStartsOverAfterAPause)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    int posted = 0;
    const auto id =
        DQNotificationCenter::defaultCenter().addObserver(QStringLiteral("CollectorDidUpdateRemovedFiles"), nullptr,
                                                          nullptr, [&posted](const DQNotification &) { ++posted; });
    ASSERT_NO_FATAL_FAILURE(runRemoval(10, 0, true, false));
    ASSERT_EQ(m_collector->summary()->doneAction(), DQCleanupSummary::DoneAction::NewScan);
    // The signal is emitted directly, which stands for a click on Done. After a complete run that
    // button means a new scan, so the results are not told about removed files they are about to
    // lose anyway.
    Q_EMIT m_collector->summary()->socialView()->doneClicked();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(m_reminders, 1);
    // The new scan begins after kNewScanDelayMs, and the extra 450 ms cover the change of view.
    // The counter is read again afterwards because a late post would escape the first check.
    advance(DQCollectorViewController::kNewScanDelayMs + 450);
    dqtest::spinFor(100ms);
    EXPECT_EQ(posted, 0);
    // The states are compared by their numeric order, so this relies on those before the results
    // having smaller values than DQWindowStateResultsShown.
    EXPECT_LT(int(m_controller->windowState()), int(DQWindowStateResultsShown)) << "the scan view again";
    DQNotificationCenter::defaultCenter().removeObserver(id);
}

// One run of the removal and what the screen must look like afterwards. The rows of kSummaryCases
// fill the members by position, so a member added or moved here has to be matched in each row;
// with so many bools in a line the compiler would not notice a swap.
struct SummaryCase
{
    const char *name;
    int removed;
    int failed;
    bool complete;
    bool stopped;
    // What the run leaves.
    bool closeButtonShown;
    bool closeCollectorEnabled;
    bool backToResultsEnabled;
    bool newScanOnDone;
    bool removeEnabled;
    bool panelShown;
    bool failedListShown;
    bool statisticsRecorded;
    DQWindowState state;
};

// Only the complete run turns Done into a new scan and takes away the ways back. Only the stopped
// run enables Remove again, returns to the open collector and records no statistics: 2 of 10 files
// are gone and 8 are still listed. With 2 failures the failed list appears in place of the panel.
const SummaryCase kSummaryCases[] = {
    {"complete", 10, 0, true, false, false, false, false, true, false, true, false, true, DQWindowStateCleanupComplete},
    {"incomplete", 4, 0, false, false, true, true, true, false, false, true, false, true, DQWindowStateCleanupComplete},
    {"stopped", 2, 0, false, true, true, true, true, false, true, false, false, false, DQWindowStateCollectorOpen},
    {"failed", 5, 2, false, false, true, true, true, false, false, false, true, true, DQWindowStateCleanupComplete},
};

// Joins the shared fixture with the test parameter, so that a parameterised test gets the same
// prepared window as the plain ones.
class CollectorSummaryTest : public CollectorTest, public ::testing::WithParamInterface<SummaryCase>
{
};

// Names each instance after its row, so a failure reads "complete" or "stopped" instead of an
// index. GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, CollectorSummaryTest, ::testing::ValuesIn(kSummaryCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(CollectorSummaryTest, theButtonsTakeTheirRolesForTheRun)
{
    const SummaryCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    ASSERT_NO_FATAL_FAILURE(runRemoval(c.removed, c.failed, c.complete, c.stopped));
    DQCleanupSummary *summary = m_collector->summary();
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false when a parent is not on screen.
    EXPECT_EQ(!summary->closeButton()->isHidden(), c.closeButtonShown);
    EXPECT_EQ(overlay()->closeCollectorButton()->isEnabled(), c.closeCollectorEnabled);
    EXPECT_EQ(overlay()->backToResultsFailed()->isEnabled(), c.backToResultsEnabled);
    EXPECT_EQ(summary->doneAction() == DQCleanupSummary::DoneAction::NewScan, c.newScanOnDone);
    EXPECT_EQ(overlay()->shreddButton()->isEnabled(), c.removeEnabled);
    EXPECT_EQ(overlay()->shreddButton()->text(), QStringLiteral("Remove"));
    EXPECT_EQ(summary->panelShown(), c.panelShown);
    EXPECT_EQ(!overlay()->errorsList()->isHidden(), c.failedListShown);
    EXPECT_EQ(!m_statistics.isEmpty(), c.statisticsRecorded);
    EXPECT_EQ(m_notifications.size(), 1) << "every run posts its notification";
    EXPECT_EQ(m_controller->windowState(), c.state);
    EXPECT_FALSE(m_collector->shredInProgress());
    EXPECT_TRUE(m_controller->window()->styleMask() & DQMainWindow::Closable);
    EXPECT_TRUE(m_controller->window()->styleMask() & DQMainWindow::Miniaturizable);
    if (c.failedListShown) {
        EXPECT_EQ(m_collector->failedModel()->rowCount(), c.failed);
        EXPECT_EQ(overlay()->errorsList()->geometry(), overlay()->frameOfCollectorList()) << "landed";
        EXPECT_TRUE(overlay()->failedSizeField()->text().startsWith(QStringLiteral("Not removed: ")));
    }
    if (c.stopped) {
        // The list is rebuilt from the files that are still marked: 2 of 10 were removed, so 8
        // rows are left.
        EXPECT_EQ(list()->rowCount(), 10 - c.removed) << "the list shows the files still marked";
        EXPECT_TRUE(overlay()->collectorList()->isVisible());
    }
    if (c.panelShown) {
        EXPECT_EQ(summary->socialView()->geometry(), summary->achievementsRectWithInfo(false));
        EXPECT_FALSE(overlay()->collectorList()->isVisible()) << "the summary takes the list's place";
    }
}

TEST_F(CollectorTest, theRunsEventsAreTheEnginesAloneAndItsStartTimeGoesWithIt)
{
    // The removal engine sends "Cleanup Started" and the four end-of-run events (its own tests
    // check them); the screen following a run sends none of them a second time.
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    // The two runs share the ten files: the first removes 2 and is stopped, the second removes the
    // other 8 and completes. Between them both kinds of ending are covered, and the start time has
    // to be cleared after the first.
    ASSERT_NO_FATAL_FAILURE(runRemoval(2, 0, false, true));
    EXPECT_TRUE(m_events.withAction(QStringLiteral("Cleanup Interrupted")).isEmpty());
    EXPECT_TRUE(m_events.withAction(QStringLiteral("Cleanup Started")).isEmpty());
    EXPECT_FALSE(m_collector->cleanStartDate().isValid());
    ASSERT_NO_FATAL_FAILURE(runRemoval(8, 0, true, false));
    EXPECT_TRUE(m_events.withAction(QStringLiteral("Cleanup Completed / Total Deleted Size")).isEmpty());
}

TEST(CollectorSummaryGeometryTest, thePanelIsCentredTenPointsAboveTheMiddleAndTallerWithTheStrip)
{
    // Across, (1100 - 353) / 2 = 373.5 is rounded to 374. Down, (545 - 333) / 2 + 10 = 116. With
    // the strip the panel is 84 taller and starts 42 higher, at 74, so its centre stays where it
    // was.
    EXPECT_EQ(DQCleanupSummary::achievementsRectWithInfo(false, QSize(1100, 545)), QRect(374, 116, 353, 333));
    EXPECT_EQ(DQCleanupSummary::achievementsRectWithInfo(true, QSize(1100, 545)), QRect(374, 74, 353, 417));
}

TEST_F(CollectorTest, aSecondRunStartsWithAnEmptyFailedList)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidStart(100, 0.2);
    // Passing true marks the file as failed. It goes into the failed count and size, and it also
    // leaves the totals, which drop from 10 to 9: the totals count files not yet dealt with, not
    // files still to be deleted successfully.
    m_collector->removal()->removalDidProcessFile(list()->fileAt(0), true);
    EXPECT_EQ(m_collector->errorFilesCount(), 1);
    EXPECT_EQ(m_collector->failedSize(), list()->fileAt(0)->sizeOnDisk());
    EXPECT_EQ(m_controller->collectorTotals()->count(), 9u) << "a failed file leaves the totals too";
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidEnd(0, 0, false, true);
    // The third call starts a new run, because the first one was stopped and ended above. The
    // failure it left behind must not be counted again, so the count, the size and the list all
    // start from zero.
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidStart(100, 0.2);
    EXPECT_EQ(m_collector->errorFilesCount(), 0);
    EXPECT_EQ(m_collector->failedSize(), 0u);
    EXPECT_TRUE(m_collector->failedFiles().isEmpty());
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidEnd(0, 0, false, true);
}

TEST_F(CollectorTest, removeWithNothingMarkedGoesStraightToTheSummary)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    // The totals are emptied directly rather than by putting files back, which would close the
    // collector before Remove could be pressed.
    m_controller->collectorTotals()->reset();
    m_collector->shreddList(nullptr);
    EXPECT_FALSE(m_collector->shredInProgress());
    // The run still posts its notification, with a count of 0, although no removal was started.
    EXPECT_EQ(m_notifications, QList<quint64>{0});
    EXPECT_EQ(m_controller->windowState(), DQWindowStateCleanupComplete);
}

TEST_F(CollectorTest, removeAndStopSwapTheButtonAndTheWindowStateAndTheListSinksByATwentyFirst)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    DQShredderButton *button = overlay()->shreddButton();
    m_collector->shreddList(button);
    EXPECT_TRUE(m_collector->shredInProgress());
    EXPECT_TRUE(m_collector->removalRunning());
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));
    EXPECT_EQ(m_controller->windowState(), DQWindowStateRemoving);
    EXPECT_FALSE(m_controller->window()->styleMask() & DQMainWindow::Miniaturizable);
    EXPECT_FALSE(overlay()->shadowView()->mouseDownAllowed());
    EXPECT_FALSE(button->isEnabled()) << "until 0.1 s later";
    // Waits for the condition instead of a fixed time. The short pause keeps a double click on
    // Remove from being taken as Remove followed by Stop.
    EXPECT_TRUE(dqtest::spinUntil([button] { return button->isEnabled(); }));

    QWidget *paper = overlay()->collectorList();
    const int rest = paper->y();
    m_collector->removal()->removalDidStart(100, 0.2);
    advance(1100);
    // The first argument of removalDidStart() is how far the list drops at the start, here 100
    // from its resting place.
    EXPECT_EQ(paper->y(), rest + 100);
    m_collector->removal()->removalDidStep();
    advance(250);
    // Each step lowers the list by a twenty-first of its height, rounded up; a list 490 high sinks
    // by ceil(23.33) = 24. Dividing by 21.0 matters, since integer division would drop the
    // fraction before ceil() saw it.
    EXPECT_EQ(paper->y(), rest + 100 + int(std::ceil(paper->height() / 21.0)));

    m_collector->shreddList(button);
    EXPECT_FALSE(m_collector->shredInProgress());
    EXPECT_EQ(button->text(), QStringLiteral("Remove"));
    advance(250);
    EXPECT_EQ(paper->y(), rest) << "a stop lifts the list back to its resting height";
    m_collector->removal()->removalDidEnd(0, 0, false, true);
}

TEST_F(CollectorTest, theJunkWindowOpensWithARunAndClosesAtItsEndWhateverTheSettingSaysThen)
{
    m_junkWindowPossible = true;
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    m_collector->shreddList(nullptr);
    // A QPointer turns null when its object is deleted, so the later check can tell a destroyed
    // window from one that is merely hidden.
    QPointer<DQJunkWindow> junk = m_collector->junkWindow();
    ASSERT_TRUE(junk);
    EXPECT_TRUE(junk->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(junk->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(junk->junkDropDownTimer()->isActive());
    // The setting is changed while the window is open, so the end of the run cannot rely on
    // reading it to decide whether there is a window to close. The next run does read it and opens
    // none.
    m_settings.defaults.setBool(QStringLiteral("RemoveHardAnimations"), true);
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidEnd(0, 0, false, true);
    EXPECT_FALSE(junk) << "closed and gone";

    m_collector->shreddList(nullptr);
    EXPECT_EQ(m_collector->junkWindow(), nullptr) << "\"RemoveHardAnimations\" set: no junk window";
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidEnd(0, 0, false, true);
}

TEST_F(CollectorTest, theWaitNoticeShowsCentredAndFadesOut)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    QWidget *notice = overlay()->iPhotoRemovePopup();
    m_collector->removal()->showLibraryNotice(true);
    advance(400);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->geometry(), overlay()->centredFrame(notice));
    EXPECT_NEAR(DQViewAlpha::displayedAlphaValue(notice), 1.0, 1e-3);
    m_collector->removal()->hideLibraryNotice(true);
    // The fade out takes much longer than the fade in: 1500 ms plus the same margin of 400. The
    // displayed opacity is compared with a small tolerance because it is a floating-point value.
    advance(1500 + 400);
    EXPECT_NEAR(DQViewAlpha::displayedAlphaValue(notice), 0.0, 1e-3);
}

// --- the scan window's side ---------------------------------------------------------------------

TEST_F(CollectorTest, theMenuCommandsReachTheCollectorAndMinimisingClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    EXPECT_TRUE(m_controller->validateShowCollectorItem());
    m_controller->showCollector(nullptr);
    EXPECT_TRUE(m_collector->collectorExpanded());
    // Lets the opening finish first, because a toggle during its first half second is dropped and
    // minimising could then not close the collector.
    advance(1500);
    m_controller->prepareWindowForMiniaturize();
    EXPECT_FALSE(m_collector->collectorExpanded());
    advance(800);
    m_controller->showCollector(nullptr);
    advance(1500);
    m_collector->shreddList(nullptr);
    EXPECT_FALSE(m_controller->validateShowCollectorItem()) << "not while removing";
    // The same call that closed the collector a moment ago has to leave it open now, because a run
    // is using it.
    m_controller->prepareWindowForMiniaturize();
    EXPECT_TRUE(m_collector->collectorExpanded()) << "a removal keeps its collector";
    m_collector->shreddList(nullptr);
    m_collector->removal()->removalDidEnd(0, 0, false, true);
}

TEST_F(CollectorTest, aQuitDuringARemovalWaitsForTheRunToLetGo)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    m_collector->shreddList(nullptr);
    // The spy is set up before the call, so a signal sent from inside stopScanToQuit() would be
    // counted and caught by the check for 0. The signal has to come later, once the caller knows
    // from the return value that it must wait.
    QSignalSpy ended(m_controller.get(), &DQScanWindowController::scanWorkerEnded);
    EXPECT_TRUE(m_controller->stopScanToQuit()) << "something still to wait for";
    EXPECT_FALSE(m_collector->shredInProgress()) << "asked to stop";
    EXPECT_EQ(ended.count(), 0) << "never inside the call";
    m_collector->removal()->removalDidEnd(0, 0, false, true);
    EXPECT_TRUE(dqtest::spinUntil([&ended] { return ended.count() == 1; }));
}

TEST_F(CollectorTest, aNewScanDuringARemovalGoesOnOnlyOnceTheRunHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    m_collector->shreddList(nullptr);
    m_controller->newScan(nullptr);
    EXPECT_FALSE(m_collector->shredInProgress()) << "the removal is asked to stop";
    // Asking for a new scan stops the run but leaves the window in its removing state. Moving on
    // is put off until removalDidEnd(), since the run still refers to the list and the files.
    EXPECT_EQ(m_controller->windowState(), DQWindowStateRemoving) << "nothing torn down under the run";
    m_collector->removal()->removalDidEnd(0, 0, false, true);
    EXPECT_EQ(m_controller->windowState(), DQWindowStateCollectorOpen);
}

// --- preview ------------------------------------------------------------------------------------

TEST_F(CollectorTest, whileExpandedThePreviewPanelShowsTheCollectorsSelection)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    auto *results = dynamic_cast<DQResultsViewController *>(m_controller->resultsSet());
    ASSERT_NE(results, nullptr);
    // The collector is already the preview's data source while closed; ready() is what says
    // whether it should be asked. It turns true with the opening, and the results' scrollers are
    // hidden at the same time.
    EXPECT_EQ(results->qlDataSource(), m_collector);
    EXPECT_FALSE(m_collector->ready());
    EXPECT_TRUE(results->shouldShowTableViewsScrollers());
    ASSERT_NO_FATAL_FAILURE(openFully());
    EXPECT_TRUE(m_collector->ready());
    EXPECT_FALSE(results->shouldShowTableViewsScrollers());
    EXPECT_EQ(m_collector->tableViewForQuickLook(), overlay()->filesToRemoveTable());

    m_collector->showQuickLook();
    // The panel may not exist before its first use, so the pointer is tested before isVisible() is
    // called.
    EXPECT_FALSE(results->previewPanel() && results->previewPanel()->isVisible()) << "nothing selected: nothing shown";
    DQOutlineView *table = overlay()->filesToRemoveTable();
    table->selectionModel()->select(list()->index(4, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(m_collector->objectsForQuickLook(), QList<std::shared_ptr<DQFile>>{list()->fileAt(4)});
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(results->previewPanel());
    EXPECT_TRUE(results->previewPanel()->isVisible());
    ASSERT_EQ(results->previewPanel()->items().size(), 1);
    EXPECT_EQ(results->previewPanel()->items().first().path, list()->fileAt(4)->path());
    table->selectionModel()->select(list()->index(6, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The panel was not opened again after the selection moved from row 4 to row 6, so the new
    // path shows that a change of selection reaches an open panel.
    EXPECT_EQ(results->previewPanel()->items().first().path, list()->fileAt(6)->path()) << "follows the list";
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_FALSE(results->previewPanel()->isVisible()) << "Space again closes it";

    // The panel is opened once more, as the second Space closed it; otherwise the check after the
    // toggle would pass without the toggle doing anything.
    QTest::keyClick(table, Qt::Key_Space);
    m_collector->showHideCollector(nullptr);
    EXPECT_FALSE(results->previewPanel()->isVisible()) << "a toggle closes the panel";
}

} // namespace
