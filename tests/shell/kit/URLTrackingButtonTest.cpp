/*
 * Checks that resetting the cursor rects brings the pointing hand back after another cursor was
 * set on the button.
 */
#include "shell/kit/URLTrackingButton.h"

#include <gtest/gtest.h>

TEST(URLTrackingButton, showsThePointingHandOverTheWholeButton)
{
    URLTrackingButton button;
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    button.setCursor(Qt::IBeamCursor);
    button.resetCursorRects();
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.aCursor().shape(), Qt::PointingHandCursor);
}
