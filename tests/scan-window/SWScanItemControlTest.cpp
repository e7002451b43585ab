/*
 * Drives the drop-zone control through its whole cycle: folders added, scan started, progress
 * shown, outcome displayed, rewound to empty. Layer getters such as opacity() or speed() give the
 * value a layer is heading for and are checked right after a call, while the presentation getters
 * give what is on screen and change as the fake clock advances. The fake owner supplies the list
 * of folders already dropped, takes back each merged list and counts the ready calls. Many checks
 * therefore depend on what an earlier step left in the owner or in a running animation.
 */
#include "scan-window/SWScanItemControl.h"

#include "scan-window/DQLayer.h"
#include "scan-window/DQSliceLayer.h"
#include "scan-window/DQTextLayer.h"
#include "scan-window/SWTestAnalyticsRecorder.h"
#include "scan-window/SWTestAnimationClock.h"
#include "scan-window/SWTestScanItemOwner.h"
#include "support/TestSupport.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Declaration order matters here. The clock comes first, so it drives animations before the
// control exists and is uninstalled after the control is gone; the owner also outlives the control
// that points to it. The owner is set only in the constructor body, after the control has built
// itself.
class SWScanItemControlTest : public ::testing::Test
{
protected:
    SWScanItemControlTest()
    {
        // The expected frames and rectangles in these tests hold for this 300 by 300 size.
        control.resize(300, 300);
        control.setOwner(&owner);
        folderA = tree.mkdir("Alpha");
        folderB = tree.mkdir("Beta");
        folderC = tree.mkdir("Gamma");
    }

    SWTestAnimationClock clock;
    dqtest::TempTree tree;
    SWTestScanItemOwner owner;
    SWScanItemControl control;
    QString folderA;
    QString folderB;
    QString folderC;
};

} // namespace

TEST_F(SWScanItemControlTest, startsAsAnEmptyDropZone)
{
    EXPECT_EQ(control.arrowLayer()->opacity(), 1);
    EXPECT_EQ(control.arrowLayer()->imageName(), "WelcomeDropArrow");
    EXPECT_EQ(control.rotationLayer()->opacity(), 1);
    EXPECT_EQ(control.rotationLayer()->speed(), 0);
    // The casts give all the list's elements one type, without which the range-for could not
    // deduce it.
    for (const DQLayer *hidden :
         {control.thinkingLayer(), static_cast<const DQLayer *>(control.progressLayer()), control.finishLayer(),
          control.droppedFolderLayer(), static_cast<const DQLayer *>(control.textLayer())})
        EXPECT_EQ(hidden->opacity(), 0) << hidden->name().toStdString();
    EXPECT_TRUE(control.droppedIcon().isNull());
    EXPECT_FALSE(control.refreshEnabled());
    EXPECT_EQ(control.progress(), 0);
    // Built before it had an owner: nobody was told it cleared.
    EXPECT_EQ(owner.readyCount, 0);
    // All three rectangles are centred across the 300-point width, the arrow to within half a
    // point: 95 + 111 / 2 = 150.5, 70 + 160 / 2 = 150 and 60 + 180 / 2 = 150.
    EXPECT_EQ(control.arrowFrame(), QRectF(95, 74, 111, 139));
    EXPECT_EQ(control.droppedIconRect(), QRectF(70, 57, 160, 160));
    EXPECT_EQ(control.textFrame(), QRectF(60, 222, 180, 24));
}

TEST_F(SWScanItemControlTest, addingWithoutStartMergesNewFoldersFirstEachOnce)
{
    // The folders already dropped are read from the owner, not kept by the control. New folders
    // {A, B, A} before the old {B, C} give A, B, C, where the first occurrence of a path decides
    // its place.
    owner.dropped = {folderB, folderC};
    QSignalSpy refreshChanges(&control, &SWScanItemControl::refreshEnabledChanged);
    control.addFoldersForScan({folderA, folderB, folderA}, false);

    ASSERT_EQ(owner.reported.size(), 1);
    EXPECT_EQ(owner.reported.first(), (QStringList{folderA, folderB, folderC}));
    EXPECT_EQ(owner.captions.first(), "3 Folders");
    EXPECT_EQ(control.caption(), "3 Folders");
    EXPECT_TRUE(owner.startSenders.isEmpty());
    EXPECT_TRUE(control.refreshEnabled());
    EXPECT_EQ(refreshChanges.count(), 1);
    EXPECT_FALSE(control.droppedIcon().isNull());
    EXPECT_EQ(control.droppedFolderLayer()->opacity(), 1);
    EXPECT_EQ(control.textLayer()->opacity(), 1);
    // The arrow flies away.
    EXPECT_EQ(control.arrowLayer()->opacity(), 0);
    EXPECT_EQ(control.arrowLayer()->offsetY(), 100);

    // A second drop keeps the new folder first; a path with a trailing slash is another path.
    control.addFoldersForScan({folderC, folderA + "/"}, false);
    // The owner now holds the reported A, B, C. Adding C and "A/" in front gives C, "A/", A, B:
    // the second C is dropped, but "A/" and A differ as strings, hence four folders.
    EXPECT_EQ(owner.reported.last(), (QStringList{folderC, folderA + "/", folderA, folderB}));
    EXPECT_EQ(owner.captions.last(), "4 Folders");
}

TEST_F(SWScanItemControlTest, addingWithImmediateStartShowsExactlyTheGivenFoldersAndAsksToStart)
{
    // These two must not turn up in the report: an immediate start replaces the owner's list
    // instead of merging with it.
    owner.dropped = {folderB, folderC};
    control.addFoldersForScan({folderA}, true);
    ASSERT_EQ(owner.reported.size(), 1);
    EXPECT_EQ(owner.reported.first(), QStringList{folderA});
    EXPECT_EQ(owner.captions.first(), "Alpha");
    EXPECT_EQ(control.caption(), "Alpha");
    ASSERT_EQ(owner.startSenders.size(), 1);
    EXPECT_EQ(owner.startSenders.first(), &control);
}

TEST_F(SWScanItemControlTest, oneFolderShowsItsOwnIconSeveralAStack)
{
    control.addFoldersForScan({folderA}, true);
    const QIcon single = control.droppedIcon();
    ASSERT_FALSE(single.isNull());
    EXPECT_FALSE(single.pixmap(QSize(160, 160), 2.0).isNull());

    // Three folders are needed to fill all three places of the stack; the 160-point icon at ratio
    // 2 becomes 320 pixels wide and high.
    control.addFoldersForScan({folderA, folderB, folderC}, true);
    const QPixmap stacked = control.droppedIcon().pixmap(QSize(160, 160), 2.0);
    ASSERT_EQ(stacked.size(), QSize(320, 320));
    EXPECT_EQ(stacked.devicePixelRatio(), 2.0);
    // The second and third folders peek out above the first.
    const auto topmostDrawnRow = [](const QImage &image) {
        // Looks from the top down for the first pixel clearly drawn. The alpha limit of 40 keeps
        // faint edge pixels from counting, and an image with nothing drawn yields its height, a
        // row below all others.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 40)
                    return y;
            }
        }
        return image.height();
    };
    // Alone in the stack, a folder lies in the large, lower rectangle.
    const QImage alone =
        SWScanItemControl::imageByCompositingRepsFromPaths({folderA}).pixmap(QSize(160, 160), 2.0).toImage();
    // The folders behind start at y = 3 and the front one at y = 8, as checked below. These 5
    // points are 10 pixels at ratio 2, and the stack has to begin more than that above the single
    // folder.
    EXPECT_LT(topmostDrawnRow(stacked.toImage()), topmostDrawnRow(alone) - 10);

    // Each rectangle is centred on x = 80 of the 160-point icon (4 + 76, 12 + 68, 20 + 60) and is
    // 16 points smaller than the one before, so folders further back look more distant.
    EXPECT_EQ(SWScanItemControl::rectForIndex(0), QRectF(4, 8, 152, 152));
    EXPECT_EQ(SWScanItemControl::rectForIndex(1), QRectF(12, 3, 136, 136));
    EXPECT_EQ(SWScanItemControl::rectForIndex(2), QRectF(20, 3, 120, 120));
}

TEST_F(SWScanItemControlTest, progressFillsTheWedgeClockwiseWithinZeroToHundred)
{
    struct Case
    {
        double progress;
        double shown;
    };
    // Values above 100, infinity included, are held at 100. The last row goes back down from 100
    // to 0.1, so progress may fall, and it leaves the 0.1 that the not-a-number check expects to
    // find again.
    const Case cases[] = {{40, 40},  {50, 50}, {100, 100}, {150, 100}, {std::numeric_limits<double>::infinity(), 100},
                          {0.1, 0.1}};
    control.addFoldersForScan({folderA}, false);
    control.animateStartScan(true);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.progress);
        control.setProgress(row.progress);
        EXPECT_DOUBLE_EQ(control.progress(), row.shown);
        EXPECT_DOUBLE_EQ(control.progressLayer()->startAngle(), kPi / 2);
        // Angles grow counterclockwise from three o'clock, so the wedge starts at the top (pi / 2)
        // and a falling end angle sweeps it clockwise. For 40 the end is pi / 2 - 0.8 pi = -0.3
        // pi.
        EXPECT_NEAR(control.progressLayer()->endAngle(), kPi / 2 - 2 * kPi * row.shown / 100, 1e-9);
        EXPECT_DOUBLE_EQ(control.progressLayer()->opacity(), 0.83);
        // The first progress value replaces the thinking ring with the wedge.
        EXPECT_EQ(control.thinkingLayer()->opacity(), 0);
    }
    // Not a number: nothing changes.
    control.setProgress(std::nan(""));
    EXPECT_DOUBLE_EQ(control.progress(), 0.1);
    // Comparisons with not-a-number are false, so it is neither clamped nor taken for the zero
    // that would clear the control and report ready.
    EXPECT_EQ(owner.readyCount, 0);
}

TEST_F(SWScanItemControlTest, progressOfZeroOrLessClearsTheControlAndReportsReadyOnce)
{
    for (double progress : {0.0, -5.0}) {
        SCOPED_TRACE(progress);
        // Both rounds share one owner, so the count starts again for each.
        owner.readyCount = 0;
        control.addFoldersForScan({folderA, folderB}, false);
        control.animateStartScan(true);
        control.setProgress(60);
        // Zero is not drawn as an empty wedge: it puts the control back to its empty state at
        // once, without the half-second rewind.
        control.setProgress(progress);
        EXPECT_EQ(owner.readyCount, 1);
        EXPECT_EQ(control.progress(), 0);
        EXPECT_TRUE(control.droppedIcon().isNull());
        EXPECT_FALSE(control.refreshEnabled());
        EXPECT_EQ(control.progressLayer()->opacity(), 0);
        EXPECT_EQ(control.droppedFolderLayer()->opacity(), 0);
        EXPECT_EQ(control.textLayer()->opacity(), 0);
        EXPECT_EQ(control.arrowLayer()->opacity(), 1);
        EXPECT_EQ(control.arrowLayer()->offsetY(), 0);
        EXPECT_EQ(control.rotationLayer()->opacity(), 1);
        EXPECT_EQ(control.rotationLayer()->speed(), 0);
    }
}

TEST_F(SWScanItemControlTest, wedgeOfHalfTheProgressCoversTheRightHalf)
{
    const QRectF bounds(0, 0, 300, 300);
    // With y growing downwards and the centre at (150, 150), the points near x = 160 lie just
    // right of the centre line at top and bottom. They show that the half turn runs through three
    // o'clock and not through nine.
    const QPainterPath half = DQSliceLayer::wedgePath(bounds, kPi / 2, kPi / 2 - kPi);
    EXPECT_TRUE(half.contains(QPointF(250, 150)));
    EXPECT_TRUE(half.contains(QPointF(160, 40)));
    EXPECT_TRUE(half.contains(QPointF(160, 260)));
    EXPECT_FALSE(half.contains(QPointF(50, 150)));
    const QPainterPath quarter = DQSliceLayer::wedgePath(bounds, kPi / 2, 0);
    EXPECT_TRUE(quarter.contains(QPointF(220, 80)));
    EXPECT_FALSE(quarter.contains(QPointF(220, 220)));
    // Start and end point in the same direction here, yet the angles differ by 2 pi, which has to
    // give the whole disc; only equal angles, below, give an empty path.
    const QPainterPath full = DQSliceLayer::wedgePath(bounds, kPi / 2, kPi / 2 - 2 * kPi);
    for (QPointF point : {QPointF(50, 150), QPointF(250, 150), QPointF(150, 20), QPointF(150, 280)})
        EXPECT_TRUE(full.contains(point));
    EXPECT_TRUE(DQSliceLayer::wedgePath(bounds, kPi / 2, kPi / 2).isEmpty());
}

TEST_F(SWScanItemControlTest, wedgeAnglesEaseOutOverHalfASecondOnceShown)
{
    control.animateStartScan(true);
    control.setProgress(50);
    // Lets the first half-second animation finish, so that the next one starts from a settled -pi
    // / 2.
    clock.advanceBy(600);
    EXPECT_NEAR(control.progressLayer()->presentationEndAngle(), kPi / 2 - kPi, 1e-9);
    control.setProgress(100);
    // Ten frames of 16 ms, well inside the half second: the shown angle must have left -pi / 2
    // without having reached -3 pi / 2. The further 400 ms bring the total to 560 ms, past the
    // end.
    clock.advanceBy(160);
    const double between = control.progressLayer()->presentationEndAngle();
    EXPECT_LT(between, kPi / 2 - kPi);
    EXPECT_GT(between, kPi / 2 - 2 * kPi);
    clock.advanceBy(400);
    EXPECT_NEAR(control.progressLayer()->presentationEndAngle(), kPi / 2 - 2 * kPi, 1e-9);
}

TEST_F(SWScanItemControlTest, scanningLookTurnsTheThinkingRingAndDimsTheRim)
{
    control.addFoldersForScan({folderA}, false);
    control.animateStartScan(true);
    EXPECT_FALSE(control.refreshEnabled());
    EXPECT_EQ(control.thinkingLayer()->opacity(), 1);
    EXPECT_EQ(control.thinkingLayer()->speed(), 6);
    EXPECT_DOUBLE_EQ(control.thinkingLayer()->opacityDuration(), 1.0);
    EXPECT_DOUBLE_EQ(control.rotationLayer()->opacity(), 0.55);
    EXPECT_DOUBLE_EQ(control.rotationLayer()->speed(), 0.15);
    EXPECT_EQ(control.progressLayer()->opacity(), 0);
    EXPECT_EQ(control.finishLayer()->opacity(), 0);

    // The thinking ring turns clockwise, once in 13 s of its time: 13 / 6 s at speed 6.
    clock.advanceBy(1000);
    // One second at speed 6 is 6 s of the ring's own time, or 6 / 13 of a turn, about 2.90 rad.
    // Clockwise means counting down from 2 pi, so about 3.38 is expected. The tolerance of 0.12
    // rad equals some 41 ms, between two and three frames.
    const double angle = control.thinkingLayer()->presentationRotation();
    EXPECT_NEAR(angle, 2 * kPi - 2 * kPi * (6.0 / 13.0), 0.12);
}

TEST_F(SWScanItemControlTest, finishShowsTheDiscOfTheOutcomeAndStopsTheRim)
{
    const std::pair<int, const char *> cases[] = {{SWScanItemControl::FinishDuplicatesFound, "RoundProgressFillGreen"},
                                                  {SWScanItemControl::FinishNothingFound, "RoundProgressFillOrange"},
                                                  {SWScanItemControl::FinishScanError, "RoundProgressFillRed"}};
    for (const auto &[state, image] : cases) {
        SCOPED_TRACE(state);
        control.addFoldersForScan({folderA}, false);
        control.animateStartScan(true);
        control.setProgress(70);
        control.animateScanFinishState(state);
        EXPECT_EQ(control.finishLayer()->imageName(), image);
        // The target is compared with at least 1 because it may lie above it: a fade heading past
        // 1 looks solid before it has ended, which the check after 150 ms relies on.
        EXPECT_GE(control.finishLayer()->opacity(), 1);
        EXPECT_EQ(control.rotationLayer()->speed(), 0);
        EXPECT_DOUBLE_EQ(control.rotationLayer()->opacity(), 0.55);
        EXPECT_EQ(control.progressLayer()->opacity(), 0);
        EXPECT_EQ(control.thinkingLayer()->opacity(), 0);
        // Icon and caption stay.
        EXPECT_EQ(control.droppedFolderLayer()->opacity(), 1);
        EXPECT_EQ(control.caption(), "Alpha");
        // The disc is solid well before its fade ends.
        clock.advanceBy(150);
        EXPECT_GE(control.finishLayer()->presentationOpacity(), 1);
        // Rewinds and waits out the half second, so that the next outcome starts from a cleared
        // control.
        control.animateStartScan(false);
        clock.advanceBy(600);
    }
}

TEST_F(SWScanItemControlTest, rewindClearsHalfASecondLaterAndReportsReadyOnce)
{
    control.addFoldersForScan({folderA}, false);
    control.animateStartScan(true);
    control.setProgress(100);
    control.animateScanFinishState(SWScanItemControl::FinishDuplicatesFound);
    clock.advanceBy(1000);

    control.animateStartScan(false);
    EXPECT_TRUE(control.isRewinding());
    EXPECT_EQ(control.finishLayer()->opacity(), 0);
    // The wedge, hidden behind the outcome disc until now, comes back so that its unwinding can be
    // seen. Clearing waits for the end of the rewind, hence no ready call yet.
    EXPECT_DOUBLE_EQ(control.progressLayer()->opacity(), 0.83);
    EXPECT_EQ(owner.readyCount, 0);
    // The full wedge unwinds towards nothing.
    clock.advanceBy(250);
    EXPECT_GT(control.progressLayer()->presentationEndAngle(), kPi / 2 - 2 * kPi + 0.5);
    // 250 + 300 = 550 ms, just past the half second after which the control clears itself.
    clock.advanceBy(300);
    EXPECT_FALSE(control.isRewinding());
    EXPECT_EQ(owner.readyCount, 1);
    EXPECT_TRUE(control.droppedIcon().isNull());
    EXPECT_EQ(control.arrowLayer()->opacity(), 1);
    clock.advanceBy(1000);
    EXPECT_EQ(owner.readyCount, 1);
}

TEST_F(SWScanItemControlTest, foldersDroppedWhileRewindingStayShown)
{
    control.addFoldersForScan({folderA}, false);
    control.animateStartScan(true);
    control.animateScanFinishState(SWScanItemControl::FinishNothingFound);
    control.animateStartScan(false);
    // Without this the owner would still offer the first folder, and the drop below would merge
    // into "2 Folders" instead of "Beta".
    owner.dropped.clear();
    clock.advanceBy(100);

    control.addFoldersForScan({folderB}, false);
    // Dropping in the middle of a rewind finishes it at once, ready call included, before the new
    // folder is shown. The pending end of the rewind must then do nothing, or it would wipe the
    // new folder; the second that follows runs past that moment.
    EXPECT_EQ(owner.readyCount, 1);
    clock.advanceBy(1000);
    EXPECT_EQ(owner.readyCount, 1);
    EXPECT_FALSE(control.droppedIcon().isNull());
    EXPECT_EQ(control.caption(), "Beta");
    EXPECT_EQ(control.droppedFolderLayer()->opacity(), 1);
    EXPECT_EQ(control.arrowLayer()->opacity(), 0);
    EXPECT_TRUE(control.refreshEnabled());
    EXPECT_EQ(owner.dropped, QStringList{folderB});
}

TEST_F(SWScanItemControlTest, dragOverTurnsTheRimAndLightsTheArrow)
{
    control.animateDrop(true);
    EXPECT_EQ(control.arrowLayer()->imageName(), "WelcomeDropArrowGlow");
    EXPECT_DOUBLE_EQ(control.rotationLayer()->speed(), 0.25);
    // At a quarter speed the first, accelerating turn takes 7.2 s.
    const double before = control.rotationLayer()->presentationRotation();
    // 7.2 s at speed 0.25 are 1.8 s of the layer's own time.
    clock.advanceBy(7200);
    EXPECT_NEAR(control.rotationLayer()->presentationRotation() - before, 2 * kPi, 0.05);

    control.animateDrop(false);
    EXPECT_EQ(control.arrowLayer()->imageName(), "WelcomeDropArrow");
    EXPECT_EQ(control.rotationLayer()->speed(), 0);
    // Stopped where it stood.
    const double stopped = control.rotationLayer()->presentationRotation();
    clock.advanceBy(1000);
    EXPECT_DOUBLE_EQ(control.rotationLayer()->presentationRotation(), stopped);
}

TEST_F(SWScanItemControlTest, arrowBouncesOnceEveryTwoAndAHalfSeconds)
{
    EXPECT_EQ(control.arrowLayer()->presentationOffsetY(), 0);
    control.setupArrowAnimation();
    EXPECT_DOUBLE_EQ(control.arrowLayer()->speed(), 0.24);
    // 1248 ms are exactly 78 frames and, at speed 0.24, about 0.3 s of the arrow's own time: half
    // a bounce, where the offset peaks at 12. A whole bounce takes 0.6 / 0.24 = 2.5 s.
    clock.advanceBy(1248);
    EXPECT_NEAR(control.arrowLayer()->presentationOffsetY(), 12, 0.1);
    clock.advanceBy(1248);
    EXPECT_NEAR(control.arrowLayer()->presentationOffsetY(), 0, 0.1);
    // Its fly-away takes a third of a second.
    EXPECT_NEAR(control.arrowLayer()->opacityDuration(), 1.0 / 3.0, 1e-9);
}

TEST_F(SWScanItemControlTest, refreshItemIsEnabledOnlyWhileFoldersWaitForAScan)
{
    EXPECT_FALSE(control.validateMenuItem(SWScanItemControl::RefreshMenuItemTag));
    control.addFoldersForScan({folderA}, false);
    EXPECT_TRUE(control.validateMenuItem(SWScanItemControl::RefreshMenuItemTag));
    // Other tags stay disabled even while refreshing is possible.
    EXPECT_FALSE(control.validateMenuItem(1));
    EXPECT_FALSE(control.validateMenuItem(0));
    control.animateStartScan(true);
    EXPECT_FALSE(control.validateMenuItem(SWScanItemControl::RefreshMenuItemTag));

    // Called directly, the action reaches the owner although the menu item is disabled: the check
    // belongs to the menu, not to refreshDrop().
    control.refreshDrop();
    ASSERT_EQ(owner.refreshSenders.size(), 1);
    EXPECT_EQ(owner.refreshSenders.first(), &control);
}

TEST_F(SWScanItemControlTest, pressesAreReportedAndPassedOnToTheWindow)
{
    SWTestAnalyticsRecorder analytics;
    const auto press = [this] {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(150, 150), QPointF(150, 150), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&control, &event);
        // A mouse event starts out accepted, so false means that the control ignored it and left
        // it for the widgets behind.
        return event.isAccepted();
    };
    // The reported action depends on the state: this press meets the empty drop zone, the next one
    // a control that shows a folder.
    EXPECT_FALSE(press());
    control.addFoldersForScan({folderA}, false);
    EXPECT_FALSE(press());
    ASSERT_EQ(analytics.events.size(), 2);
    EXPECT_EQ(analytics.events[0].value("ec"), "Dropzone");
    EXPECT_EQ(analytics.events[0].value("ea"), "Attempt to Click Arrow");
    EXPECT_EQ(analytics.events[0].value("el"), "");
    EXPECT_EQ(analytics.events[0].value("ev"), 1);
    EXPECT_EQ(analytics.events[1].value("ea"), "Attempt to Edit Folders");
    EXPECT_TRUE(control.mouseDownCanMoveWindow());
}

TEST(SWScanItemControlWithoutOwnerTest, worksAloneWithoutTellingAnyone)
{
    SWTestAnimationClock clock;
    dqtest::TempTree tree;
    SWScanItemControl control;
    control.resize(300, 300);
    // With no owner there is no earlier list to merge with, so the caption counts just the given
    // folders.
    control.addFoldersForScan({tree.mkdir("One"), tree.mkdir("Two")}, false);
    EXPECT_EQ(control.caption(), "2 Folders");
    control.addFoldersForScan({tree.mkdir("Three")}, true);
    EXPECT_EQ(control.caption(), "Three");
    // Rewinding works even though no scan was started, and its end has no one to report to.
    control.animateStartScan(false);
    clock.advanceBy(600);
    EXPECT_TRUE(control.droppedIcon().isNull());
}
