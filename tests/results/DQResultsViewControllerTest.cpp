/*
 * Drives the results browser by selections, clicks, keys, searches and sort picks, and checks what
 * its tables then show. A category narrows the groups, and the selected groups fill the files
 * table, so the tests act in that order and read the result from the models and selections. The
 * two tree fixtures open the browser in SetUp. Tests that need a setting in place beforehand use
 * the plain fixture, write to m_settings and then call open themselves. The last tests cover
 * lifetimes: the controller's tie to the selecting controller, and its life after its view is
 * gone.
 */
#include "DQResultsBrowserTestSupport.h"
#include "engine/DQGroup.h"
#include "engine/DQMetaGroupID.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "results/DQAlertPopoversController.h"
#include "results/DQDiagramArea.h"
#include "results/DQFileRowDelegate.h"
#include "results/DQFilesModel.h"
#include "results/DQGroupSort.h"
#include "results/DQGroupsModel.h"
#include "results/DQMetaGroupsModel.h"
#include "results/DQPathControlCell.h"
#include "results/DQSortButton.h"
#include "results/DQSplitView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QToolButton>

#include <thread>

namespace {

using namespace std::chrono_literals;
using dqbrowsertest::BrowserTest;
using dqresultstest::rowTexts;

// The helpers turn names and category ids into rows and back, because a sort or a search moves the
// rows. They read the models afresh on each call, so a row number should not be kept across such a
// change.
class ResultsViewControllerTest : public BrowserTest
{
protected:
    QStringList groupNames() const { return rowTexts(*m_controller->groupsModel()); }
    // Gives -1 when the group is not listed, for instance after a search has filtered it out.
    int rowOfGroup(const QString &name) const { return int(groupNames().indexOf(name)); }
    int rowOfCategory(int groupID) const { return m_controller->metaGroupsModel()->rowOfGroupID(groupID); }
    // Gives -1 when no category is selected.
    int selectedCategoryID() const
    {
        const QList<int> rows = selectedRows(categories());
        return rows.isEmpty() ? -1 : m_controller->metaGroupsModel()->groupIDAt(rows.first());
    }
    // Follows the order of the selected rows, and names them by the groups model as it is at the
    // time of the call.
    QStringList selectedGroupNames() const
    {
        QStringList names;
        for (const int row : selectedRows(groups()))
            names.append(groupNames().at(row));
        return names;
    }
    void search(DQMemberFilter::Field field, const QString &text)
    {
        m_controller->setSearchFilter(DQMemberFilter{field, text});
    }
    void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(widget, key, modifiers);
    }
};

class SortTreeBrowserTest : public ResultsViewControllerTest
{
protected:
    // The group count is part of the fixture: if the scan finds another number, the test body does
    // not run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4)); }
};

class SearchTreeBrowserTest : public ResultsViewControllerTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSearchTree, 6)); }
};

// --- categories ---

TEST_F(SortTreeBrowserTest, ListsAllFilesFirstAndOtherLastThoughOtherIsTheLargest)
{
    const DQMetaGroupsModel &model = *m_controller->metaGroupsModel();
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.groupIDAt(0), DQMetaGroupIDAllFiles);
    // A category counts all copies of its files: music has 4 x 5000 = 20000 and documents 2 x 9000
    // = 18000, so music comes first although its single file is smaller.
    EXPECT_EQ(model.groupIDAt(1), DQMetaGroupIDMusic);     // 20000 bytes
    EXPECT_EQ(model.groupIDAt(2), DQMetaGroupIDDocuments); // 18000
    EXPECT_EQ(model.groupIDAt(3), DQMetaGroupIDPictures);  // 3000
    EXPECT_EQ(model.groupIDAt(4), DQMetaGroupIDOther);     // 100000, yet last
    // The browser opens on every group, none selected, with the categories focused.
    EXPECT_EQ(selectedCategoryID(), DQMetaGroupIDAllFiles);
    EXPECT_EQ(m_controller->groupsModel()->rowCount(), 4);
    EXPECT_TRUE(selectedRows(groups()).isEmpty());
    EXPECT_TRUE(categories()->hasFocus());
}

TEST_F(SortTreeBrowserTest, ACategoryNarrowsTheGroupsAndReportsItsName)
{
    QStringList names;
    m_controller->setSelectedMetaGroupNameChanged([&names](const QString &name) { names.append(name); });
    // cherry is the tree's only music group, so exactly one name is left.
    selectRows(categories(), {rowOfCategory(DQMetaGroupIDMusic)});
    EXPECT_EQ(groupNames(), QStringList{QStringLiteral("cherry")});
    // One selection must bring one report; a second call for the same change would fail here.
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.last(), m_controller->selectedMetaGroupName());
    EXPECT_FALSE(names.last().isEmpty());

    // Row 0 is all files, which lifts the narrowing again.
    selectRows(categories(), {0});
    EXPECT_EQ(groupNames().size(), 4);
}

// --- sort ---

struct SortCase
{
    // Becomes the end of the test's name through the generator below, so it must be unique and
    // hold only letters, digits and underscores.
    const char *name;
    int startType;
    bool startAscending;
    // What the user picks: a type (-1 for none) or a direction (-1 for none).
    int pickedType;
    int pickedDirection;
    // The sort expected after the pick, which the model, the button and the settings must agree
    // on.
    int type;
    bool ascending;
    QStringList order;
};

// Built on the plain fixture, because the starting sort has to be in the settings before the
// browser opens and reads it.
class ResultsSortRulesTest : public ResultsViewControllerTest, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(ResultsSortRulesTest, SortsByTheButtonAndKeepsTheSortInTheSettings)
{
    const SortCase &c = GetParam();
    m_settings.preferences->setSortKey(c.startType);
    m_settings.preferences->setSortDirection(c.startAscending);
    ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4));
    // Created after open, so that only what the pick itself reports is counted.
    dqbrowsertest::AnalyticsRecorder analytics;
    DQSortButton *button = m_controller->resultsView()->sortButton();
    ASSERT_EQ(button->sortType(), c.startType);
    ASSERT_EQ(button->sortDirection(), c.startAscending ? DQSortButton::kAscending : DQSortButton::kDescending);

    // The picks go through the button, as a user's would, so the test covers the whole way from
    // the button to the model and the settings.
    if (c.pickedType >= 0)
        button->setSortType(c.pickedType);
    if (c.pickedDirection >= 0)
        button->setSortDirection(c.pickedDirection);

    EXPECT_EQ(m_controller->groupsModel()->sortType(), c.type);
    EXPECT_EQ(m_controller->groupsModel()->sortAscending(), c.ascending);
    EXPECT_EQ(button->sortType(), c.type);
    EXPECT_EQ(button->sortDirection(), c.ascending ? DQSortButton::kAscending : DQSortButton::kDescending);
    EXPECT_EQ(groupNames(), c.order);
    const std::unique_ptr<DQPreferences> next = m_settings.reread();
    EXPECT_EQ(m_settings.preferences->sortKey(), c.type);
    EXPECT_EQ(m_settings.preferences->sortDirection(), c.ascending);
    // Reads the stored value under its key as well, not just through the preferences object.
    EXPECT_EQ(m_settings.defaults.integerForKey(QStringLiteral("SortingType")), c.type);

    // Only a new type is reported.
    const qsizetype expectedEvents = c.pickedType >= 0 && c.pickedType != c.startType ? 1 : 0;
    // A case that picks only a direction has pickedType -1 and expects no event; SizeToNameSortsUp
    // changes the type and expects one. The assertion also guards the index 0 used below.
    ASSERT_EQ(analytics.events.size(), expectedEvents);
    if (expectedEvents) {
        EXPECT_EQ(analytics.events[0].value(BRAnalyticsEventCategory).toString(), QStringLiteral("Scan Results"));
        EXPECT_EQ(analytics.events[0].value(BRAnalyticsEventAction).toString(), QStringLiteral("Sort By"));
    }
}

// By bytes of all copies: 100000, 20000, 18000 and 3000.
const QStringList bySizeDown{"blob", "cherry", "apple", "Banana"};
// Case is ignored: in plain text order the capital B would put Banana ahead of apple.
const QStringList byNameUp{"apple", "Banana", "blob", "cherry"};
const QStringList byNameDown{"cherry", "blob", "Banana", "apple"};
// By number of copies: 5, 4, 3 and 2.
const QStringList byCountDown{"blob", "cherry", "Banana", "apple"};

// A newly picked name, size or count brings a direction of its own: up for name, down for the
// other two. Each of these cases starts in the opposite direction, so one that was merely carried
// over would fail. Type has no direction of its own and keeps the one in use. A picked direction
// of 0 is the descending one.
INSTANTIATE_TEST_SUITE_P(Rules, ResultsSortRulesTest,
                         ::testing::Values(SortCase{"SizeToNameSortsUp", DQGroupSort::BySize, false,
                                                    DQGroupSort::ByName, -1, DQGroupSort::ByName, true, byNameUp},
                                           SortCase{"NameToSizeSortsDown", DQGroupSort::ByName, true,
                                                    DQGroupSort::BySize, -1, DQGroupSort::BySize, false, bySizeDown},
                                           SortCase{"NameToCountSortsDown", DQGroupSort::ByName, true,
                                                    DQGroupSort::ByCount, -1, DQGroupSort::ByCount, false, byCountDown},
                                           SortCase{"OnlyTheDirectionReverses", DQGroupSort::ByName, true, -1, 0,
                                                    DQGroupSort::ByName, false, byNameDown},
                                           SortCase{"TypeKeepsTheDirection",
                                                    DQGroupSort::ByName,
                                                    true,
                                                    DQGroupSort::ByType,
                                                    -1,
                                                    DQGroupSort::ByType,
                                                    true,
                                                    {"blob", "Banana", "cherry", "apple"}}),
                         [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

TEST_F(ResultsViewControllerTest, SortingByTypeKeepsADescendingDirectionToo)
{
    // The rules above pick type from an ascending start. This starts descending, which tells a
    // kept direction from one that is set to ascending.
    m_settings.preferences->setSortKey(DQGroupSort::BySize);
    m_settings.preferences->setSortDirection(false);
    ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4));
    m_controller->resultsView()->sortButton()->setSortType(DQGroupSort::ByType);
    EXPECT_EQ(m_controller->groupsModel()->sortType(), DQGroupSort::ByType);
    EXPECT_FALSE(m_controller->groupsModel()->sortAscending());
}

TEST_F(ResultsViewControllerTest, TheEndOfAMarkingRunSortsAgainWithoutResettingTheDirection)
{
    // Picking size sorts down, so an ascending size sort would be lost if the sort at the end of
    // the run were treated as a new pick.
    m_settings.preferences->setSortKey(DQGroupSort::BySize);
    m_settings.preferences->setSortDirection(true); // not size's own direction
    ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4));
    EXPECT_TRUE(m_controller->groupsModel()->sortAscending());

    QList<bool> states;
    QObject::connect(m_controller.get(), &DQResultsViewController::autoselectInProgressChanged,
                     [&states](bool inProgress) { states.append(inProgress); });
    // The selecting controller calls from its own queue.
    std::thread([this] {
        // The thread is joined at once, so both calls are over before the next check. The main
        // thread handles no events in between, so the changes they announce are still waiting.
        m_controller->selectingDidStarted();
        m_controller->selectingDidFinished();
    }).join();
    EXPECT_FALSE(m_controller->autoselectInProgress()); // nothing before the main thread's turn
    ASSERT_TRUE(dqtest::spinUntil([&states] { return states.size() == 2; }));
    // The start must arrive before the end, although both were waiting together.
    EXPECT_EQ(states, (QList<bool>{true, false}));
    EXPECT_TRUE(m_controller->groupsModel()->sortAscending());
    EXPECT_EQ(m_controller->resultsView()->sortButton()->sortDirection(), DQSortButton::kAscending);
    // By total bytes upwards: 3000, 18000, 20000 and 100000.
    EXPECT_EQ(groupNames(), (QStringList{"Banana", "apple", "cherry", "blob"}));
}

TEST_F(ResultsViewControllerTest, AReSortKeepsTheSelectedGroupWhereItWasOnScreen)
{
    // With 300 groups the list is far longer than its visible part, so there is room to scroll.
    ASSERT_NO_FATAL_FAILURE(open(dqbrowsertest::writeManyGroupsTree, 300));
    DQSortButton *button = m_controller->resultsView()->sortButton();
    QScrollBar *bar = groups()->verticalScrollBar();

    // A row down the list keeps its distance from the top of the visible area.
    bar->setValue(40 * groups()->rowHeight(0));
    // With 40 row heights scrolled away, row 45 stands five rows below the top edge. A sort that
    // simply scrolled the selected row to the top would therefore be noticed.
    const int row = 45;
    // Sets the current row along with the selection, and selects the row in full.
    groups()->selectionModel()->setCurrentIndex(m_controller->groupsModel()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The name and the distance are noted before the sort, since afterwards the row number means
    // another group.
    const QString name = groupNames().at(row);
    const int distance = groups()->rowViewportPosition(row);
    button->setSortType(DQGroupSort::ByName);
    const int newRow = rowOfGroup(name);
    // If the group kept its row, the checks below would pass without showing anything.
    ASSERT_NE(newRow, row);
    EXPECT_EQ(selectedGroupNames(), QStringList{name});
    EXPECT_EQ(groups()->rowViewportPosition(newRow), distance);

    // The first row goes to the top, wherever the list was scrolled.
    button->setSortDirection(DQSortButton::kAscending);
    // The first row is selected and then scrolled out of sight, so its old distance from the top
    // is negative and of no use to keep.
    groups()->selectionModel()->setCurrentIndex(m_controller->groupsModel()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bar->setValue(40 * groups()->rowHeight(0));
    const QString first = groupNames().at(0);
    button->setSortType(DQGroupSort::ByType);
    const int firstRow = rowOfGroup(first);
    // The group must have moved down the list, or being at the top would prove nothing.
    ASSERT_GT(firstRow, 0);
    ASSERT_LT(firstRow, groupNames().size() - 20); // not in the last screenful, which cannot scroll up
    EXPECT_EQ(groups()->rowViewportPosition(firstRow), 0);
}

// --- search ---

struct SearchCase
{
    const char *name;
    DQMemberFilter::Field field;
    QString text;
    // Expected names in plain text order, which is how the test sorts what it finds. The browser's
    // own sort plays no part.
    QStringList groups;
};

class ResultsSearchTest : public SearchTreeBrowserTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(ResultsSearchTest, FindsTheTypedCharactersAsTheyStand)
{
    const SearchCase &c = GetParam();
    search(c.field, c.text);
    // Sorted on a copy, so the check is about which groups are found and not about their order.
    QStringList names = groupNames();
    names.sort();
    EXPECT_EQ(names, c.groups);
}

// A path text has to match only one copy for the group to be listed: "pct%dir" is in the folder of
// one item1.dat, while the other copy lies in plain1. Percent, quote and backslash stand for
// themselves, and an empty text filters nothing out.
INSTANTIATE_TEST_SUITE_P(
    Texts, ResultsSearchTest,
    ::testing::Values(
        SearchCase{"TitlePercent", DQMemberFilter::Title, "50%", {"50%"}},
        SearchCase{"PathPercent", DQMemberFilter::Path, "pct%dir", {"item1"}},
        SearchCase{"TitleQuote", DQMemberFilter::Title, "it's", {"it's"}},
        SearchCase{"PathQuote", DQMemberFilter::Path, "quote's", {"item2"}},
        SearchCase{"TitleBackslash", DQMemberFilter::Title, "a\\b", {"a\\b"}},
        SearchCase{"PathBackslash", DQMemberFilter::Path, "back\\slash", {"item3"}},
        SearchCase{"TitleIgnoresCase", DQMemberFilter::Title, "ITEM", {"item1", "item2", "item3"}},
        SearchCase{"NothingMatches", DQMemberFilter::Title, "nowhere", {}},
        SearchCase{"EmptyListsAll", DQMemberFilter::Title, "", {"50%", "a\\b", "it's", "item1", "item2", "item3"}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

TEST_F(SearchTreeBrowserTest, TheLatestSearchWins)
{
    // "it" fits four titles (it's, item1, item2, item3) and "item" only three, so the count below
    // tells which search is in force.
    m_controller->setSearchFilter(DQMemberFilter{DQMemberFilter::Title, QStringLiteral("it")});
    m_controller->setSearchFilter(DQMemberFilter{DQMemberFilter::Title, QStringLiteral("item")});
    EXPECT_TRUE(dqtest::spinUntil([this] { return groupNames().size() == 3; }));
    EXPECT_EQ(m_store->filter().text, QStringLiteral("item"));
}

TEST_F(SortTreeBrowserTest, TheSelectedCategoryStaysAcrossASearch)
{
    selectRows(categories(), {rowOfCategory(DQMetaGroupIDPictures)});
    ASSERT_EQ(groupNames(), QStringList{QStringLiteral("Banana")});

    // Each path contains "root", so this search filters nothing out but still runs the browser
    // through a new search.
    search(DQMemberFilter::Path, QStringLiteral("root"));
    EXPECT_EQ(selectedCategoryID(), DQMetaGroupIDPictures);
    EXPECT_EQ(groupNames(), QStringList{QStringLiteral("Banana")});

    // A search that leaves the category no group falls back to all files.
    search(DQMemberFilter::Title, QStringLiteral("cherry"));
    EXPECT_EQ(selectedCategoryID(), DQMetaGroupIDAllFiles);
    EXPECT_EQ(groupNames(), QStringList{QStringLiteral("cherry")});
}

TEST_F(SortTreeBrowserTest, TheSelectedGroupAndFileStayAcrossAReset)
{
    selectRows(groups(), {rowOfGroup(QStringLiteral("cherry"))});
    ASSERT_EQ(m_controller->filesModel()->rowCount(), 4);
    // The third file, not the first: a reset that fell back to row 0 would be noticed.
    selectRows(files(), {2});
    // The file itself is kept for comparison, as its row could change.
    const auto file = m_controller->filesModel()->fileAt(2);

    // All copies of cherry lie under Beta and no other group does, so the selected group survives
    // while the rest go.
    search(DQMemberFilter::Path, QStringLiteral("Beta"));
    EXPECT_EQ(groupNames(), QStringList{QStringLiteral("cherry")});
    EXPECT_EQ(selectedGroupNames(), QStringList{QStringLiteral("cherry")});
    ASSERT_EQ(selectedRows(files()).size(), 1);
    EXPECT_EQ(m_controller->filesModel()->fileAt(selectedRows(files()).first()), file);

    // An empty text brings back the other groups, and the selection must stay with cherry wherever
    // its row now is.
    search(DQMemberFilter::Path, QString());
    EXPECT_EQ(selectedGroupNames(), QStringList{QStringLiteral("cherry")});
}

// --- files of the groups selection ---

TEST_F(SortTreeBrowserTest, OneGroupShowsItsFilesWithOneAlwaysSelected)
{
    selectRows(groups(), {rowOfGroup(QStringLiteral("apple"))});
    const DQFilesModel &model = *m_controller->filesModel();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.isGroupingRow(0));
    // The test selected only the group; the file in row 0 was selected by the browser.
    EXPECT_EQ(selectedRows(files()), QList<int>{0});
    EXPECT_EQ(files()->rowHeight(0), DQFileRowDelegate::kFileRowHeight);
}

TEST_F(SortTreeBrowserTest, SeveralGroupsShowGroupingRowsThatCannotBeSelected)
{
    selectRows(groups(), {rowOfGroup(QStringLiteral("apple"))});
    ASSERT_EQ(selectedRows(files()), QList<int>{0});

    selectRows(groups(), {rowOfGroup(QStringLiteral("apple")), rowOfGroup(QStringLiteral("Banana"))});
    const DQFilesModel &model = *m_controller->filesModel();
    // One grouping row for each of the two groups, then two files of apple and three of Banana.
    ASSERT_EQ(model.rowCount(), 2 + 2 + 3);
    // Coming from one group, the files selection is cleared.
    EXPECT_TRUE(selectedRows(files()).isEmpty());
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        // apple comes first: row 0 is its grouping row, 1 and 2 its files, 3 the grouping row of
        // Banana, 4 to 6 its files.
        const bool grouping = row == 0 || row == 3;
        EXPECT_EQ(model.isGroupingRow(row), grouping);
        EXPECT_EQ(files()->rowHeight(row),
                  grouping ? DQFileRowDelegate::kGroupingRowHeight : DQFileRowDelegate::kFileRowHeight);
    }

    // A click on a grouping row selects nothing; one on a file row selects it.
    const QRect grouping = files()->visualRect(model.index(3, 0));
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, grouping.center());
    // The click must not select a neighbouring file instead of the grouping row.
    EXPECT_TRUE(selectedRows(files()).isEmpty());
    const QRect file = files()->visualRect(model.index(1, 0));
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, QPoint(file.center().x(), file.center().y()));
    EXPECT_EQ(selectedRows(files()), QList<int>{1});
}

TEST_F(SortTreeBrowserTest, TheRowsControlsTakeTheirClicksAndLeaveTheSelectionAlone)
{
    selectRows(groups(), {rowOfGroup(QStringLiteral("cherry"))});
    // Row 0 is selected on its own. The clicks below go to row 2, so a selection that followed
    // them would show.
    ASSERT_EQ(selectedRows(files()), QList<int>{0});
    auto *delegate = qobject_cast<DQFileRowDelegate *>(files()->itemDelegate());
    ASSERT_TRUE(delegate);
    QList<int> checked;
    QList<int> revealed;
    QList<int> clickedRows;
    // clickedRow is read inside the handler, because it must already be right while the signal is
    // being delivered.
    QObject::connect(delegate, &DQFileRowDelegate::checkBoxClicked, [&](const QModelIndex &index) {
        checked.append(index.row());
        clickedRows.append(files()->clickedRow());
    });
    QObject::connect(delegate, &DQFileRowDelegate::revealClicked,
                     [&](const QModelIndex &index) { revealed.append(index.row()); });

    // The delegate's static rectangles are worked out from the row's place in the viewport, so the
    // clicks land where the parts are drawn.
    const QRect row = files()->visualRect(m_controller->filesModel()->index(2, 0));
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, DQFileRowDelegate::checkBoxRect(row).center().toPoint());
    EXPECT_EQ(checked, QList<int>{2});
    EXPECT_EQ(clickedRows, QList<int>{2}); // the marking command finds the row clicked
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, DQFileRowDelegate::revealRect(row).center().toPoint());
    EXPECT_EQ(revealed, QList<int>{2});
    // Two clicks in row 2 have left the selection in row 0.
    EXPECT_EQ(selectedRows(files()), QList<int>{0});

    // A press that ends on another control is no click.
    QTest::mousePress(files()->viewport(), Qt::LeftButton, {}, DQFileRowDelegate::checkBoxRect(row).center().toPoint());
    QTest::mouseRelease(files()->viewport(), Qt::LeftButton, {}, DQFileRowDelegate::revealRect(row).center().toPoint());
    // The counts stay at the one click each had before: neither the control pressed nor the one
    // released on reports anything.
    EXPECT_EQ(checked.size(), 1);
    EXPECT_EQ(revealed.size(), 1);
}

TEST_F(SortTreeBrowserTest, TheCheckBoxOfAFileThatMayNotBeRemovedExplainsWhy)
{
    selectRows(groups(), {rowOfGroup(QStringLiteral("apple"))});
    auto *delegate = qobject_cast<DQFileRowDelegate *>(files()->itemDelegate());
    ASSERT_TRUE(delegate);
    int checked = 0;
    QObject::connect(delegate, &DQFileRowDelegate::checkBoxClicked, [&checked] { ++checked; });
    // Set on the file itself, so the delegate has to ask the file at the time of the click.
    m_controller->filesModel()->fileAt(1)->setRemoveForbidden(true);

    const QRect row = files()->visualRect(m_controller->filesModel()->index(1, 0));
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, DQFileRowDelegate::checkBoxRect(row).center().toPoint());
    EXPECT_EQ(checked, 0);
    // Instead of the signal there is exactly one popover, created as a child of the viewport.
    EXPECT_EQ(files()->viewport()->findChildren<DQAlertPopoversController *>().size(), 1);
}

TEST_F(SortTreeBrowserTest, ADoubleClickOnThePathReportsTheFolderUnderTheMouse)
{
    selectRows(groups(), {rowOfGroup(QStringLiteral("apple"))});
    auto *delegate = qobject_cast<DQFileRowDelegate *>(files()->itemDelegate());
    ASSERT_TRUE(delegate);
    QList<DQPathComponent> doubleClicked;
    QList<DQPathComponent> rightClicked;
    QObject::connect(delegate, &DQFileRowDelegate::pathComponentDoubleClicked,
                     [&](const DQPathComponent &component) { doubleClicked.append(component); });
    QObject::connect(delegate, &DQFileRowDelegate::pathComponentClicked,
                     [&](const DQPathComponent &component) { rightClicked.append(component); });

    const QRectF row = files()->visualRect(m_controller->filesModel()->index(1, 0));
    const QRectF path = DQFileRowDelegate::pathRect(row);
    // The cell is filled for the file in row 1, so its component rectangles are the ones that lie
    // under the mouse in that row.
    const DQPathControlCell &cell = delegate->pathCell(m_controller->filesModel()->fileAt(1));
    const QList<QRectF> components = cell.componentRects(path);
    // With two or more components, a report of the last folder in place of the one clicked would
    // be noticed.
    ASSERT_GE(components.size(), 2);
    const QPoint point = components.first().center().toPoint();
    // The double click's first press and release come as a click.
    QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, point);
    // The plain click before it must not count as a double click, so there is one report and not
    // two.
    ASSERT_EQ(doubleClicked.size(), 1);
    EXPECT_EQ(doubleClicked.first(), cell.pathComponentCells().first().element);
    QTest::mousePress(files()->viewport(), Qt::RightButton, {}, point);
    // The press alone is enough, with no release. A count of one also shows that the left clicks
    // before it did not raise this signal.
    EXPECT_EQ(rightClicked.size(), 1);
    // The right click selects its row, for the menu.
    EXPECT_EQ(selectedRows(files()), QList<int>{1});
}

TEST_F(SortTreeBrowserTest, NoGroupLeavesTheFilesTableEmpty)
{
    // The browser opens with no group selected, so one is picked first to give the clearing
    // something to undo.
    selectRows(groups(), {0});
    groups()->clearSelection();
    EXPECT_EQ(m_controller->filesModel()->rowCount(), 0);
    EXPECT_FALSE(m_controller->hasSelectedGroups());
}

// --- keyboard focus ---

TEST_F(SortTreeBrowserTest, TheArrowsAndTabMoveTheFocusBetweenTheTables)
{
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int focused; // 0 categories, 1 groups, 2 files
    };
    // The steps form one walk: each starts from the table where the step before it left the focus,
    // so adding or moving one changes what the later ones expect.
    const Step steps[] = {
        {Qt::Key_Left, Qt::NoModifier, 0},       // nothing left of the categories
        {Qt::Key_Right, Qt::NoModifier, 1},      //
        {Qt::Key_Right, Qt::NoModifier, 2},      //
        {Qt::Key_Right, Qt::NoModifier, 2},      // nothing right of the files
        {Qt::Key_Left, Qt::ShiftModifier, 1},    // any modifiers
        {Qt::Key_Tab, Qt::ShiftModifier, 0},     // Shift-Tab is the left arrow
        {Qt::Key_Tab, Qt::ControlModifier, 1},   // Tab without Shift the right arrow
        {Qt::Key_Backtab, Qt::ShiftModifier, 0}, //
        {Qt::Key_Tab, Qt::AltModifier, 1},       //
    };
    // In the order of the numbers used by Step::focused.
    DQMenuTableView *tables[] = {categories(), groups(), files()};
    int focused = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(int(&step - steps));
        // The key is sent to the table that should have the focus now, and the expected table then
        // becomes the sender for the next step.
        key(tables[focused], step.key, step.modifiers);
        focused = step.focused;
        EXPECT_TRUE(tables[focused]->hasFocus());
    }
    // Focusing an empty table selects its first row; the categories kept theirs.
    EXPECT_EQ(selectedRows(groups()), QList<int>{0});
    EXPECT_EQ(selectedCategoryID(), DQMetaGroupIDAllFiles);
}

TEST_F(SortTreeBrowserTest, FocusingTheFilesOfSeveralGroupsSelectsTheFirstFile)
{
    selectRows(groups(), {0, 1});
    groups()->setFocus();
    key(groups(), Qt::Key_Right);
    EXPECT_TRUE(files()->hasFocus());
    // Row 0 is the first group's grouping row and cannot be selected, so the first file is in row
    // 1.
    EXPECT_EQ(selectedRows(files()), QList<int>{1});

    // A selection of its own stays.
    selectRows(files(), {2});
    // Away to the groups and back: returning must not move the selection to the first file again.
    key(files(), Qt::Key_Left);
    key(groups(), Qt::Key_Right);
    EXPECT_EQ(selectedRows(files()), QList<int>{2});
}

TEST_F(SortTreeBrowserTest, TheSearchFieldsTabFocusesTheCategories)
{
    // The browser opens with the categories focused, so the focus is moved away first.
    groups()->setFocus();
    // Posted directly, which tests the browser's answer without a search field.
    DQNotificationCenter::defaultCenter().post(DQMenuTableView::selectCatsTableNotification);
    EXPECT_TRUE(categories()->hasFocus());
}

TEST_F(SortTreeBrowserTest, ClearingTheSelectionsClearsFilesAndGroups)
{
    // Selecting one group also selects one of its files, so both tables have something to clear.
    selectRows(groups(), {1});
    ASSERT_TRUE(m_controller->hasSelectedGroups());
    m_controller->clearTableSelections();
    EXPECT_FALSE(m_controller->hasSelectedGroups());
    EXPECT_TRUE(selectedRows(files()).isEmpty());
}

TEST_F(SortTreeBrowserTest, ReportsWhetherSeveralGroupsAreSelected)
{
    selectRows(groups(), {1});
    EXPECT_FALSE(m_controller->areMultipleGroupsSelectedInTableView());
    // The answer depends on the number of groups selected, not of files: a single group with
    // several files still gives false above.
    selectRows(groups(), {1, 2});
    EXPECT_TRUE(m_controller->areMultipleGroupsSelectedInTableView());
}

// --- diagram ---

TEST_F(ResultsViewControllerTest, TheDiagramShowsAtFirstAndItsToggleIsKept)
{
    ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4));
    dqbrowsertest::AnalyticsRecorder analytics;
    QToolButton *button = m_controller->resultsView()->toggleDiagramButton();
    EXPECT_FALSE(m_controller->isDiagramCollapsed());
    EXPECT_FALSE(button->isChecked());
    // The setting reads as true although nothing has been stored for it, so opening the browser
    // must not write the default into the user's settings.
    EXPECT_TRUE(m_settings.defaults.boolForKey(DQResultsViewController::showDiagramKey));
    EXPECT_FALSE(m_settings.defaults.hasPersistentValue(DQResultsViewController::showDiagramKey));
    // Taken before the slide, to measure the room gained against it.
    const int tableHeight = categories()->height();

    m_controller->toggleDiagramAction();
    EXPECT_TRUE(m_controller->isDiagramCollapsed());
    EXPECT_TRUE(button->isChecked());
    // The button is disabled for as long as the slide runs, which keeps a second click from
    // starting another one halfway.
    EXPECT_FALSE(button->isEnabled());
    // The setting says whether the diagram shows, while the checked button means that it is
    // hidden, so the two have opposite values.
    EXPECT_FALSE(m_settings.defaults.boolForKey(DQResultsViewController::showDiagramKey));
    ASSERT_EQ(analytics.events.size(), 1);
    EXPECT_EQ(analytics.events[0].value(BRAnalyticsEventAction).toString(), QStringLiteral("Hide Diagram"));
    EXPECT_EQ(analytics.events[0].value(BRAnalyticsEventLabel).toString(), QStringLiteral("Hide Diagram"));
    // After the slide the button takes clicks again and the categories have the diagram's room.
    ASSERT_TRUE(dqtest::spinUntil([button] { return button->isEnabled(); }));
    // The height is waited for on its own, so the test does not depend on whether it is final at
    // the moment the button is enabled.
    ASSERT_TRUE(
        dqtest::spinUntil([&] { return categories()->height() == tableHeight + DQDiagramArea::kDiagramHeight; }));

    m_controller->toggleDiagramAction();
    EXPECT_FALSE(m_controller->isDiagramCollapsed());
    // The setting is expected right after the call, without waiting for the slide.
    EXPECT_TRUE(m_settings.defaults.boolForKey(DQResultsViewController::showDiagramKey));
    ASSERT_EQ(analytics.events.size(), 2);
    EXPECT_EQ(analytics.events[1].value(BRAnalyticsEventLabel).toString(), QStringLiteral("Unhide Diagram"));
}

TEST_F(ResultsViewControllerTest, ADiagramHiddenLastTimeOpensHidden)
{
    // Written before open, as the last run would have left it.
    m_settings.defaults.setBool(DQResultsViewController::showDiagramKey, false);
    ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4));
    EXPECT_TRUE(m_controller->isDiagramCollapsed());
    EXPECT_TRUE(m_controller->resultsView()->toggleDiagramButton()->isChecked());
    // Checked without waiting: a browser that opens with the diagram hidden has it at height 0 at
    // once and does not slide it away.
    EXPECT_EQ(m_controller->resultsView()->diagramArea()->height(), 0);
}

// --- split views ---

TEST_F(SortTreeBrowserTest, TheFilesSideMayShrinkFurtherOnlyWhileTheWindowIsResized)
{
    OVSplitViewDelegate &delegate = m_controller->groupSplitViewDelegate();
    // Index 0 is the groups side and index 1 the files side of the split.
    EXPECT_EQ(delegate.minimumLength(0), 200);
    EXPECT_EQ(delegate.minimumLength(1), 560);
    // Priority 0 belongs to view 1, the files side, and priority 1 to the groups side.
    EXPECT_EQ(delegate.viewIndicesByPriority().value(0), 1);
    EXPECT_EQ(delegate.viewIndicesByPriority().value(1), 0);

    // Right after the resize the files side may go down to 320. The limit of 560 returns later by
    // itself, once events have been handled, so the first check must come before any waiting.
    m_window.resize(1000, 600);
    EXPECT_EQ(delegate.minimumLength(1), 320);
    EXPECT_TRUE(dqtest::spinUntil([&delegate] { return delegate.minimumLength(1) == 560; }));
}

TEST_F(SortTreeBrowserTest, ThePreviewStartsAtItsLeastHeight)
{
    const QList<int> sizes = m_controller->resultsView()->filesTableSplitView()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // Only the first part's height is fixed here; the other depends on the height of the window.
    EXPECT_EQ(sizes[0], 300);
}

// --- the selecting controller ---

TEST_F(SortTreeBrowserTest, IsTheSelectingControllersDelegateWhileItLives)
{
    EXPECT_EQ(m_selecting->delegate(), m_controller.get());
    // The selecting controller lives longer than the browser, so the destructor has to take the
    // delegate pointer back.
    m_controller.reset();
    EXPECT_EQ(m_selecting->delegate(), nullptr);
}

TEST_F(SortTreeBrowserTest, OutlivesAViewThatItsWindowDestroyed)
{
    // Deletes the view under the controller, as a window does with its child widgets. The
    // controller must notice and return null from view().
    delete m_controller->view();
    EXPECT_EQ(m_controller->view(), nullptr);
    // The calls from here on have few results to check; the point is that each one gets by without
    // the widgets it normally works on.
    m_controller->setFolderNames(QStringLiteral("Folder"));
    m_controller->focusCategories();
    m_controller->clearTableSelections();
    EXPECT_FALSE(m_controller->hasSelectedGroups());
    EXPECT_TRUE(m_controller->selectedMetaGroupName().isEmpty());
    // Posted with the view gone, so a handler that is still registered must cope without the files
    // table.
    DQNotificationCenter::defaultCenter().post(DQMenuTableView::selectFilesTableNotification);
    m_controller->autoselectAction();
    m_controller->setSearchFilter(DQMemberFilter{DQMemberFilter::Title, QStringLiteral("apple")});
    m_controller->selectingDidStarted();
    m_controller->selectingDidFinished();
    // Lets work that the calls above have queued for the main thread run while the view is
    // missing.
    dqtest::spinFor(30ms);
    EXPECT_FALSE(m_controller->autoselectInProgress());
    // Destroyed here and not with the fixture, so a failure in the destructor shows up in this
    // test's own body.
    m_controller.reset();
}

} // namespace
