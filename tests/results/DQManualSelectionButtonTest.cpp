/*
 * Renders the segment button into images and samples single pixels to check how it draws. A button
 * is told whether it stands at the left end, at the right end or between, and from that follow its
 * rounded corner, the side of its separator and whether its icon shows. The first test checks the
 * slices cut from the background strip, the second one button in each place, and the third three
 * buttons laid out side by side.
 */
#include "results/DQManualSelectionButton.h"

#include "shell/kit/KitTestSupport.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>

#include <gtest/gtest.h>

using kittest::nearColour;
using kittest::sample;

namespace {

// Pure red has 255 in the red channel and 0 in the green, so the share of the icon in a blended
// pixel can be worked out from each channel.
QIcon redIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(DQManualSelectionButton, cutsItsStripIntoThreeFivePointSlices)
{
    DQManualSelectionButton button;
    EXPECT_EQ(button.buttonBGName(), QStringLiteral("ManualSelectingButtonBG"));
    // The size in points, which stays 15 by 20 whatever pixel ratio the strip was loaded at. A
    // third of 15 gives the three slices of 5, each at the full height.
    EXPECT_EQ(button.buttonBG().deviceIndependentSize(), QSizeF(15, 20));
    EXPECT_EQ(button.fromRectLeft(), QRectF(0, 0, 5, 20));
    EXPECT_EQ(button.fromRectCentre(), QRectF(5, 0, 5, 20));
    EXPECT_EQ(button.fromRectRight(), QRectF(10, 0, 5, 20));
    EXPECT_FALSE(button.isOnLeft());
    EXPECT_FALSE(button.isOnRight());
    EXPECT_EQ(button.sizeHint().height(), 20);
}

// What one place in the row should look like. Both edge columns are given, so the test can show
// that the separator is on one side and missing on the other.
struct SegmentCase
{
    const char *name;
    bool onLeft;
    bool onRight;
    // Rounded (empty) corner at the left or the right end.
    bool leftCornerEmpty;
    bool rightCornerEmpty;
    // Where the light-grey separator stands.
    int separatorX;
    // The opposite edge, where the separator must not be drawn. Two joined segments would
    // otherwise show a double line.
    int otherEdgeX;
    bool iconShows;
};

TEST(DQManualSelectionButton, drawsCapsSeparatorAndIconByItsPlaceInTheRow)
{
    // With 60 points the last column is 59: the left and middle segments carry the separator
    // there, the right one at column 1.
    const int width = 60;
    const SegmentCase cases[] = {
        {"left end", true, false, true, false, width - 1, 1, false},
        {"middle", false, false, false, false, width - 1, 1, false},
        {"right end", false, true, false, true, 1, width - 1, true},
    };
    const QColor separator(Qt::lightGray);
    for (const SegmentCase &c : cases) {
        // Both ratios run the same checks in points, so a slice or line placed in device pixels
        // would fail at 2x.
        for (const qreal ratio : {1.0, 2.0}) {
            DQManualSelectionButton button;
            button.resize(width, 20);
            button.setIsOnLeft(c.onLeft);
            button.setIsOnRight(c.onRight);
            // Every segment has the icon; only the right end draws it.
            button.setIcon(redIcon());
            const QImage drawn = kittest::render(&button, ratio);
            const QString at = QStringLiteral("%1 at %2x").arg(QLatin1String(c.name)).arg(ratio);

            EXPECT_EQ(sample(drawn, 0, 0).alpha() == 0, c.leftCornerEmpty) << qPrintable(at);
            EXPECT_EQ(sample(drawn, width - 1, 0).alpha() == 0, c.rightCornerEmpty) << qPrintable(at);
            EXPECT_EQ(sample(drawn, 30, 0).alpha(), 255) << qPrintable(at) << ": the middle slice spans the rest";

            EXPECT_TRUE(nearColour(sample(drawn, c.separatorX, 10), separator, 2)) << qPrintable(at);
            EXPECT_FALSE(nearColour(sample(drawn, c.otherEdgeX, 10), separator, 2)) << qPrintable(at);
            // The separator leaves 2 points above and below.
            EXPECT_FALSE(nearColour(sample(drawn, c.separatorX, 0), separator, 2)) << qPrintable(at);

            // The icon in (5, 6, 8, 8) at 70%: red over the light face.
            const QColor iconSpot = sample(drawn, 9, 10);
            // Column 30 is clear of the icon, the separator and the caps, so it gives the plain
            // face at the same height as the icon spot. The expected blend is worked out from it
            // and not from a fixed colour.
            const QColor face = sample(drawn, 30, 10);
            if (c.iconShows) {
                // At 70% the icon gives 178.5 of red and no green. Over a face of 240, for
                // example, red comes to 178.5 + 72 = 250.5 and green to 72.
                EXPECT_NEAR(iconSpot.red(), 0.7 * 255 + 0.3 * face.red(), 3) << qPrintable(at);
                EXPECT_NEAR(iconSpot.green(), 0.3 * face.green(), 3) << qPrintable(at);
            } else {
                EXPECT_TRUE(nearColour(iconSpot, face, 2)) << qPrintable(at);
            }
        }
    }
}

TEST(DQManualSelectionButton, aRowOfSegmentsReadsAsOneJoinedControl)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(8, 8, 8, 8);
    // Without spacing the segments touch, which is what lets the separators and caps make them
    // look like one control.
    layout->setSpacing(0);
    const char *titles[] = {"All", "None", "Auto"};
    for (int i = 0; i < 3; ++i) {
        auto *segment = new DQManualSelectionButton;
        segment->setText(QString::fromLatin1(titles[i]));
        segment->setIsOnLeft(i == 0);
        segment->setIsOnRight(i == 2);
        if (i == 2)
            segment->setIcon(redIcon());
        // The hint is taken last, after the title, the place and the icon are set, so that it can
        // take them into account.
        segment->setFixedSize(segment->sizeHint());
        layout->addWidget(segment);
    }
    row.adjustSize();
    kittest::snapshot(&row, QStringLiteral("DQManualSelectionButton-row"), 2);
    const QImage drawn = kittest::snapshot(&row, QStringLiteral("DQManualSelectionButton-row"));
    // Dark title pixels sit in the middle of each segment.
    for (int i = 0; i < 3; ++i) {
        const QRect frame = layout->itemAt(i)->widget()->geometry();
        // Starts at white and keeps the darkest grey found. The margins of 6 and 4 points leave
        // out corners and separators, so a value below 120 comes from inside the segment.
        int darkest = 255;
        for (int x = frame.left() + 6; x < frame.right() - 6; ++x)
            for (int y = frame.top() + 4; y < frame.bottom() - 4; ++y)
                darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        EXPECT_LT(darkest, 120) << titles[i];
    }
}

} // namespace
