/*
 * Checks how the split between preview and file list gives the files room for about two rows and
 * divides a new length on resize.
 */
#include "results/DQFilesSplitDelegate.h"

#include <gtest/gtest.h>

namespace {

using Rows = DQFilesSplitDelegate::Rows;

TEST(FilesSplitDelegateTest, LeavesTheFilesRoomForAboutTwoRows)
{
    const Rows files{false, 37, 37, 6};
    const Rows grouped{true, 23, 37, 6};
    EXPECT_DOUBLE_EQ(DQFilesSplitDelegate::neededRoom(files), 2 * 37 + 2 + 6);
    EXPECT_DOUBLE_EQ(DQFilesSplitDelegate::neededRoom(grouped), 23 + 1.5 * 37 + 1 + 6);
    EXPECT_DOUBLE_EQ(DQFilesSplitDelegate::draggedRoom(files), 2 * 37 + 2 + 6);
    EXPECT_DOUBLE_EQ(DQFilesSplitDelegate::draggedRoom(grouped), 23 + 1.42 * 37 + 6);
}

TEST(FilesSplitDelegateTest, ResizesInProportionWithinTheLimits)
{
    const Rows files{false, 37, 37, 6}; // needs 82
    const struct
    {
        const char *name;
        QList<qreal> old;
        qreal length;
        qreal preview;
    } cases[] = {
        {"proportional", {400, 200}, 910, 600},      // 900 of room shared 2:1
        {"previewAtLeast300", {300, 300}, 410, 300}, // 200 + 200 would leave the preview short
        {"filesWinBelowBoth", {300, 100}, 360, 268}, // 350 of room: 82 for the files first
        {"nothingToShare", {0, 0}, 510, 300},
    };
    // The 10 is taken off the length first: 410 leaves 400, an equal share of 200 is raised to
    // 300, and the files keep 100, above their 82. Old lengths of 0 give no ratio, so the preview
    // gets 300 of the 500.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(DQFilesSplitDelegate::previewLengthAfterResize(c.old, c.length, 10, files), c.preview);
    }
}

} // namespace
