/*
 * Checks how the delegate shares a change of length among panes, first as plain arithmetic through
 * resizedLengths, then inside a live DQSplitter. The fixture lays the splitter out at 200 and 590
 * and sets the delegate last; its tests then resize or drag and read the panes' lengths back. Each
 * of them runs once for panes side by side and once for stacked ones.
 */
#include "results/OVSplitViewDelegate.h"

#include "DQSplitTestSupport.h"
#include "results/DQSplitter.h"

#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>

using splittest::lengths;
using splittest::sizeAlong;

namespace {

// The results browser's group splitter: groups pane 0 (priority 1, at least 200), files side
// pane 1 (priority 0, at least 560).
void configureAsGroupSplitter(OVSplitViewDelegate &delegate)
{
    // The pane index is the second argument in both calls: priority 1 for pane 0 here, priority 0
    // for pane 1 below. The lower number takes a change first.
    delegate.setPriority(1, 0);
    delegate.setMinimumLength(200, 0);
    delegate.setPriority(0, 1);
    delegate.setMinimumLength(560, 1);
}

// One call of resizedLengths: the panes' lengths before the change, without dividers, the change
// to share out, and the lengths it must return.
struct SharingCase
{
    const char *name;
    std::function<void(OVSplitViewDelegate &)> configure;
    QList<qreal> lengths;
    qreal delta;
    QList<qreal> expected;
};

TEST(OVSplitViewDelegate, sharesAChangeOutByPriorityDownToEachMinimum)
{
    const auto groups = configureAsGroupSplitter;
    // In the third case the files side gives 590 - 560 = 30 of the 100, and the other 70 come off
    // the groups pane: 300 - 70 = 230. In the second case the groups pane is already at its
    // minimum, so 70 of the 100 find no pane and the lengths still add up to 760.
    const SharingCase cases[] = {
        {"a shrink the files side can take alone", groups, {200, 590}, -20, {200, 570}},
        {"the files side stops at its minimum and the rest of the shrink is dropped",
         groups,
         {200, 590},
         -100,
         {200, 560}},
        {"what the files side cannot take comes off the groups pane", groups, {300, 590}, -100, {230, 560}},
        {"a growth goes to the first priority alone", groups, {200, 590}, 100, {200, 690}},
        {"no change, no change", groups, {200, 590}, 0, {200, 590}},
        {"a pane without a priority keeps its length and a pane without a minimum goes down to 0",
         [](OVSplitViewDelegate &d) {
             // Pane 2 goes first and gives all its 80, pane 0 gives the remaining 40, and pane 1
             // is never asked.
             d.setPriority(0, 2);
             d.setPriority(1, 0);
         },
         {100, 50, 80},
         -120,
         {60, 50, 0}},
        {"a second pane at the same priority takes the first one's place",
         [](OVSplitViewDelegate &d) {
             // After the second call pane 0 has no priority left, so the 30 go to pane 1 alone.
             d.setPriority(0, 0);
             d.setPriority(0, 1);
         },
         {100, 50},
         30,
         {100, 80}},
        {"a priority for a pane that is not there is passed over",
         [](OVSplitViewDelegate &d) {
             // Priority 0 names pane 5 of a two-pane list, so the whole 30 pass on to priority 1,
             // which is pane 0.
             d.setPriority(0, 5);
             d.setPriority(1, 0);
         },
         {100, 50},
         30,
         {130, 50}},
    };
    for (const SharingCase &c : cases) {
        // A new delegate for each case keeps the priorities and minimums of one case out of the
        // next.
        OVSplitViewDelegate delegate;
        c.configure(delegate);
        EXPECT_EQ(delegate.resizedLengths(c.lengths, c.delta), c.expected) << c.name;
    }
}

TEST(OVSplitViewDelegate, aNewMinimumReplacesTheOldAndAnUnsetOneIsZero)
{
    OVSplitViewDelegate delegate;
    EXPECT_EQ(delegate.minimumLength(1), 0);
    delegate.setMinimumLength(560, 1);
    delegate.setMinimumLength(320, 1);
    EXPECT_EQ(delegate.minimumLength(1), 320);
    EXPECT_EQ(delegate.lengthsByViewIndex().size(), 1);
}

// The delegate at work in a splitter, for panes side by side and stacked.
class OVSplitViewDelegateInSplitter : public ::testing::TestWithParam<Qt::Orientation>
{
protected:
    void SetUp() override
    {
        // The host is shown before the layout, so resizes arrive at once. The delegate is set only
        // after layOut, so the starting lengths come from QSplitter alone.
        configureAsGroupSplitter(delegate);
        splitter = new DQSplitter(GetParam(), &host);
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        thickness = splitter->dividerThickness();
        host.resize(2000, 2000);
        host.show();
        layOut(200, 590);
        splitter->setDelegate(&delegate);
    }

    // Panes of these lengths, filling the splitter, before the delegate takes over.
    void layOut(int first, int second)
    {
        splitter->setGeometry(QRect(QPoint(0, 0), sizeAlong(GetParam(), first + thickness + second)));
        splitter->setSizes({first, second});
        ASSERT_EQ(lengths(*splitter), (QList<int>{first, second}));
    }

    void resizeBy(int delta)
    {
        const QSize now = splitter->size();
        const bool sideBySide = GetParam() == Qt::Horizontal;
        splitter->resize(sideBySide ? now + QSize(delta, 0) : now + QSize(0, delta));
    }

    // Declared before the host, so the host and the splitter it owns are destroyed first and the
    // delegate outlives the splitter that points to it.
    OVSplitViewDelegate delegate;
    QWidget host;
    DQSplitter *splitter = nullptr;
    int thickness = 0;
};

TEST_P(OVSplitViewDelegateInSplitter, aWindowThatGrowsOrShrinksChangesTheFilesSideFirst)
{
    QSignalSpy moved(splitter, &QSplitter::splitterMoved);
    resizeBy(100);
    EXPECT_EQ(lengths(*splitter), (QList<int>{200, 690}));
    resizeBy(-130);
    EXPECT_EQ(lengths(*splitter), (QList<int>{200, 560}));
    EXPECT_EQ(moved.count(), 0) << "a resize is not a divider move by the user";

    // The delegate is already set here and sees the change of geometry; the setSizes call that
    // follows in layOut then puts 300 and 590 in place. The groups pane now has 100 points above
    // its minimum to give.
    layOut(300, 590);
    resizeBy(-100);
    EXPECT_EQ(lengths(*splitter), (QList<int>{230, 560}));
    // Across the axis every pane fills the splitter.
    const QSize across = splitter->widget(1)->size();
    EXPECT_EQ(GetParam() == Qt::Horizontal ? across.height() : across.width(), 100);
}

TEST_P(OVSplitViewDelegateInSplitter, aShrinkBelowBothMinimumsLeavesTheGroupsPaneAndCutsTheLastPane)
{
    resizeBy(-100);
    // The delegate keeps the groups pane at 200 and asks 560 for the files side; only 490 are
    // left in the splitter, and Qt keeps the last pane inside it.
    EXPECT_EQ(lengths(*splitter), (QList<int>{200, 490}));
    // The growth goes whole to the files side, 490 + 50, which is still 20 short of its minimum.
    resizeBy(50);
    EXPECT_EQ(lengths(*splitter), (QList<int>{200, 540}));
}

TEST_P(OVSplitViewDelegateInSplitter, dragsStopAtEachPanesMinimum)
{
    QSignalSpy moved(splitter, &QSplitter::splitterMoved);
    splittest::dragDivider(*splitter, 0, 50);
    EXPECT_EQ(lengths(*splitter), (QList<int>{200, 590})) << "the groups pane keeps 200";
    // The panes share 790 points, so the divider can go no further than 790 - 560 = 230.
    splittest::dragDivider(*splitter, 0, 700);
    EXPECT_EQ(lengths(*splitter), (QList<int>{230, 560})) << "the files side keeps 560";
    EXPECT_GT(moved.count(), 0) << "a drag is the user's move";

    // While the window is being resized the results browser lets the files side go down to 320.
    delegate.setMinimumLength(320, 1);
    // The new minimum counts from the next drag on, with no new layout: 790 - 320 = 470.
    splittest::dragDivider(*splitter, 0, 700);
    EXPECT_EQ(lengths(*splitter), (QList<int>{470, 320}));
    splittest::dragDivider(*splitter, 0, 250);
    EXPECT_EQ(lengths(*splitter), (QList<int>{250, 540})) << "inside the limits a drag goes where it is taken";
}

INSTANTIATE_TEST_SUITE_P(BothAxes, OVSplitViewDelegateInSplitter, ::testing::Values(Qt::Horizontal, Qt::Vertical),
                         [](const ::testing::TestParamInfo<Qt::Orientation> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so each axis gets a plain word.
                             return info.param == Qt::Horizontal ? std::string("sideBySide") : std::string("stacked");
                         });

} // namespace
