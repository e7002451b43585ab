/*
 * Tests DQPieChartView without a table: first the static wedges() calculation, then a view of 200
 * x 250 driven by synthetic pointer events, and last the painted pixels. The categories helper
 * builds the input, with the all-files entry at index 0 and the categories from 1 on, and the same
 * index runs through wedges, hit testing, opacities and the click signal. Pointer positions are
 * derived from the current wedges, so they have to be asked for again after the sizes change. A
 * hovered part takes precedence over the list selection, which shows again once the pointer is off
 * the parts.
 */
#include "results/DQPieChartView.h"

#include "DQPieChartTestSupport.h"
#include "DQResultsBrowserTestSupport.h"
#include "scan-window/DQLayer.h"
#include "scan-window/DQTextLayer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using Category = DQPieChartView::Category;

// Angles are in radians. They start at the top and run clockwise, as the sine and negated cosine
// in the point helpers show.
constexpr qreal kTurn = 2 * std::numbers::pi;
// The empty angle between neighbouring wedges, which is taken out of the wedges themselves.
constexpr qreal kGap = 0.003;

const QColor kColors[] = {QColor(247, 147, 30), QColor(0, 153, 255),  QColor(207, 50, 207), QColor(136, 201, 48),
                          QColor(0, 181, 181),  QColor(237, 30, 121), QColor(217, 224, 33)};

// The all-files entry (holding the sum) first, then one category per size.
QList<Category> categories(const QList<quint64> &sizes)
{
    quint64 total = 0;
    for (const quint64 size : sizes)
        total += size;
    // Ids equal list positions. With ten files per category, four sizes give a total of 40 files,
    // the figure the text test looks for.
    QList<Category> list{{0, QStringLiteral("All Files"), total, 10 * quint64(sizes.size()), Qt::black}};
    for (int i = 0; i < sizes.size(); ++i)
        list.append({i + 1, QStringLiteral("Kind %1").arg(i + 1), sizes[i], 10, kColors[i % 7]});
    return list;
}

struct AngleCase
{
    const char *name;
    QList<quint64> sizes;
    // Shares after the floor of 2 percent. What a small category gains is taken from the largest
    // one, so the shares still add up to 1.
    QList<double> shares; // of the circle per category, before the gap
};

// Found by GoogleTest through the argument type; failures then print the name and not the raw
// bytes of the struct.
void PrintTo(const AngleCase &c, std::ostream *os)
{
    *os << c.name;
}

class PieChartAngles : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(PieChartAngles, sharesWithFloorAndGaps)
{
    const AngleCase &c = GetParam();
    const QList<std::optional<DQPieChartView::Wedge>> wedges = DQPieChartView::wedges(categories(c.sizes));
    ASSERT_EQ(wedges.size(), c.sizes.size() + 1);
    EXPECT_FALSE(wedges[0]) << "the all-files entry is the disc";
    // A single category has no neighbour to be set apart from and fills the whole circle.
    const qreal gap = c.sizes.size() >= 2 ? kGap : 0;
    qreal offset = 0;
    for (int i = 0; i < c.shares.size(); ++i) {
        ASSERT_TRUE(wedges[i + 1]) << i;
        EXPECT_NEAR(wedges[i + 1]->offset, offset, 1e-6) << i;
        // For {300, 100, 100} the first wedge spans 0.6 of a turn, 3.76991, less the gap of 0.003.
        // The next one starts at 3.76991, since the gap is added back to the offset.
        EXPECT_NEAR(wedges[i + 1]->angle, kTurn * c.shares[i] - gap, 1e-6) << i;
        offset += wedges[i + 1]->angle + gap;
    }
    EXPECT_NEAR(offset, kTurn, 1e-5) << "the wedges and gaps close the circle";
}

// In {5, 900, 95} the first share is 0.005 and is raised to 0.02; the missing 0.015 comes off the
// 0.9, and the 0.095 stays as it is. In a tie the first of the equals pays: 0.495 - 0.01. A share
// of exactly 0.02 is left alone.
INSTANTIATE_TEST_SUITE_P(SizeSets, PieChartAngles,
                         ::testing::Values(AngleCase{"oneCategoryIsAWholeCircle", {500}, {1.0}},
                                           AngleCase{"proportionalWithoutSmallOnes", {300, 100, 100}, {0.6, 0.2, 0.2}},
                                           AngleCase{"smallOneWidenedFromTheLargest", {990, 10}, {0.98, 0.02}},
                                           AngleCase{
                                               "largestNeedNotComeFirst", {5, 900, 95}, {0.02, 0.9 - 0.015, 0.095}},
                                           AngleCase{"tieShrinksTheFirst", {495, 495, 10}, {0.495 - 0.01, 0.495, 0.02}},
                                           AngleCase{"emptyCategoryStillShown", {100, 0}, {0.98, 0.02}},
                                           AngleCase{"exactlyTwoPercentIsNotSmall", {98, 2}, {0.98, 0.02}}),
                         [](const ::testing::TestParamInfo<AngleCase> &info) { return std::string(info.param.name); });

TEST(PieChartAnglesEdges, noBytesNoWedges)
{
    // Covers categories without bytes, the all-files entry by itself and a list with no entries
    // whatsoever. With a sum of zero there are no shares to work out, and no entry may get a
    // wedge.
    for (const QList<Category> &list : {categories({0, 0, 0}), categories({0}), categories({}), QList<Category>()}) {
        for (const auto &wedge : DQPieChartView::wedges(list))
            EXPECT_FALSE(wedge);
    }
}

TEST(PieChartAnglesEdges, oddAllFilesSizeDoesNotShrinkTheLargest)
{
    QList<Category> list = categories({70, 30});
    // The shares come from the sum of the categories and not from the size in the all-files entry,
    // so 70 of 100 still gets 0.7 of the circle.
    list[0].size = 0;
    const auto wedges = DQPieChartView::wedges(list);
    EXPECT_NEAR(wedges[1]->angle, kTurn * 0.7 - kGap, 1e-6);
}

// A diagram of 200 x 250 with a few categories, driven by synthetic pointer events.
class PieChartViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.resize(200, 250);
        // Out of 1000 these give shares of 0.585, 0.3, 0.095 and 0.02. The last is widened from
        // 0.005, at the cost of the first.
        m_view.setMetaGroups(categories({600, 300, 95, 5}));
    }

    QPointF inWedge(int k) const { return dqpiecharttest::inWedge(m_view, k); }
    // Between the first two wedges, just off the disc.
    QPointF inGap() const
    {
        // Half a gap before the start of wedge 2. Even 100 pixels out the gap is just 0.3 of a
        // pixel wide, so the point has to keep its fraction; rounded, it could land in a wedge.
        const qreal mid = DQPieChartView::wedges(m_view.metaGroups())[2]->offset - kGap / 2;
        const qreal r = m_view.discRadius() + 4;
        return m_view.chartCenter() + QPointF(r * std::sin(mid), -r * std::cos(mid));
    }
    QPointF inDisc() const { return m_view.chartCenter(); }

    void mouse(QEvent::Type type, const QPointF &point)
    {
        // Updated before sending, because Qt reports the held buttons as they are after the event:
        // a press includes its own button, a release no longer does.
        if (type == QEvent::MouseButtonPress)
            m_down = true;
        if (type == QEvent::MouseButtonRelease)
            m_down = false;
        dqpiecharttest::sendMouse(m_view, type, point, m_down ? Qt::LeftButton : Qt::NoButton);
    }
    void move(const QPointF &point) { mouse(QEvent::MouseMove, point); }
    void click(const QPointF &press, const QPointF &release) { dqpiecharttest::click(m_view, press, release); }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&m_view, &event);
    }

    // Which wedges are emphasised (0.9), by index; pressed ones are listed apart.
    QList<int> emphasised() const
    {
        QList<int> lit;
        // Starts at 1 because the all-files entry has no wedge. A wedge that is neither lit nor at
        // normal opacity fails the test right here, so a call also vouches for the wedges it does
        // not return.
        for (int k = 1; k < m_view.metaGroups().size(); ++k) {
            const qreal opacity = m_view.wedgeOpacity(k);
            if (qFuzzyCompare(opacity, DQPieChartView::kEmphasisedOpacity))
                lit.append(k);
            else
                EXPECT_DOUBLE_EQ(opacity, DQPieChartView::kNormalOpacity) << k;
        }
        return lit;
    }

    DQPieChartView m_view;
    bool m_down = false;
};

TEST_F(PieChartViewTest, pointsFindTheirParts)
{
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(m_view.metaGroupAt(inWedge(k)), k);
    EXPECT_EQ(m_view.metaGroupAt(inDisc()), 0);
    EXPECT_EQ(m_view.metaGroupAt(inGap()), -1);
    EXPECT_EQ(m_view.metaGroupAt(QPointF(100, 245)), -1) << "the text strip";
    EXPECT_EQ(m_view.metaGroupAt(QPointF(2, 2)), -1) << "outside the circle";
}

TEST_F(PieChartViewTest, allFilesTextsAtFirst)
{
    EXPECT_EQ(m_view.nameText(), QStringLiteral("All Files"));
    EXPECT_TRUE(m_view.sizeText().contains(QStringLiteral(" in 40 files"))) << m_view.sizeText().toStdString();
    EXPECT_TRUE(emphasised().isEmpty());
    EXPECT_DOUBLE_EQ(m_view.wedgeOpacity(0), 0) << "the all-files entry has no visible wedge";
}

TEST_F(PieChartViewTest, hoverEmphasisesOnlyThatWedge)
{
    // Wedge 1 is selected beforehand to show that the hover replaces the selection instead of
    // adding to it.
    m_view.setListSelection(1);
    move(inWedge(3));
    EXPECT_EQ(emphasised(), QList<int>({3}));
    EXPECT_EQ(m_view.nameText(), QStringLiteral("Kind 3"));
    EXPECT_TRUE(m_view.sizeText().contains(QStringLiteral(" in 10 files")));

    // The disc is a hovered part in its own right, so the selected wedge does not come back while
    // the pointer is there.
    move(inDisc());
    EXPECT_TRUE(emphasised().isEmpty());
    EXPECT_EQ(m_view.nameText(), QStringLiteral("All Files"));

    // Leaving, or going down into the text strip, shows the selected category again.
    move(QPointF(100, 240));
    EXPECT_EQ(emphasised(), QList<int>({1}));
    EXPECT_EQ(m_view.nameText(), QStringLiteral("Kind 1"));
    move(inWedge(2));
    leave();
    EXPECT_EQ(emphasised(), QList<int>({1}));
    // Between two wedges the view behaves as if the pointer were outside and shows the selection.
    move(inGap());
    EXPECT_EQ(emphasised(), QList<int>({1})) << "a gap is no wedge";
}

struct ClickCase
{
    const char *name;
    int pressOn;   // -1: the disc
    int releaseOn; // -1: the disc
    // 0 is a real result, the all-files entry chosen through the disc, and differs from the -1 of
    // a gesture that selects nothing.
    int selected;  // the index reported, -1 for none
};

void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PieChartClicks : public PieChartViewTest, public ::testing::WithParamInterface<ClickCase>
{
protected:
    QPointF at(int part) const { return part < 0 ? inDisc() : inWedge(part); }
};

TEST_P(PieChartClicks, clickSelectsOnlyWherePressed)
{
    const ClickCase &c = GetParam();
    // Has to exist before the click to catch its event. A selecting click reports one event, a
    // gesture that selects nothing reports none.
    dqbrowsertest::AnalyticsRecorder analytics;
    QSignalSpy clicked(&m_view, &DQPieChartView::metaGroupClicked);
    click(at(c.pressOn), at(c.releaseOn));
    if (c.selected < 0) {
        EXPECT_EQ(clicked.size(), 0);
        EXPECT_TRUE(analytics.events.isEmpty());
    } else {
        ASSERT_EQ(clicked.size(), 1);
        EXPECT_EQ(clicked.first().first().toInt(), c.selected);
        EXPECT_EQ(m_view.selectedMetaGroupIndex(), c.selected);
        ASSERT_EQ(analytics.events.size(), 1);
        EXPECT_EQ(analytics.events.first().value(QStringLiteral("ea")), QStringLiteral("Navigate Using Diagram"));
        EXPECT_EQ(analytics.events.first().value(QStringLiteral("ec")), QStringLiteral("Scan Results"));
    }
    // The part under the release point is what the pointer hovers afterwards.
    EXPECT_FALSE(m_view.isDiscPressed());
    // A drag from wedge 1 to wedge 3 selects nothing, yet leaves wedge 3 lit and "Kind 3" in the
    // text.
    EXPECT_EQ(emphasised(), c.releaseOn < 0 ? QList<int>() : QList<int>({c.releaseOn}));
    EXPECT_EQ(m_view.nameText(),
              c.releaseOn < 0 ? QStringLiteral("All Files") : QStringLiteral("Kind %1").arg(c.releaseOn));
}

// The small wedge holds 5 of 1000 bytes and can be clicked thanks to its widening to 2 percent.
// The last three cases let go on another part than the one pressed.
INSTANTIATE_TEST_SUITE_P(Gestures, PieChartClicks,
                         ::testing::Values(ClickCase{"wedge", 2, 2, 2}, ClickCase{"smallWedge", 4, 4, 4},
                                           ClickCase{"disc", -1, -1, 0}, ClickCase{"wedgeToWedge", 1, 3, -1},
                                           ClickCase{"wedgeToDisc", 2, -1, -1}, ClickCase{"discToWedge", -1, 1, -1}),
                         [](const ::testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });

TEST_F(PieChartViewTest, pressedWedgeFollowsThePointerWhileHeld)
{
    mouse(QEvent::MouseButtonPress, inWedge(2));
    EXPECT_DOUBLE_EQ(m_view.wedgeOpacity(2), DQPieChartView::kPressedOpacity);
    // The press belongs to wedge 2 for as long as the button is held. Moving off lifts its pressed
    // look, and coming back restores it without a new press.
    move(inWedge(3));
    EXPECT_DOUBLE_EQ(m_view.wedgeOpacity(2), DQPieChartView::kNormalOpacity);
    move(inWedge(2));
    EXPECT_DOUBLE_EQ(m_view.wedgeOpacity(2), DQPieChartView::kPressedOpacity);
    move(QPointF(100, 245));
    EXPECT_EQ(m_view.nameText(), QStringLiteral("All Files")) << "dragged off the chart";

    mouse(QEvent::MouseButtonPress, inDisc());
    EXPECT_TRUE(m_view.isDiscPressed());
}

TEST_F(PieChartViewTest, releaseOffTheChartSelectsNothing)
{
    m_view.setListSelection(3);
    QSignalSpy clicked(&m_view, &DQPieChartView::metaGroupClicked);
    // Far below the view's height of 250. The events go straight to the view, as they do for a
    // real drag, where the widget that took the press keeps the mouse until the release.
    click(inWedge(2), QPointF(100, 500));
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_EQ(emphasised(), QList<int>({3}));
}

TEST_F(PieChartViewTest, selectionFromOutsideLightsItsWedge)
{
    m_view.setListSelection(2);
    EXPECT_EQ(emphasised(), QList<int>({2}));
    EXPECT_EQ(m_view.nameText(), QStringLiteral("Kind 2"));
    m_view.setListSelection(0);
    EXPECT_TRUE(emphasised().isEmpty());
    EXPECT_EQ(m_view.nameText(), QStringLiteral("All Files"));
    m_view.setListSelection(-1);
    EXPECT_TRUE(emphasised().isEmpty()) << "no selection counts as all files";
}

TEST_F(PieChartViewTest, shorterListAfterRebuildTouchesOnlyWedges)
{
    // Selection and hover both stand at 4, while the new list ends at index 2. Neither may reach
    // past the wedges that are left.
    m_view.setListSelection(4);
    move(inWedge(4));
    m_view.setMetaGroups(categories({70, 30}));
    // The old selection points past the new list until the table restores its own.
    EXPECT_TRUE(emphasised().isEmpty());
    // An index beyond the list is accepted and lights nothing, in the same way as the one left
    // over from the longer list.
    m_view.setListSelection(4);
    EXPECT_TRUE(emphasised().isEmpty());
    // Lighting a wedge is a matter of layer opacity, so a stale index must not dim the layers that
    // hold the texts.
    for (const DQTextLayer *layer : {m_view.nameLayer(), m_view.sizeLayer()})
        EXPECT_DOUBLE_EQ(layer->opacity(), 1);
    EXPECT_EQ(m_view.nameText(), QStringLiteral("All Files"));
    m_view.setListSelection(2);
    // An index within the new list works at once, with no further rebuild.
    EXPECT_EQ(emphasised(), QList<int>({2}));
    EXPECT_EQ(m_view.metaGroupAt(inWedge(1)), 1);
}

TEST_F(PieChartViewTest, recountedTotalsKeepTheHoverAndTheLook)
{
    move(inWedge(2));
    // Remembered by address, to be compared after the update: the layer has to be the same object,
    // not a new one that looks alike.
    const DQLayer *lit = m_view.findChildren<DQLayer *>(QStringLiteral("slice")).value(2);
    // The number of categories stays the same, only a size changes. No pointer event follows, so
    // the view has to carry the hover over by itself.
    m_view.setMetaGroups(categories({600, 900, 95, 5}));
    EXPECT_EQ(emphasised(), QList<int>({2}));
    EXPECT_EQ(m_view.nameText(), QStringLiteral("Kind 2"));
    EXPECT_EQ(m_view.findChildren<DQLayer *>(QStringLiteral("slice")).value(2), lit) << "no fade from the start";
    EXPECT_EQ(m_view.metaGroupAt(inWedge(2)), 2);
    // 900 of 1600 is 0.5625, less about 0.017 given to the smallest, which leaves more than half a
    // turn. Before the update the wedge had 0.3.
    EXPECT_GT(DQPieChartView::wedges(m_view.metaGroups())[2]->angle, std::numbers::pi) << "the new sizes";
}

TEST_F(PieChartViewTest, textsFadeOnlyOnScreen)
{
    // Filled before it is shown: the first figures stand at once, with no placeholder fading out.
    EXPECT_FALSE(m_view.sizeLayer()->isTransitioning());
    EXPECT_FALSE(m_view.sizeText().isEmpty());
    m_view.show();
    // The first text change after the view is shown, and the first that has to fade. Before that
    // the same layers take their text without a transition.
    move(inWedge(1));
    EXPECT_TRUE(m_view.nameLayer()->isTransitioning());
}

// The pixels a person sees: the colours of the wedges where they are, and nothing coloured for
// categories without bytes. Also written to $DUPLIQA_GRAB_DIR when set.
class PieChartLook : public PieChartViewTest
{
protected:
    QImage grab(const QString &name)
    {
        // Let the fades of the looks and texts finish first.
        QTest::qWait(400);
        const QPixmap pixmap = m_view.grab();
        if (qEnvironmentVariableIsSet("DUPLIQA_GRAB_DIR"))
            pixmap.save(QDir(qEnvironmentVariable("DUPLIQA_GRAB_DIR")).filePath(name));
        return pixmap.toImage();
    }
    // Grey here means that red is within 11 of both blue and green. The orange of the first wedge,
    // 247, 147, 30, differs by 217 and 100 and is far from it.
    static bool isGrey(QRgb pixel)
    {
        return std::abs(qRed(pixel) - qBlue(pixel)) < 12 && std::abs(qRed(pixel) - qGreen(pixel)) < 12;
    }
};

TEST_F(PieChartLook, wedgesShowTheirColours)
{
    // One wedge is lit and three are at normal opacity, so the colours are checked at both
    // strengths.
    m_view.setListSelection(2);
    const QImage image = grab(QStringLiteral("pie-chart.png"));
    for (int k = 1; k <= 4; ++k) {
        const QColor seen = image.pixelColor(inWedge(k).toPoint());
        // The all-files entry takes no colour from the table, so wedge k has colour k - 1.
        // Blending with a grey shrinks the differences between the channels in equal measure,
        // which lowers the saturation and leaves the hue.
        const QColor own = kColors[k - 1];
        EXPECT_FALSE(isGrey(seen.rgb())) << k;
        // Hue survives the partial opacity over the pale backdrop.
        EXPECT_NEAR(seen.hsvHue(), own.hsvHue(), 12) << k;
    }
    EXPECT_TRUE(isGrey(image.pixel(inDisc().toPoint())));
}

TEST_F(PieChartLook, noBytesDrawsNoWedges)
{
    // Replaces the filled chart from SetUp, so wedges that were there before must go away too.
    m_view.setMetaGroups(categories({0, 0, 0}));
    const QImage image = grab(QStringLiteral("pie-chart-empty.png"));
    // A grid of 3 pixels is fine enough to catch a wedge, and the assertion stops at the first
    // coloured pixel instead of listing them by the hundred.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_TRUE(isGrey(image.pixel(x, y))) << x << "," << y;
    EXPECT_EQ(m_view.metaGroupAt(QPointF(100, 30)), -1);
}

} // namespace
