// What a person sees of the drop zone in each of its looks, rendered at 1x and 2x. The pixel
// checks below catch a look that went wrong; with DUPLIQA_LOOK_DIR set, the renderings are also
// saved there (round-<look>.png, round-<look>@2x.png, and the whole scan view as
// round-scene-<look>.png) to be looked at.

#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "scan-window/DQDropView.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/SWScanItemControl.h"
#include "scan-window/SWTestAnimationClock.h"
#include "scan-window/SWTestScanItemOwner.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Fills the image before drawing, so parts the widget leaves transparent come out as this light
// grey, which isNeutral accepts.
const QColor kWindowBackground(0xec, 0xec, 0xec);

// Draws a widget into an image of size times ratio: the 300 by 300 control at ratio 2 gives 600 by
// 600 pixels. The device pixel ratio must be set before rendering, so that the widget still paints
// in logical points and fills the larger image.
QImage renderWidget(QWidget &widget, qreal ratio)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kWindowBackground);
    widget.render(&image);
    return image;
}

// Does nothing unless the variable names a folder, so ordinary runs write no files and rest on the
// pixel checks alone.
void saveLook(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR");
    if (folder.isEmpty())
        return;
    image.save(QDir(folder).filePath(name + ".png"));
}

// The colour at a point given in logical pixels, read from a rendering at any ratio.
QColor colourAt(const QImage &image, QPointF point)
{
    // Scaling by the image's own ratio lets one point serve both renderings: (150.5, 140) reads
    // pixel (150, 140) at 1x and (301, 280) at 2x.
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
}

// The colour tests compare channels with each other instead of with fixed values, which leaves
// room for gradients and smoothed edges. For example (40, 120, 220) is blue, since 220 exceeds
// both 40 + 50 and 120 + 20; a grey has equal channels and fails.
bool isBlue(const QColor &colour)
{
    return colour.blue() > colour.red() + 50 && colour.blue() > colour.green() + 20;
}

bool isGreen(const QColor &colour)
{
    return colour.green() > colour.red() + 30 && colour.green() > colour.blue() + 30;
}

// Wants the channels in clear steps from red through green to blue, as in (255, 160, 40). The last
// condition keeps red out: green must exceed blue by more than 40, while isRed allows less than
// 30, so no colour passes both.
bool isOrange(const QColor &colour)
{
    return colour.red() > colour.blue() + 100 && colour.red() > colour.green() + 20 &&
           colour.green() > colour.blue() + 40;
}

bool isRed(const QColor &colour)
{
    return colour.red() > colour.green() + 80 && colour.red() > colour.blue() + 80 &&
           colour.green() - colour.blue() < 30;
}

// Looks at tint and not at brightness: black, white and any grey between them pass. A colour
// accepted by one of the four tests above cannot pass, because each demands a channel difference
// of at least 30 from blue.
bool isNeutral(const QColor &colour)
{
    return std::abs(colour.red() - colour.blue()) < 30 && std::abs(colour.green() - colour.blue()) < 30;
}

// The scan view as the scan window lays it out: the round control over the two status lines,
// with a big button below, all inside the drop view.
class SWScanItemControlLookTest : public ::testing::Test
{
protected:
    // The scene is the parent of the three widgets and deletes them. It is declared before the
    // pointers, so it already exists when the initializers hand it over.
    SWScanItemControlLookTest()
        : control(new SWScanItemControl(&scene))
        , status(new DQStatusTextView(&scene))
        , button(new DQScanWindowButtonCell(&scene))
    {
        scene.resize(560, 470);
        // The 300 by 300 size puts the control's centre at (150, 150), and the points sampled in
        // the tests are fixed to that. Changing the size means changing them and atHour.
        control->setGeometry(130, 24, 300, 300);
        control->setOwner(&owner);
        status->setGeometry(50, 340, 460, 42);
        button->setGeometry(200, 410, 160, 36);
        scene.setScanControl(control);
        folders = {tree.mkdir("Holiday Photos"), tree.mkdir("Music"), tree.mkdir("Documents")};
    }

    // An empty title hides the button instead of showing it blank.
    void showTexts(const QString &statusText, const QString &subStatusText, const QString &buttonTitle)
    {
        status->setStatus(statusText);
        status->setSubStatus(subStatusText);
        button->setText(buttonTitle);
        button->setVisible(!buttonTitle.isEmpty());
    }

    // Renders the control at both ratios and the whole scene at 2x; answers the 1x and 2x renderings.
    std::pair<QImage, QImage> look(const QString &name)
    {
        // Leaves the clock alone, so the three renderings show the same moment. The caller has to
        // advance the time first.
        const QImage single = renderWidget(*control, 1);
        const QImage twice = renderWidget(*control, 2);
        saveLook(single, "round-" + name);
        saveLook(twice, "round-" + name + "@2x");
        saveLook(renderWidget(scene, 2), "round-scene-" + name);
        return {single, twice};
    }

    // Looks in the default table; phrases from the "Scenarios" table need the two-argument call
    // instead.
    static QString text(const char *key) { return DQLocalizedStrings::localizedString(QString::fromLatin1(key)); }

    // Members are destroyed in reverse order, so the scene and its control go first, while the
    // owner, the folder tree and the clock still exist.
    SWTestAnimationClock clock;
    dqtest::TempTree tree;
    SWTestScanItemOwner owner;
    DQDropView scene;
    SWScanItemControl *control;
    DQStatusTextView *status;
    DQScanWindowButtonCell *button;
    QStringList folders;
};

// A point of the inner disc at the given hour of a clock face, outside the folder icon.
QPointF atHour(double hour)
{
    // Turns the hour into an angle clockwise from the top. Hour 3 is a quarter turn and gives
    // (258, 150), hour 9 gives (42, 150), and hour 12 gives (150, 42): the cosine is subtracted
    // because y grows downwards.
    const double angle = hour / 12.0 * 2 * std::numbers::pi;
    return QPointF(150 + 108 * std::sin(angle), 150 - 108 * std::cos(angle));
}

} // namespace

TEST_F(SWScanItemControlLookTest, emptyDropZoneShowsTheGreyArrow)
{
    showTexts(text("StatusTextViewStatus_AddingFolders"), text("StatusTextViewSubStatus_AddingFolders"), "Add Folders");
    control->setupArrowAnimation();
    clock.advanceBy(1500);
    const auto [single, twice] = look("empty");
    for (const QImage &image : {single, twice}) {
        // The arrow stands out darker than the disc around it.
        const QColor arrow = colourAt(image, QPointF(150.5, 140));
        // Taken at the same height as the arrow's point but 60 points to its left, so a shading
        // from top to bottom would not affect the comparison.
        const QColor disc = colourAt(image, QPointF(90, 140));
        EXPECT_TRUE(isNeutral(arrow)) << arrow.name().toStdString();
        // Being darker by a hair is not enough: the arrow must be more than 30 lightness steps,
        // out of 255, below the disc.
        EXPECT_LT(arrow.lightness(), disc.lightness() - 30);
        EXPECT_TRUE(isNeutral(colourAt(image, atHour(9))));
    }
}

TEST_F(SWScanItemControlLookTest, dragOverLightsTheArrowBlue)
{
    showTexts(text("StatusTextViewStatus_AddingFolders"), text("StatusTextViewSubStatus_AddingFolders"), "Add Folders");
    control->setupArrowAnimation();
    // Follows the arrow's setup, as in the empty look, so the drag is the one difference between
    // the two. The blue asked for below cannot be met by the neutral grey that look requires.
    control->animateDrop(true);
    clock.advanceBy(1500);
    const auto [single, twice] = look("dragging");
    EXPECT_TRUE(isBlue(colourAt(single, QPointF(150.5, 130))));
    EXPECT_TRUE(isBlue(colourAt(twice, QPointF(150.5, 130))));
}

TEST_F(SWScanItemControlLookTest, droppedFoldersShowTheirIconAndCaption)
{
    control->setupArrowAnimation();
    control->addFoldersForScan({folders.first()}, false);
    showTexts(text("StatusTextViewStatus_AddingFolders"), text("StatusTextViewSubStatus_AddingFolders"), "Start Scan");
    clock.advanceBy(1000);
    const auto [single, twice] = look("folder");
    // The icon is drawn where the arrow was, and the arrow is gone.
    EXPECT_FALSE(isNeutral(colourAt(twice, QPointF(150, 150))) && colourAt(twice, QPointF(150, 150)).lightness() > 200);
    // Forgets the first drop before all three folders are handed over.
    owner.dropped.clear();

    // The first folder is handed over a second time here, yet the caption must say 3 and not 4.
    control->addFoldersForScan(folders, false);
    clock.advanceBy(1000);
    look("folders");
    EXPECT_EQ(control->caption(), "3 Folders");
}

TEST_F(SWScanItemControlLookTest, scanningShowsTheThinkingRingThenTheWedge)
{
    control->addFoldersForScan(folders, false);
    control->animateStartScan(true);
    showTexts(DQLocalizedStrings::localizedString("ScanStart_Phrase1", "Scenarios"),
              DQLocalizedStrings::localizedString("ScanScenarioWalk_Phrase1", "Scenarios"), "Cancel");
    // Gives the start of the scan time to play. This look has no pixel check; it is rendered for
    // the saved pictures.
    clock.advanceBy(1300);
    look("scan-started");

    // 40 percent of the circle is 144 degrees, or 4.8 hours on the clock face. Hours 2 and 4
    // therefore lie inside the blue wedge, while 6 and 9 lie outside it.
    control->setProgress(40);
    status->setAnimationTime(0.25);
    clock.advanceBy(1300);
    const auto [single, twice] = look("scanning-40");
    for (const QImage &image : {single, twice}) {
        EXPECT_TRUE(isBlue(colourAt(image, atHour(2)))) << colourAt(image, atHour(2)).name().toStdString();
        EXPECT_TRUE(isBlue(colourAt(image, atHour(4))));
        EXPECT_FALSE(isBlue(colourAt(image, atHour(6))));
        EXPECT_FALSE(isBlue(colourAt(image, atHour(9))));
    }
}

TEST_F(SWScanItemControlLookTest, finishedScansEndInTheDiscOfTheirOutcome)
{
    // One way for a scan to end: the state handed to the control, the name used for the saved
    // pictures and the failure trace, the colour test the disc must pass, and the texts shown with
    // it.
    struct Finish
    {
        int state;
        const char *name;
        std::function<bool(const QColor &)> check;
        QString status;
        QString subStatus;
        QString button;
    };
    const QString size = DQSizeText::stringWithSize(2'345'678'901);
    const Finish finishes[] = {
        {SWScanItemControl::FinishDuplicatesFound, "found", isGreen,
         DQLocalizedStrings::format("StatusTextViewStatus_FoundDuplicates", "Localizable", size),
         DQLocalizedStrings::localizedString("ScanFound_Phrase1", "Scenarios"), "Show Results"},
        {SWScanItemControl::FinishNothingFound, "nothing-found", isOrange, text("StatusTextViewStatus_NoDuplicates"),
         DQLocalizedStrings::localizedString("ScanNothingFound_Phrase1", "Scenarios"), "New Scan"},
        {SWScanItemControl::FinishScanError, "error", isRed, text("StatusTextViewStatus_ScanningError"),
         DQLocalizedStrings::localizedString("ScanError_Phrase1", "Scenarios"), "New Scan"},
    };
    // The outcomes share one control, so each turn plays a whole scan, from adding a folder to the
    // finish, and then rewinds it for the next.
    for (const Finish &finish : finishes) {
        SCOPED_TRACE(finish.name);
        owner.dropped.clear();
        control->addFoldersForScan({folders.first()}, false);
        control->animateStartScan(true);
        clock.advanceBy(500);
        // The progress reaches its end and gets time to play before the outcome is set, as in a
        // real scan.
        control->setProgress(100);
        clock.advanceBy(700);
        control->animateScanFinishState(finish.state);
        showTexts(finish.status, finish.subStatus, finish.button);
        clock.advanceBy(1200);
        const auto [single, twice] = look(finish.name);
        for (const QImage &image : {single, twice}) {
            // Hours 9 and 3 lie on opposite sides of the disc, so a wedge that coloured just one
            // half would fail.
            EXPECT_TRUE(finish.check(colourAt(image, atHour(9)))) << colourAt(image, atHour(9)).name().toStdString();
            EXPECT_TRUE(finish.check(colourAt(image, atHour(3))));
        }
        // Rewinds the control and lets that play out, so the next outcome does not start from this
        // one's colour. The check after the loop relies on the last rewind: green, orange and red
        // all fail isNeutral.
        control->animateStartScan(false);
        clock.advanceBy(1500);
    }
    // Rewound: back to the empty drop zone.
    EXPECT_TRUE(isNeutral(colourAt(renderWidget(*control, 1), atHour(9))));
}
