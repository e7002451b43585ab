// Where the window goes for the results and back: about its centre, kept on the screen.

#include "scan-window/DQResultsWindowFrame.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(ResultsWindowFrameTest, theResultsFrameGrowsAboutTheCentreAndStaysOnTheScreen)
{
    const QRect scan(700, 300, 600, 540);
    const QSize scanSize(600, 540);
    const QRect bigScreen(0, 0, 2560, 1440);
    struct Case
    {
        const char *name;
        QRect current;
        std::optional<QSize> stored;
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        {"defaultSizeCentred", scan, std::nullopt, bigScreen, QRect(700 - 250, 300 - 30, 1100, 600)},
        {"storedSizeCentredHalvesRoundedUp", scan, QSize(1201, 701), bigScreen, QRect(700 - 301, 300 - 81, 1201, 701)},
        {"storedSizeLargerThanTheScreenBecomesTheScreen", scan, QSize(3000, 2000), QRect(0, 25, 1280, 775),
         QRect(0, 25, 1280, 775)},
        {"pastTheLeftAndTopEdgesMovesIn", QRect(10, 30, 600, 540), QSize(1000, 700), QRect(0, 25, 1920, 1055),
         QRect(0, 25, 1000, 700)},
        {"pastTheRightAndBottomEdgesMovesIn", QRect(1300, 500, 600, 540), QSize(1000, 700), QRect(0, 0, 1920, 1080),
         QRect(920, 380, 1000, 700)},
        {"theDefaultSizeOnASmallScreenFitsIt", QRect(100, 0, 600, 540), std::nullopt, QRect(0, 0, 800, 600),
         QRect(0, 0, 800, 600)},
        {"noScreenKnownNoClamp", scan, QSize(3000, 2000), QRect(), QRect(700 - 1200, 300 - 730, 3000, 2000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect frame = DQResultsWindowFrame::resultsFrame(c.current, scanSize, c.stored, c.available);
        EXPECT_EQ(frame, c.expected);
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(frame));
        }
    }
}

TEST(ResultsWindowFrameTest, goingBackShrinksAboutTheCentreToTheScanSize)
{
    EXPECT_EQ(DQResultsWindowFrame::scanFrame(QRect(450, 270, 1100, 600), QSize(600, 540)), QRect(700, 300, 600, 540));
    EXPECT_EQ(DQResultsWindowFrame::scanFrame(QRect(0, 0, 1201, 701), QSize(600, 540)), QRect(301, 81, 600, 540));
    // There and back again lands on the same frame.
    const QRect scan(700, 300, 600, 540);
    const QRect results =
        DQResultsWindowFrame::resultsFrame(scan, scan.size(), QSize(1333, 777), QRect(0, 0, 4000, 3000));
    EXPECT_EQ(DQResultsWindowFrame::scanFrame(results, scan.size()), scan);
}

} // namespace
