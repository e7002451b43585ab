/*
 * Builds the collector's widgets one at a time and checks them through their getters, the pixels
 * they paint, the signals they emit and the notifications they post. Pure rules, such as the
 * choice of image, the cutting into pieces or the button's look, are read straight from the
 * getters. Clicks and key presses go through QTest, and their effect is seen in a notification
 * observer, an analytics sink or a signal spy. The sink and the notification centre outlive a
 * single test, so the test that hooks into them also unhooks itself. The falling shreds run on a
 * test clock, which is advanced by hand instead of waiting.
 */
#include "collector/DQCollectorListHeaderCell.h"
#include "collector/DQCollectorRowView.h"
#include "collector/DQCollectorShadowView.h"
#include "collector/DQOutlineView.h"
#include "collector/DQPrinterView.h"
#include "collector/DQShredderAnimationView.h"
#include "collector/DQShredderButton.h"
#include "collector/DQShredderView.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "platform/DQNotificationCenter.h"
#include "scan-window/SWTestAnimationClock.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>
#include <numbers>

namespace {

// --- printer and shredder ------------------------------------------------------------------------

TEST(CollectorPiecesTest, theHeightAtCreationPicksTheImage)
{
    struct Case
    {
        int height;
        const char *shredder;
        const char *printer;
    };
    // The two pieces switch at different heights: the shredder changes image somewhere between 27
    // and 48, the printer between 48 and 53. Height 48 is the row that tells the two rules apart,
    // since both then use their bottom image.
    for (const Case &c : {Case{27, "CollectorShredderTop", "CollectorPrinterBottom"},
                          Case{53, "CollectorShredderBottom", "CollectorPrinterTop"},
                          Case{48, "CollectorShredderBottom", "CollectorPrinterBottom"}}) {
        EXPECT_EQ(DQShredderView(QRect(0, 0, 600, c.height)).imageName(), QString::fromLatin1(c.shredder));
        EXPECT_EQ(DQPrinterView(QRect(0, 0, 600, c.height)).imageName(), QString::fromLatin1(c.printer));
    }
}

TEST(CollectorPiecesTest, a600PointPieceDrawsTheMachineBodyBetweenItsSides)
{
    const DQShredderView shredder(QRect(0, 0, 600, 27));
    const auto parts = shredder.pieces(600, 27);
    ASSERT_EQ(parts.size(), 7);
    // The middle of the seven parts: 600 less 170 on either side leaves 260.
    EXPECT_EQ(parts.at(3).target, QRectF(170, 0, 260, 27));
    EXPECT_TRUE(parts.at(3).tiled);
    // The strip taken from the image is 16 wide and is repeated over the 260 of the target, a
    // little more than 16 times, so the width need not be a whole number of tiles.
    EXPECT_EQ(parts.at(3).source, QRectF(80, 0, 16, 27));
    // Edges, stripes and sides meet without gaps.
    for (int i = 1; i < parts.size(); ++i)
        EXPECT_DOUBLE_EQ(parts.at(i - 1).target.right(), parts.at(i).target.left()) << i;
    EXPECT_DOUBLE_EQ(parts.last().target.right(), 600);

    const DQPrinterView printer(QRect(0, 0, 600, 53));
    const auto printerParts = printer.pieces(600, 53);
    ASSERT_EQ(printerParts.size(), 5);
    // Unlike the shredder, the printer is not symmetric: its body runs from 129 to 421 and leaves
    // 179 on the right.
    EXPECT_EQ(printerParts.at(2).target, QRectF(129, 0, 292, 53));
    for (int i = 1; i < printerParts.size(); ++i)
        EXPECT_DOUBLE_EQ(printerParts.at(i - 1).target.right(), printerParts.at(i).target.left()) << i;
    EXPECT_DOUBLE_EQ(printerParts.last().target.right(), 600);
}

// --- the Remove button ------------------------------------------------------------------------------

TEST(CollectorButtonTest, theTrashIconAndTheTitleFollowTheTagAndTheEnabledState)
{
    struct Case
    {
        int tag;
        bool enabled;
        bool icon;
        const char *iconName;
        qreal iconOpacity;
        QColor title;
        // Left edge of the title's rectangle; the title moves 7 to the right when the icon is
        // drawn and starts at 0 otherwise.
        qreal titleShift;
        int row;
    };
    // QColor compares its stored components exactly, so the expected colours are built from
    // fractions; rounding them to 8 bits first could break the equality.
    const QColor brown = QColor::fromRgbF(0.6f, 0.27f, 0.15f);
    const QColor grey = QColor::fromRgbF(0.45f, 0.45f, 0.45f);
    // The tag decides whether the icon is drawn and the title shifted, while the enabled state
    // decides image, opacity, colour and sprite row. The rows with tag 3 show that the icon's name
    // and opacity are answered even when no icon is drawn.
    for (const Case &c :
         {Case{11, true, true, "TrashIcon", 1.0, brown, 7, 0}, Case{11, false, true, "TrashIconGrey", 0.5, grey, 7, 90},
          Case{3, false, false, "TrashIconGrey", 0.5, grey, 0, 90},
          Case{3, true, false, "TrashIcon", 1.0, brown, 0, 0}}) {
        DQShredderButton button;
        button.setText(QStringLiteral("Remove"));
        button.resize(120, 30);
        button.setTag(c.tag);
        button.setEnabled(c.enabled);
        EXPECT_EQ(button.drawsTrashIcon(), c.icon) << c.tag << c.enabled;
        EXPECT_EQ(button.trashIconName(), QString::fromLatin1(c.iconName));
        EXPECT_DOUBLE_EQ(button.trashIconOpacity(), c.iconOpacity);
        EXPECT_EQ(button.titleColor(), c.title);
        EXPECT_DOUBLE_EQ(button.titleRect().left(), c.titleShift);
        EXPECT_EQ(button.spriteRowTop(), c.row);
    }
    // No tag is set here, because the check counts on a new button having tag 11, which would draw
    // the icon if the flag did not forbid it.
    DQShredderButton button;
    button.setShouldDrawTrashIcon(false);
    EXPECT_FALSE(button.drawsTrashIcon()) << "tag 11 without the flag";
}

// --- the dimming layer ---------------------------------------------------------------------------

class Recorder : public DQAnalyticsSink
{
public:
    // The sink is one for the whole process, so two recorders must not overlap: the second would
    // replace the first, and the end of either leaves no sink at all.
    Recorder() { DQAnalyticsEvents::setSink(this); }
    ~Recorder() override { DQAnalyticsEvents::setSink(nullptr); }
    void trackEventWithParameters(const QVariantMap &parameters) override
    {
        actions.append(parameters.value(QStringLiteral("ec")).toString() + QStringLiteral(" / ") +
                       parameters.value(QStringLiteral("ea")).toString());
    }
    QStringList actions;
};

TEST(CollectorShadowTest, aClickClosesTheCollectorOnlyWhileClicksAreAllowed)
{
    // Declared before the view so that it is destroyed after it.
    Recorder recorder;
    int hides = 0;
    const auto id =
        DQNotificationCenter::defaultCenter().addObserver(DQCollectorShadowView::hideCollectorNotification(), nullptr,
                                                          nullptr, [&hides](const DQNotification &) { ++hides; });
    DQCollectorShadowView shadow;
    shadow.resize(200, 200);
    shadow.show();
    QTest::mouseClick(&shadow, Qt::LeftButton, {}, QPoint(50, 50));
    shadow.setMouseDownAllowed(false);
    QTest::mouseClick(&shadow, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(&shadow, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(hides, 1);
    // Three clicks leave two events and one notification. The first click gives both; the two made
    // while clicks are not allowed add a single event under another name and post nothing.
    EXPECT_EQ(recorder.actions,
              (QStringList{"Deletion Summary / Click Outside of List", "Cleanup Complete / Click Outside of Dialog"}));
    // The observer holds a reference to the local counter, so it has to go before the test
    // returns.
    DQNotificationCenter::defaultCenter().removeObserver(id);
}

TEST(CollectorShadowTest, theLayerDimsByItsOpacity)
{
    DQCollectorShadowView shadow;
    shadow.resize(20, 20);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    shadow.setLayerOpacity(0.4);
    shadow.render(&image);
    // A dark layer of opacity 0.4 over white leaves 1 - 0.4 = 0.6 of the light; the tolerance
    // takes up the rounding to 8 bits.
    EXPECT_NEAR(image.pixelColor(10, 10).lightnessF(), 0.6, 0.02);
}

// --- the falling shreds --------------------------------------------------------------------------

TEST(CollectorShredsTest, aPortionAddsFourteenShredsOrTenCandiesAcrossTheMainWindow)
{
    SWTestAnimationClock clock;
    DQShredderAnimationView view(QRect(0, 0, 1600, 1000));
    view.setRandomSeed(7);
    const QRect window(200, 100, 1100, 600);
    view.setMainWindowFrameProvider([window] { return window; });
    EXPECT_EQ(view.junkSize(), QSizeF(25, 124));
    view.generateNewPortionOfJunk();
    EXPECT_EQ(view.shredCount(), 14);
    for (const auto *shred : view.shreds()) {
        const qreal centre = shred->startFrame.center().x();
        EXPECT_GE(centre, window.x() + 150);
        // QRect::right() is x + width - 1, hence the + 1. For this window the centres lie from 200
        // + 150 = 350 up to, but not including, 1300 - 150 = 1150.
        EXPECT_LT(centre, window.right() + 1 - 150);
        EXPECT_DOUBLE_EQ(shred->startFrame.top(), window.bottom() + 1 - 20) << "tops 20 above the bottom edge";
        // The top starts at 700 - 20 = 680, so 320 points remain to the view's bottom at 1000, and
        // 320 / 100 * 150 gives 480 ms.
        EXPECT_EQ(shred->fallMs, int((1000 - shred->startFrame.top()) / 100 * 150)) << "100 points per 0.15 s";
        EXPECT_GE(shred->rotationMs, 500);
        EXPECT_LE(shred->rotationMs, 950);
        EXPECT_NEAR(std::abs(shred->rotationTo), 3 * std::numbers::pi / 4, 1e-9);
        EXPECT_TRUE(shred->imageName.startsWith(QStringLiteral("ShredderJunkItem")));
    }
    // Below the screen once fallen, then gone.
    const auto *first = view.shreds().first();
    // The centre less half the height is the top edge, so the whole shred has passed the bottom,
    // give or take one point.
    EXPECT_GT(DQShredderAnimationView::centreAt(*first, first->fallMs).y() - first->startFrame.height() / 2, 1000 - 1);
    int longest = 0;
    for (const auto *shred : view.shreds())
        longest = std::max(longest, shred->fallMs);
    // With a fall of 480 ms this advances 630 ms. A rotation may last up to 950 ms, so the fall
    // has to decide when a shred goes. The pointers taken from the view must not be used after
    // this step.
    clock.advanceBy(longest + 150);
    EXPECT_EQ(view.shredCount(), 0);

    DQShredderAnimationView candies(QRect(0, 0, 1600, 1000));
    candies.setMainWindowFrameProvider([window] { return window; });
    candies.setShouldDropCandies(true);
    EXPECT_EQ(candies.junkSize(), QSizeF(130, 88));
    candies.generateNewPortionOfJunk();
    EXPECT_EQ(candies.shredCount(), 10);
    EXPECT_TRUE(candies.shreds().first()->imageName.startsWith(QStringLiteral("ShredderJunkItemHallo")));
}

TEST(CollectorShredsTest, aWindowNarrowerThan300PointsStillDropsShredsAndNoWindowDropsNone)
{
    DQShredderAnimationView view(QRect(0, 0, 800, 600));
    // At 300 the margins of 150 meet in one point, x + 150. At 120 the right limit, 100 + 120 -
    // 150 = 70, lies left of the left one, 250, and the left one wins, even though it is outside
    // the window.
    for (const int width : {300, 120, 0}) {
        const QRect window(100, 50, width, 200);
        view.setMainWindowFrameProvider([window] { return window; });
        const QRectF frame = view.randomFrameForNewJunk();
        EXPECT_DOUBLE_EQ(frame.center().x(), 100 + 150) << width;
    }
    // A default QRect is null, with neither width nor height, which stands for no window; the
    // zero-wide one above still has a height and so still gets a frame.
    view.setMainWindowFrameProvider([] { return QRect(); });
    view.generateNewPortionOfJunk();
    EXPECT_EQ(view.shredCount(), 0);
}

// --- the list's own views ------------------------------------------------------------------------

TEST(CollectorOutlineTest, spaceAsksForThePreviewAndOtherKeysMoveAsUsual)
{
    QStandardItemModel model(3, 2);
    DQOutlineView outline;
    outline.setModel(&model);
    outline.resize(300, 200);
    outline.show();
    outline.setCurrentIndex(model.index(0, 0));
    QSignalSpy space(&outline, &DQOutlineView::showQuickLook);
    QTest::keyClick(&outline, Qt::Key_Space);
    QTest::keyClick(&outline, Qt::Key_Down);
    EXPECT_EQ(space.count(), 1);
    // Row 1 comes from the Down key alone, so Space did not move the current row.
    EXPECT_EQ(outline.currentIndex().row(), 1);
}

TEST(CollectorRowTest, theSelectionPillIsDarkerWhileTheWindowIsKeyAndItsRowTextsLowered)
{
    EXPECT_EQ(DQCollectorRowView::interiorBackgroundStyle(true), DQCollectorRowView::BackgroundStyle::Lowered);
    EXPECT_EQ(DQCollectorRowView::interiorBackgroundStyle(false), DQCollectorRowView::BackgroundStyle::Light);
    const auto centre = [](bool key) {
        QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The pill is painted on white and sampled in its middle, away from the ends and edges
        // where smoothing would mix in the background.
        DQCollectorRowView::drawSelectionInRect(&painter, QRectF(0, 0, 200, 20), key);
        painter.end();
        return image.pixelColor(100, 10).lightnessF();
    };
    EXPECT_LT(centre(true), centre(false));
    EXPECT_NEAR(centre(true), 0.58, 0.05);
}

TEST(CollectorHeaderTest, theHeaderEndsInAGreyLine)
{
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    // Black underneath makes a last row that was left unpainted read 0 instead of 0.8.
    image.fill(Qt::black);
    QPainter painter(&image);
    DQCollectorListHeaderCell::drawWithFrame(&painter, QRect(0, 0, 100, 20), false);
    painter.end();
    EXPECT_NEAR(image.pixelColor(50, 19).lightnessF(), 0.8, 0.01);
    EXPECT_GT(image.pixelColor(50, 1).lightnessF(), image.pixelColor(50, 17).lightnessF()) << "white to light grey";
}

} // namespace
