/*
 * Checks the two calculations behind the minimum size slider: the label for a position and the
 * snap of a value onto a tick. Both are static calls fed from tables, without a window or
 * settings. The label tests fix the locale first, so the expected texts do not depend on the
 * machine.
 */
#include "engine/DQSizeText.h"
#include "shell/preferences/DQGeneralTabView.h"
#include "shell/preferences/DQSizeSliderTransformer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

class DQSizeSliderTransformerTest : public ::testing::Test
{
protected:
    void SetUp() override { DQSizeText::setLocaleNameForTesting(QStringLiteral("en_US")); }
    // The name set above is held outside the fixture and would otherwise reach later tests in the
    // same process.
    void TearDown() override { DQSizeText::setLocaleNameForTesting(QString()); }
};

struct LabelCase
{
    QVariant position;
    const char *label;
};

TEST_F(DQSizeSliderTransformerTest, labelsEachPositionWithItsStopOrTheSizeTheScanUses)
{
    // Between stops the size follows a straight line: 0.4 is halfway from 466,667 bytes at 0.3 to
    // 1,000,000 at 0.5, so 733,333 bytes show as "733 KB". Near a stop its own text wins, as 0.99
    // already shows "200 MB".
    const LabelCase cases[] = {
        {QVariant(), "Automatic"},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), "Automatic"},
        {QVariant(QStringLiteral("not a number")), "Automatic"},
        {0.0, "Locate All"},
        {0.0124, "Locate All"},
        {0.05, "50 KB"},      // 50,001 bytes through single precision
        {0.0499999, "50 KB"}, // the registered position: 49,999.9 rounded up
        {0.0875, "87 KB"},    // a window's bound belongs to the straight line
        {0.1, "100 KB"},
        {0.3, "470 KB"}, // the stop, although the line gives 466,667 bytes
        {0.35, "600 KB"},
        {0.4, "733 KB"},
        {0.5, "1 MB"}, // the stop's own text, not the size text "1000 KB"
        {0.6, "40 MB"},
        {0.75, "100 MB"},
        {0.9, "160 MB"},
        {0.95, "180 MB"},
        {0.99, "200 MB"},
        {1.0, "200 MB"},
    };
    for (const LabelCase &testCase : cases) {
        SCOPED_TRACE(testCase.position.toString().toStdString());
        EXPECT_EQ(DQSizeSliderTransformer::transformedValue(testCase.position), QString::fromUtf8(testCase.label));
    }
}

struct SnapCase
{
    double value;
    double minimum;
    double maximum;
    int ticks;
    double expected;
};

TEST(DQSliderSnappingTest, snapsOntoATickWithinAnEighthOfAStepAndOtherwiseLeavesTheValue)
{
    // Eleven ticks from 0 to 1 are 0.1 apart, so the reach is 0.0125: 0.31 snaps to 0.3 and 0.32
    // stays. Three ticks from 10 to 20 are 5 apart with a reach of 0.625, so 14.5 becomes 15.
    const SnapCase cases[] = {
        {0.31, 0, 1, 11, 0.3}, {0.29, 0, 1, 11, 0.3},  {0.32, 0, 1, 11, 0.32}, {0.28, 0, 1, 11, 0.28},
        {0.0, 0, 1, 11, 0.0},  {0.991, 0, 1, 11, 1.0}, {14.5, 10, 20, 3, 15},  {13.0, 10, 20, 3, 13.0},
        {0.31, 0, 1, 1, 0.31}, // fewer than two ticks: nothing to snap to
    };
    for (const SnapCase &testCase : cases) {
        SCOPED_TRACE(testCase.value);
        EXPECT_NEAR(DQGeneralTabView::snappedValue(testCase.value, testCase.minimum, testCase.maximum, testCase.ticks),
                    testCase.expected, 1e-9);
    }
}

} // namespace
