/*
 * Checks DQSplitter with no delegate set: it must share out a resize and follow a drag as a plain
 * QSplitter does, and setPaneLengths must place the panes from the leading edge on. Both tests
 * show the host before setting a geometry.
 */
#include "results/DQSplitter.h"

#include "DQSplitTestSupport.h"

#include <gtest/gtest.h>

using splittest::lengths;

namespace {

TEST(DQSplitter, withoutADelegateItLaysOutAndDragsAsAQSplitterDoes)
{
    QWidget host;
    host.resize(1000, 300);
    QSplitter plain(&host);
    DQSplitter ours(&host);
    for (QSplitter *each : {static_cast<QSplitter *>(&plain), static_cast<QSplitter *>(&ours)}) {
        each->addWidget(new QWidget);
        each->addWidget(new QWidget);
        each->setHandleWidth(6);
    }
    host.show();
    for (QSplitter *each : {static_cast<QSplitter *>(&plain), static_cast<QSplitter *>(&ours)}) {
        each->setGeometry(0, 0, 806, 100);
        each->setSizes({200, 600});
        // The panes had 806 - 6 = 800 points and now share 650, so the drag to 40 further down
        // leaves 610 for the second pane.
        each->resize(656, 100);
    }
    EXPECT_EQ(lengths(ours), lengths(plain));
    splittest::dragDivider(ours, 0, 40);
    EXPECT_EQ(lengths(ours), (QList<int>{40, 610}));
}

TEST(DQSplitter, paneLengthsAreLaidOneAfterTheOtherAndTheLastTakesWhatIsLeft)
{
    QWidget host;
    host.resize(1000, 300);
    auto *splitter = new DQSplitter(&host);
    for (int i = 0; i < 3; ++i)
        splitter->addWidget(new QWidget);
    splitter->setHandleWidth(4);
    host.show();
    splitter->setGeometry(0, 0, 608, 100);
    EXPECT_EQ(splitter->dividerThickness(), 4);

    splitter->setPaneLengths({100, 300, 200});
    EXPECT_EQ(lengths(*splitter), (QList<int>{100, 300, 200}));
    EXPECT_EQ(splitter->widget(2)->x(), 408);

    // Two dividers of 4 leave 600 of the 608 points, so after 150 and 400 the last pane gets 50,
    // not the 200 asked for.
    splitter->setPaneLengths({150, 400, 200});
    EXPECT_EQ(lengths(*splitter), (QList<int>{150, 400, 50}));
}

} // namespace
