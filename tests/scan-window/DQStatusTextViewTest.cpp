/*
 * Checks a view that shows two lines of text, each drawn by its own text layer. The tests set a
 * text on the view and read it back from the matching layer, along with its frame, font and fade.
 * A table pairs window states with localization keys, and each key is looked up, checked for a
 * size placeholder and shown. The fade tests move a test clock by hand, so they depend on how the
 * time steps compare with the fade durations.
 */
#include "scan-window/DQStatusTextView.h"

#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "scan-window/DQTextLayer.h"
#include "scan-window/SWTestAnimationClock.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// One pair of texts for a window state. A state may have several rows: state 4 has five, one for
// each reason the scan came to nothing.
struct StateTexts
{
    int windowState;
    // A null key means that this table has no fixed text for the line; the test then skips its
    // checks and leaves the line as it was.
    const char *status;
    const char *subStatus; // nullptr: a phrase of the scenario file
    bool statusTakesSize;
    bool subStatusTakesSize;
};

// The status view's texts in each window state, as the scan window shows them.
const StateTexts kStateTexts[] = {
    {0, "StatusTextViewStatus_AddingFolders", "StatusTextViewSubStatus_AddingFolders", false, false},
    {1, nullptr, "StatusTextViewSubStatus_UndefinedFinishTime", false, false},
    {2, "StatusTextViewStatus_Scanning", "StatusTextViewSubStatus_Found", false, true},
    {3, "StatusTextViewStatus_FoundDuplicates", nullptr, true, false},
    {4, "StatusTextViewStatus_NoDuplicates", nullptr, false, false},
    {4, "StatusTextViewStatus_TheOnlyFolderProtected", "StatusTextViewSubStatus_CantScanProtectedFolder", false, false},
    {4, "StatusTextViewStatus_TheOnlyFolderExcluded", "StatusTextViewSubStatus_CantScanExcludedFolder", false, false},
    {4, "StatusTextViewStatus_OneOfTheFoldersIsProtected", "StatusTextViewSubStatus_CantScanProtectedFolder", false,
     false},
    {4, "StatusTextViewStatus_OneOfTheFoldersIsExcluded", "StatusTextViewSubStatus_CantScanExcludedFolder", false,
     false},
    {5, "StatusTextViewStatus_ScanningError", nullptr, false, false},
};

// A key that takes a size must go through format, which fills in the placeholder; a plain lookup
// would leave the placeholder in the text.
QString shownText(const char *key, bool takesSize, quint64 size)
{
    const QString name = QString::fromLatin1(key);
    if (takesSize)
        return DQLocalizedStrings::format(name, "Localizable", DQSizeText::stringWithSize(size));
    return DQLocalizedStrings::localizedString(name);
}

// Counts the places to fill in: "%@" and "%d" count once each, and so does "%lu", matched by its
// first two characters.
int directiveCount(const QString &text)
{
    return int(text.count(QRegularExpression(QStringLiteral("%[@dlu]"))));
}

} // namespace

TEST(DQStatusTextViewTest, linesSitAtTheBottomStatusAboveSubStatus)
{
    DQStatusTextView view;
    view.resize(400, 60);
    view.show();
    // The lines are stacked up from the bottom edge: with a height of 60 the sub-status starts at
    // 60 - 17 = 43 and the status at 43 - 25 = 18. The 42-point height used in other tests is just
    // the two lines, 25 + 17.
    EXPECT_EQ(view.rectForStatus(), QRectF(0, 18, 400, 25));
    EXPECT_EQ(view.rectForSubStatus(), QRectF(0, 43, 400, 17));
    EXPECT_EQ(view.textLayer()->frame(), view.rectForStatus());
    EXPECT_EQ(view.subTextLayer()->frame(), view.rectForSubStatus());
    EXPECT_TRUE(view.textLayer()->font().bold());
    EXPECT_EQ(view.textLayer()->font().pixelSize(), 17);
    EXPECT_EQ(view.subTextLayer()->font().pixelSize(), 13);
}

TEST(DQStatusTextViewTest, everyStateHasItsTextsWithTheSizeWhereItBelongs)
{
    // One view serves all rows, so a line with a null key still shows the text of an earlier row.
    DQStatusTextView view;
    view.resize(460, 42);
    const quint64 size = 1'234'567'890;
    for (const StateTexts &row : kStateTexts) {
        SCOPED_TRACE(row.windowState);
        // Runs the same checks on both lines of the row, each key paired with its own size flag.
        for (auto [key, takesSize] :
             {std::pair{row.status, row.statusTakesSize}, {row.subStatus, row.subStatusTakesSize}}) {
            if (!key)
                continue;
            const QString raw = DQLocalizedStrings::localizedString(QString::fromLatin1(key));
            // A lookup that answers with the key itself counts as a missing text.
            EXPECT_NE(raw, QString::fromLatin1(key)) << key << " has no text";
            // Catches a translation that lost its size placeholder, and also one that has a
            // placeholder nobody would fill in.
            EXPECT_EQ(directiveCount(raw), takesSize ? 1 : 0) << key;
        }
        if (row.status)
            view.setStatus(shownText(row.status, row.statusTakesSize, size));
        if (row.subStatus)
            view.setSubStatus(shownText(row.subStatus, row.subStatusTakesSize, size));
        if (row.statusTakesSize) {
            EXPECT_TRUE(view.textLayer()->string().contains(DQSizeText::stringWithSize(size)));
        }
        if (row.subStatusTakesSize) {
            EXPECT_TRUE(view.subTextLayer()->string().contains(DQSizeText::stringWithSize(size)));
        }
        // Compares the layer with the view's own text rather than with the row, so it also holds
        // for lines this row did not set.
        EXPECT_EQ(view.textLayer()->string(), view.status());
        EXPECT_EQ(view.subTextLayer()->string(), view.subStatus());
    }
}

TEST(DQStatusTextViewTest, subStatusFadesOverTheAnimationTimeOnceItIsSet)
{
    SWTestAnimationClock clock;
    DQStatusTextView view;
    view.resize(460, 42);
    // Until a time is set the view reports 0, yet the layer already fades over its default of 0.25
    // seconds.
    EXPECT_DOUBLE_EQ(view.animationTime(), 0);
    EXPECT_DOUBLE_EQ(view.subTextLayer()->contentsTransitionDuration(), 0.25);

    view.setAnimationTime(1.0);
    EXPECT_DOUBLE_EQ(view.animationTime(), 1.0);
    EXPECT_DOUBLE_EQ(view.subTextLayer()->contentsTransitionDuration(), 1.0);
    // The animation time belongs to the sub-status alone; the status line keeps its own fade.
    EXPECT_DOUBLE_EQ(view.textLayer()->contentsTransitionDuration(), 0.25);

    view.setSubStatus("First");
    // Longer than the one-second fade, so "First" has settled before "Second" starts. After that,
    // 500 ms is halfway through the new fade, and 500 + 600 = 1100 ms is past its end.
    clock.advanceBy(1100);
    view.setSubStatus("Second");
    clock.advanceBy(500);
    EXPECT_TRUE(view.subTextLayer()->isTransitioning());
    clock.advanceBy(600);
    EXPECT_FALSE(view.subTextLayer()->isTransitioning());
    EXPECT_EQ(view.subTextLayer()->string(), "Second");

    view.setAnimationTime(0.25);
    EXPECT_DOUBLE_EQ(view.subTextLayer()->contentsTransitionDuration(), 0.25);
}

TEST(DQStatusTextViewTest, settingTheSameTextAgainStartsNoFade)
{
    SWTestAnimationClock clock;
    DQStatusTextView view;
    view.resize(460, 42);
    view.setStatus("Scanning");
    // Lets the 0.25 second fade of the first setting run out; otherwise the check below could not
    // tell an old fade from a new one.
    clock.advanceBy(400);
    // Built from two pieces so that the string has its own storage: the texts must be compared by
    // content.
    view.setStatus(QString("Scan") + "ning");
    EXPECT_FALSE(view.textLayer()->isTransitioning());
}

TEST(DQStatusTextViewTest, longLinesLoseTheirMiddle)
{
    DQStatusTextView view;
    view.resize(200, 42);
    view.show();
    const QString longText = "Walking through your folders, one by one, until every single one has been seen";
    view.setSubStatus(longText);
    const QString shown = view.subTextLayer()->displayedString();
    EXPECT_LT(shown.size(), longText.size());
    // Both ends must survive: cutting at the right would lose "seen", cutting at the left would
    // lose "Walk".
    EXPECT_TRUE(shown.startsWith("Walk"));
    EXPECT_TRUE(shown.endsWith("seen"));
    // The gap is marked by the single ellipsis character; three separate dots would not pass.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}
