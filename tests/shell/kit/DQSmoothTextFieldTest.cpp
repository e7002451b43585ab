/*
 * Checks that a smooth text field keeps QFont::NoSubpixelAntialias in its style strategy from
 * construction on, through an explicit setFont and through a font inherited from its parent, while
 * the pixel size asked for still gets through.
 */
#include "shell/kit/DQSmoothTextField.h"

#include <gtest/gtest.h>

TEST(DQSmoothTextField, neverUsesSubpixelSmoothingWhateverFontItIsGiven)
{
    DQSmoothTextField field(QStringLiteral("12 duplicates"));
    EXPECT_TRUE(field.font().styleStrategy() & QFont::NoSubpixelAntialias);
    QFont large(QStringLiteral("Serif"));
    large.setPixelSize(22);
    field.setFont(large);
    EXPECT_TRUE(field.font().styleStrategy() & QFont::NoSubpixelAntialias);
    EXPECT_EQ(field.font().pixelSize(), 22);

    // A font inherited from the parent arrives with the setting as well.
    QWidget parent;
    auto *child = new DQSmoothTextField(&parent);
    QFont parentFont = parent.font();
    parentFont.setPixelSize(9);
    parent.setFont(parentFont);
    EXPECT_EQ(child->font().pixelSize(), 9);
    EXPECT_TRUE(child->font().styleStrategy() & QFont::NoSubpixelAntialias);
}
