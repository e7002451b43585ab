/*
 * Checks a view filled with one colour: when it calls itself opaque, when a corner radius is
 * accepted, and what is painted. Rounding takes effect only when the view also wants a layer, and
 * the radius is kept only if the version read from the environment is high enough.
 */
#include "shell/kit/PVColoredView.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

using kittest::sample;

namespace {

class PVColoredViewTest : public ::testing::Test
{
protected:
    // The variable belongs to the whole process, so it is removed after each test to keep one
    // test's version from reaching the next.
    void TearDown() override { qunsetenv("DUPLIQA_APPKIT_VERSION"); }
};

TEST_F(PVColoredViewTest, isOpaqueOnlyWithAFullColourAndNoRoundingOutsideALayer)
{
    struct Case
    {
        QColor colour;
        double radius;
        bool layer;
        bool opaque;
    };
    // Alpha 254 is already not opaque. A radius of 8 rules opacity out without a layer but not
    // with one; in that last case the Qt attribute must still stay off.
    const Case cases[] = {
        {QColor(), 0, false, false},          {QColor(), 0, true, false},
        {QColor(20, 40, 60), 0, false, true}, {QColor(20, 40, 60), 8, false, false},
        {QColor(20, 40, 60), 8, true, true},  {QColor(20, 40, 60, 254), 0, true, false},
    };
    for (const Case &c : cases) {
        PVColoredView view;
        view.setSolidColor(c.colour);
        view.setCornerRadius(c.radius);
        view.setWantsLayer(c.layer);
        EXPECT_EQ(view.isOpaque(), c.opaque)
            << c.colour.name(QColor::HexArgb).toStdString() << " " << c.radius << " " << c.layer;
        // Rounded corners must show what lies beneath, so Qt is never told otherwise.
        EXPECT_EQ(view.testAttribute(Qt::WA_OpaquePaintEvent), c.opaque && !(c.layer && c.radius > 0));
    }
}

TEST_F(PVColoredViewTest, theCornerRadiusNeedsTheNewerFramework)
{
    // Set before the view exists, so the version is in place whenever the view reads it.
    qputenv("DUPLIQA_APPKIT_VERSION", "1265.9");
    PVColoredView older;
    older.setCornerRadius(8);
    // Below 1266 the radius is dropped, and the getter still answers 0.
    EXPECT_EQ(older.cornerRadius(), 0);
    qputenv("DUPLIQA_APPKIT_VERSION", "1266");
    PVColoredView newer;
    newer.setCornerRadius(8);
    EXPECT_EQ(newer.cornerRadius(), 8);
}

TEST_F(PVColoredViewTest, vibrancyIsOnUntilSwitchedOff)
{
    PVColoredView view;
    EXPECT_TRUE(view.allowsVibrancy());
    view.setVibrant(false);
    EXPECT_FALSE(view.vibrant());
    EXPECT_FALSE(view.allowsVibrancy());
    EXPECT_TRUE(view.mouseDownCanMoveWindow());
}

TEST_F(PVColoredViewTest, paintsItsColourAndRoundsOnlyAsALayer)
{
    for (const qreal ratio : {1.0, 2.0}) {
        PVColoredView view;
        view.resize(60, 30);
        EXPECT_EQ(sample(kittest::render(&view, ratio), 30, 15).alpha(), 0) << "no colour shows nothing";

        view.setSolidColor(QColor(200, 40, 40));
        view.setCornerRadius(8);
        QImage flat = kittest::render(&view, ratio);
        // The radius is already 8, but without a layer the corner stays square and filled.
        EXPECT_EQ(sample(flat, 0, 0), QColor(200, 40, 40));

        view.setWantsLayer(true);
        kittest::snapshot(&view, QStringLiteral("PVColoredView-rounded"), ratio);
        QImage rounded = kittest::render(&view, ratio);
        EXPECT_EQ(sample(rounded, 0, 0).alpha(), 0);
        EXPECT_EQ(sample(rounded, 30, 15), QColor(200, 40, 40));
        // The corner's curve ends 8 pixels along the top edge, so from there on the edge has the
        // full colour.
        EXPECT_EQ(sample(rounded, 8, 0), QColor(200, 40, 40));
    }
}

} // namespace
