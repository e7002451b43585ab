// The title bar's collector bar: its three states and what each shows, the slides of the lines, the
// timers of passing details and warnings, and its looks (saved as PNG files when DUPLIQA_LOOK_DIR is set).

#include "scan-window/DQCollectorControl.h"

#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "scan-window/SWTestAnimationClock.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using Element = DQCollectorControl::Element;
using Step = std::function<void(DQCollectorControl &)>;

// Each of these helpers returns a step that a case in the table runs later on its own bar.
Step count(qint64 value)
{
    return [value](DQCollectorControl &bar) { bar.setCount(value); };
}

Step details(const char *text)
{
    // Only the pointer is captured, so the text must live as long as the step does; the string
    // literals in the table do.
    return [text](DQCollectorControl &bar) { bar.showDetails(QString::fromUtf8(text), 2.5); };
}

Step warning(const char *text)
{
    // The second line is the same in every case, since the table checks which lines show and not
    // what the warning says.
    return [text](DQCollectorControl &bar) { bar.showWarning(QString::fromUtf8(text), QStringLiteral("why"), 4.0); };
}

// The warning's delay runs out.
void warningEnds(DQCollectorControl &bar)
{
    // Called directly, so a case does not have to wait out the 4 seconds.
    bar.hideWarning();
}

// What the bar shows once its lines have settled.
enum Shows { Logo, SizeLines, Warning };

// The steps run in order on a new bar, and the other fields are what must hold once its lines have
// settled. In the table, state 0 goes with the logo, 1 with the size lines and 2 with the warning.
struct StateCase
{
    const char *name;
    std::vector<Step> steps;
    int state;
    Shows shows;
    // Follows the marks and not the lines alone: details over the logo bring up the size lines,
    // yet the button stays hidden because nothing is marked. A warning hides it even with files
    // marked.
    bool deselectVisible;
    // The hint line's text (nullptr: the default hint while something is marked, else empty).
    const char *detailsText = nullptr;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const StateCase &c, std::ostream *os)
{
    *os << c.name;
}

// Holds nothing itself; each case makes its own clock and bar in the test body.
class CollectorControlStateTest : public ::testing::TestWithParam<StateCase>
{
};

// clang-format off
const StateCase kStateCases[] = {
    {"startsWithTheLogo", {}, 0, Logo, false},
    {"firstMarkShowsTheSizeLine", {count(3)}, 1, SizeLines, true},
    {"moreMarksOnlyRenewTheTexts", {count(3), count(5)}, 1, SizeLines, true},
    {"lastUnmarkBringsTheLogoBack", {count(3), count(0)}, 0, Logo, false},
    {"detailsOverTheLogo", {details("1 duplicate selected")}, 1, SizeLines, false, "1 duplicate selected"},
    {"detailsOverTheSizeLine", {count(2), details("2 duplicates selected")}, 1, SizeLines, true,
     "2 duplicates selected"},
    {"warningOverTheLogo", {warning("No rule")}, 2, Warning, false},
    {"warningOverTheSizeLineHidesTheButton", {count(2), warning("No rule")}, 2, Warning, false},
    {"warningEndsBackAtTheLogo", {warning("No rule"), warningEnds}, 0, Logo, false},
    {"warningEndsBackAtTheSizeLine", {count(2), warning("No rule"), warningEnds}, 1, SizeLines, true},
    {"detailsEndAWarning", {count(2), warning("No rule"), details("2 duplicates selected")}, 1, SizeLines, true,
     "2 duplicates selected"},
    {"warningOverWarningReturnsToTheFirstOnesState",
     {count(2), warning("one"), warning("two"), warningEnds}, 1, SizeLines, true},
    {"markDuringAWarning", {warning("No rule"), count(1)}, 1, SizeLines, true},
    {"unmarkAllDuringAWarning", {count(4), warning("No rule"), count(0)}, 0, Logo, false},
    {"passingDetailsWithNothingMarkedEndAtTheLogo",
     {details("0 duplicates selected"), [](DQCollectorControl &bar) { bar.refreshDetails(); }}, 0, Logo, false},
    {"passingDetailsEndWithTheDefaultHint",
     {count(2), details("2 duplicates selected"), [](DQCollectorControl &bar) { bar.refreshDetails(); }}, 1,
     SizeLines, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CollectorControlStateTest, ::testing::ValuesIn(kStateCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(CollectorControlStateTest, showsWhatItsStateShows)
{
    const StateCase &c = GetParam();
    // Made before the bar and destroyed after it. The test moves the animations on with advanceBy
    // instead of waiting.
    SWTestAnimationClock clock;
    DQCollectorControl bar;
    bar.resize(300, DQCollectorControl::kHeight);
    // The clock stands still between steps, so a later step meets the slides of an earlier one
    // unfinished. The last step alone must decide where each line ends up.
    for (const Step &step : c.steps)
        step(bar);
    // 50 ms more than a slide lasts, so every line has arrived.
    clock.advanceBy(DQCollectorControl::kAnimationMs + 50);

    EXPECT_EQ(bar.currentState(), c.state);
    const bool sizeLines = c.shows == SizeLines;
    const bool warningLines = c.shows == Warning;
    // The lines come and go in groups: the logo alone, size with details, message with details of
    // the warning. Exactly one group shows in each state.
    const std::pair<Element, bool> expected[] = {
        {Element::Logo, c.shows == Logo},
        {Element::SizeText, sizeLines},
        {Element::DetailsText, sizeLines},
        {Element::WarningMessageText, warningLines},
        {Element::WarningDetailsText, warningLines},
    };
    for (const auto &[element, shown] : expected) {
        SCOPED_TRACE(int(element));
        EXPECT_EQ(bar.isElementShown(element), shown);
        // A hidden line must also have travelled to its hidden place and faded out fully, so a
        // slide that stopped halfway fails here even if the flag is right.
        EXPECT_EQ(bar.presentedFrame(element), shown ? bar.shownFrame(element) : bar.hiddenFrame(element));
        EXPECT_DOUBLE_EQ(bar.presentedOpacity(element), shown ? 1.0 : 0.0);
    }
    // The bar is never shown, so isVisible() would be false throughout; isHidden() tells whether
    // the button itself was hidden.
    EXPECT_EQ(!bar.deselectButton()->isHidden(), c.deselectVisible);
    // Without a text in the case the hint depends on the count alone: the default from one mark
    // on, empty at zero.
    const QString hint = c.detailsText      ? QString::fromUtf8(c.detailsText)
                         : bar.count() >= 1 ? DQCollectorControl::defaultDetailsText()
                                            : QString();
    EXPECT_EQ(bar.detailsText(), hint);
    EXPECT_EQ(bar.sizeText(),
              bar.count() >= 1 ? DQCollectorControl::sizeLineText(bar.count(), bar.sizeInBytes()) : QString());
}

TEST(CollectorControlTest, theLinesSlideInFromBelowAndTheLogoOutAboveIn035Seconds)
{
    SWTestAnimationClock clock;
    DQCollectorControl bar;
    bar.resize(300, DQCollectorControl::kHeight);
    // The design's frames, measured from the bottom edge of the 41-point bar.
    EXPECT_EQ(bar.shownFrame(Element::SizeText), QRectF(0, 41 - 21 - 15, 300, 15));
    // Qt measures y downwards, the design upwards. Shown, the line's bottom is 21 above the bar's
    // lower edge, so y is 5; hidden, it is 14 below that edge, so y is 40 and only one point of it
    // is still inside the bar.
    EXPECT_EQ(bar.hiddenFrame(Element::SizeText), QRectF(0, 41 + 14 - 15, 300, 15));
    EXPECT_EQ(bar.shownFrame(Element::DetailsText), QRectF(0, 41 - 5 - 14, 300, 14));
    // The warning comes in from the left by a full bar width, while the size line comes from
    // below.
    EXPECT_EQ(bar.hiddenFrame(Element::WarningMessageText), bar.shownFrame(Element::SizeText).translated(-300, 0));
    // The hidden logo's centre is at -9, above the top edge.
    EXPECT_EQ(bar.hiddenFrame(Element::Logo).center().y(), 41 - 50);

    bar.setSize(1234567);
    bar.setCount(1);
    // Well inside the 350 ms. Only the direction is checked below, not a position, so the test
    // does not depend on the easing curve.
    clock.advanceBy(160);
    const QRectF halfway = bar.presentedFrame(Element::SizeText);
    EXPECT_LT(halfway.y(), bar.hiddenFrame(Element::SizeText).y());
    EXPECT_GT(halfway.y(), bar.shownFrame(Element::SizeText).y());
    EXPECT_LT(bar.presentedFrame(Element::Logo).y(), bar.shownFrame(Element::Logo).y()) << "the logo rises out";
    // 160 + 220 = 380 ms, past the end of the slide.
    clock.advanceBy(220);
    EXPECT_EQ(bar.presentedFrame(Element::SizeText), bar.shownFrame(Element::SizeText));
    EXPECT_DOUBLE_EQ(bar.presentedOpacity(Element::Logo), 0.0);

    // More marks: only the texts change, nothing moves.
    bar.setSize(2469134);
    bar.setCount(2);
    // One short tick is enough: if the second mark had started the slide again, the line would now
    // be away from its shown frame.
    clock.advanceBy(16);
    EXPECT_EQ(bar.presentedFrame(Element::SizeText), bar.shownFrame(Element::SizeText));
    EXPECT_EQ(bar.sizeText(), DQCollectorControl::sizeLineText(2, 2469134));
}

TEST(CollectorControlTest, theSizeLineTellsTheCountThenTheSizeAndFollowsASizeChangeAlone)
{
    // No clock is needed, because the texts change at once and only the frames are animated.
    DQCollectorControl bar;
    bar.setSize(4000000);
    bar.setCount(3);
    const QString expected =
        DQLocalizedStrings::format(QStringLiteral("CollectorControlSizeText_SelectedFiles"),
                                   QStringLiteral("Localizable"), qint64(3), DQSizeText::stringWithSize(4000000));
    EXPECT_EQ(bar.sizeText(), expected);
    // The comparison above would also hold for a format that drops its values, so the count and
    // the size are looked for in the text itself.
    EXPECT_TRUE(expected.contains(QStringLiteral("3"))) << expected.toStdString();
    EXPECT_TRUE(expected.contains(DQSizeText::stringWithSize(4000000))) << expected.toStdString();
    EXPECT_NE(DQCollectorControl::defaultDetailsText(),
              QStringLiteral("CollectorControlDetailsText_RemoveSelectedButtonTip"))
        << "the hint has a text";
    // One file swapped for a larger one: the count stays, the size line must not.
    bar.setSize(9000000);
    EXPECT_EQ(bar.sizeText(), DQCollectorControl::sizeLineText(3, 9000000));
}

TEST(CollectorControlTest, onlyTheLatestWarningAndDetailsCountAndMarksCancelAPendingWarning)
{
    DQCollectorControl bar;
    bar.showDetails(QStringLiteral("first"), 2.5);
    // The delay is in seconds. The tolerance covers the time that passes between starting the
    // timer and reading it.
    EXPECT_NEAR(bar.pendingDetailsDelay(), 2.5, 0.05);
    bar.showDetails(QStringLiteral("second"), 2.5);
    EXPECT_NEAR(bar.pendingDetailsDelay(), 2.5, 0.05) << "a second details text restarts the delay";
    EXPECT_EQ(bar.detailsText(), "second");
    // A negative delay means that no timer is waiting.
    EXPECT_LT(bar.pendingWarningDelay(), 0);

    bar.showWarning(QStringLiteral("one"), QStringLiteral("a"), 4.0);
    EXPECT_NEAR(bar.pendingWarningDelay(), 4.0, 0.05);
    bar.showWarning(QStringLiteral("two"), QStringLiteral("b"), 4.0);
    EXPECT_NEAR(bar.pendingWarningDelay(), 4.0, 0.05);
    EXPECT_EQ(bar.warningMessageText(), "two");
    EXPECT_EQ(bar.warningDetailsText(), "b");
    // The details above brought up the size lines, though nothing is marked. Had the second
    // warning stored the state it found, that would be the warning itself, and the end of the
    // delay would lead back to it.
    EXPECT_EQ(bar.previousState(), DQCollectorControl::SizeLineState) << "the state before the first warning";

    // A count change into or out of zero drops the pending warning, so it never brings lines back.
    bar.setCount(1);
    EXPECT_LT(bar.pendingWarningDelay(), 0);
    bar.showWarning(QStringLiteral("three"), QStringLiteral("c"), 4.0);
    bar.setCount(0);
    EXPECT_LT(bar.pendingWarningDelay(), 0);
    EXPECT_EQ(bar.currentState(), DQCollectorControl::LogoState);
    // Details end a warning and drop its timer.
    bar.showWarning(QStringLiteral("four"), QStringLiteral("d"), 4.0);
    bar.showDetails(QStringLiteral("e"), 2.5);
    EXPECT_LT(bar.pendingWarningDelay(), 0);
}

// --- looks -----------------------------------------------------------------------------------------

// Whether a band of the image holds text-dark pixels.
bool hasDarkPixels(const QImage &image, const QRectF &band)
{
    // The band is in points and the image in device pixels, so at 2x a band 15 points high covers
    // 30 rows. The band must lie inside the image.
    const qreal ratio = image.devicePixelRatio();
    for (int y = int(band.top() * ratio); y < int(band.bottom() * ratio); ++y) {
        for (int x = int(band.left() * ratio); x < int(band.right() * ratio); ++x) {
            if (image.pixelColor(x, y).lightness() < 100)
                return true;
        }
    }
    return false;
}

TEST(CollectorControlTest, eachStateLooksFinished)
{
    SWTestAnimationClock clock;
    DQCollectorControl bar;
    bar.resize(320, DQCollectorControl::kHeight);
    // Empty when the variable is not set; the images are then checked but not saved.
    const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR");
    const auto look = [&](const char *name, qreal ratio) {
        // Lets the slides finish first, so each picture shows a settled state.
        clock.advanceBy(DQCollectorControl::kAnimationMs + 50);
        // QWidget's size() is the widget's extent in points, whereas setSize() on this bar takes
        // bytes.
        QImage image(bar.QWidget::size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // An opaque light ground is needed: a transparent pixel reads as black and hasDarkPixels
        // would take it for text.
        image.fill(QColor(0xe4, 0xe6, 0xea));
        bar.render(&image);
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(
                QStringLiteral("collector-%1%2.png")
                    .arg(QString::fromLatin1(name), ratio > 1 ? QStringLiteral("@2x") : QString())));
        return image;
    };
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The bar is kept from one ratio to the next and comes back with 42 files marked, so the
        // count is cleared to bring the logo back.
        bar.setCount(0);
        const QImage logo = look("logo", ratio);
        EXPECT_FALSE(hasDarkPixels(logo, bar.shownFrame(Element::SizeText)));
        const QPointF middle = bar.shownFrame(Element::Logo).center() * ratio;
        // The nearly grey ground is far below this saturation, so only a coloured logo at the
        // centre of its frame can pass.
        EXPECT_GT(logo.pixelColor(middle.toPoint()).hslSaturation(), 100) << "the logo is drawn whole, in colour";

        bar.setSize(123456789);
        bar.setCount(42);
        const QImage size = look("size", ratio);
        EXPECT_TRUE(hasDarkPixels(size, bar.shownFrame(Element::SizeText)));

        bar.showWarning(QStringLiteral("All copies have the same date"),
                        QStringLiteral("Please select the copies to remove by hand."), 4.0);
        const QImage warned = look("warning", ratio);
        EXPECT_TRUE(hasDarkPixels(warned, bar.shownFrame(Element::WarningMessageText)));
        // Ends the warning, so the bar goes back to the size lines before the next ratio starts.
        bar.hideWarning();
    }
}

} // namespace
