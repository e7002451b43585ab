/*
 * Checks how a DQMenuTableView responds to keys, mouse clicks, context menus and row-height
 * changes under the identifiers catsTable, groupsTable and filesTable. A test calls makeTable
 * first, since the table pointer is null until then, and then drives the table either by calling
 * keyDown through press or by sending real Qt events. Results are read back from the recording
 * delegate, the collected focus notices, the selection, and clickedRow. Some outcomes hold only
 * until the event loop runs, so the point at which a test spins the loop is part of what it
 * checks.
 */
#include "results/DQMenuTableView.h"

#include "platform/DQNotificationCenter.h"
#include "support/TestSupport.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Stands in for the table's owner: answers come from fields a test sets beforehand, and calls are
// logged for it to inspect afterwards.
class RecordingDelegate : public DQMenuTableViewDelegate
{
public:
    // The row is logged even when it is refused. Returning false for a row in groupingRows is what
    // makes the table show its grouping-row menu.
    bool tableView(DQMenuTableView *, int row) override
    {
        rightClickedRows.append(row);
        return !groupingRows.contains(row);
    }
    bool areMultipleGroupsSelectedInTableView() override { return multipleGroups; }
    void showQuickLook() override { ++quickLooks; }
    void switchFileSelectionAction(QObject *sender) override
    {
        switches.append(sender);
        // Captures the selection at the moment of the call, so a test can tell that the row was
        // selected before the switch and not after it. -1 means nothing was selected, or no table
        // was attached.
        rowsAtSwitch.append(table && table->selectionModel()->hasSelection()
                                ? table->selectionModel()->selectedRows().first().row()
                                : -1);
    }

    DQMenuTableView *table = nullptr;
    QList<int> groupingRows;
    bool multipleGroups = false;
    int quickLooks = 0;
    QList<QObject *> switches;
    QList<int> rowsAtSwitch;
    QList<int> rightClickedRows;
};

// The three focus notices posted while it lives.
class FocusNotices
{
public:
    FocusNotices()
    {
        for (const QString &name :
             {DQMenuTableView::selectCatsTableNotification, DQMenuTableView::selectGroupsTableNotification,
              DQMenuTableView::selectFilesTableNotification}) {
            m_ids.append(DQNotificationCenter::defaultCenter().addObserver(
                name, nullptr, &m_context, [this](const DQNotification &notice) { names.append(notice.name); }));
        }
    }
    // The observers' lambdas hold this object's pointer and write to names, so they are removed
    // here, before the members are destroyed.
    ~FocusNotices()
    {
        for (const auto id : std::as_const(m_ids))
            DQNotificationCenter::defaultCenter().removeObserver(id);
    }
    QStringList names;

private:
    QObject m_context;
    QList<DQNotificationCenter::ObserverId> m_ids;
};

class MenuTableViewTest : public ::testing::Test
{
protected:
    // Builds a one-column model with texts "row 0", "row 1" and so on, and attaches it to a new
    // table. The identifier decides which key map the table follows. The model takes ownership of
    // the items.
    void makeTable(const QString &identifier, int rows = 5)
    {
        m_model.setRowCount(rows);
        m_model.setColumnCount(1);
        for (int row = 0; row < rows; ++row)
            m_model.setItem(row, 0, new QStandardItem(QStringLiteral("row %1").arg(row)));
        m_table = std::make_unique<DQMenuTableView>(identifier);
        m_table->setModel(&m_model);
        m_table->setDelegate(&m_delegate);
        // Gives the view a definite area, from which row rectangles and mouse positions are worked
        // out.
        m_table->resize(300, 300);
        m_delegate.table = m_table.get();
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model promises no row order, so sorting keeps comparisons stable.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Calls keyDown directly, bypassing event delivery and focus handling, and returns whether the
    // table consumed the key. Text is empty unless given, so a digit passed without it can be
    // recognised only by its key code.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
    {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return m_table->keyDown(&event);
    }

    // The point is in viewport coordinates, so mouse and context-menu events using it must go to
    // the viewport, not to the table itself.
    QPoint centreOfRow(int row) const { return m_table->visualRect(m_model.index(row, 0)).center(); }

    QStandardItemModel m_model;
    RecordingDelegate m_delegate;
    // Declared last so that it is destroyed first, while the model and delegate it points to still
    // exist.
    std::unique_ptr<DQMenuTableView> m_table;
};

// One row of the keyboard map: a key pressed in a given table, and everything that should follow
// from it.
struct KeyCase
{
    const char *name;
    const char *identifier;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool consumed;
    QString notice; // empty: none
    int quickLooks;
    int switches;
};

class MenuTableViewKeyTest : public MenuTableViewTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Listening starts after the table is built, so only notices caused by the key press are counted.
// No case here may change the selection, which starts out empty.
TEST_P(MenuTableViewKeyTest, FollowsTheKeyboardMap)
{
    const KeyCase &c = GetParam();
    makeTable(QString::fromLatin1(c.identifier));
    FocusNotices notices;
    EXPECT_EQ(press(c.key, c.modifiers), c.consumed);
    // The received names come from the class's constants but are compared with strings spelled out
    // below, so changing a constant's text fails here.
    EXPECT_EQ(notices.names, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
    EXPECT_EQ(m_delegate.quickLooks, c.quickLooks);
    EXPECT_EQ(m_delegate.switches.size(), c.switches);
    EXPECT_TRUE(selectedRows().isEmpty());
}

// The names as the other windows post and observe them.
const QString cats = QStringLiteral("com.orvane.Dupliqa.selectCatsTable");
const QString groupsNotice = QStringLiteral("com.orvane.Dupliqa.selectGroupsTable");
const QString filesNotice = QStringLiteral("com.orvane.Dupliqa.selectFilesTable");

// Left and Shift+Tab step back, Right and Tab step forward, in the order cats, groups, files. At
// either end the key is still consumed but posts nothing. Shift+Tab is tried both as Backtab and
// as Tab with Shift, while Ctrl or Alt with Tab still goes forward. Space and Return act only in
// filesTable. Digit 7 is refused because the table has five rows.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuTableViewKeyTest,
    ::testing::Values(
        KeyCase{"CatsLeft", "catsTable", Qt::Key_Left, Qt::NoModifier, true, {}, 0, 0},
        KeyCase{"CatsRight", "catsTable", Qt::Key_Right, Qt::NoModifier, true, groupsNotice, 0, 0},
        KeyCase{"CatsTab", "catsTable", Qt::Key_Tab, Qt::NoModifier, true, groupsNotice, 0, 0},
        KeyCase{"CatsShiftTab", "catsTable", Qt::Key_Backtab, Qt::ShiftModifier, true, {}, 0, 0},
        KeyCase{"CatsSpace", "catsTable", Qt::Key_Space, Qt::NoModifier, false, {}, 0, 0},
        KeyCase{"CatsReturn", "catsTable", Qt::Key_Return, Qt::NoModifier, false, {}, 0, 0},
        KeyCase{"CatsDigit", "catsTable", Qt::Key_2, Qt::NoModifier, false, {}, 0, 0},
        KeyCase{"GroupsLeft", "groupsTable", Qt::Key_Left, Qt::NoModifier, true, cats, 0, 0},
        KeyCase{"GroupsLeftWithModifiers", "groupsTable", Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, true,
                cats, 0, 0},
        KeyCase{"GroupsShiftTab", "groupsTable", Qt::Key_Tab, Qt::ShiftModifier, true, cats, 0, 0},
        KeyCase{"GroupsRight", "groupsTable", Qt::Key_Right, Qt::NoModifier, true, filesNotice, 0, 0},
        KeyCase{"GroupsControlTab", "groupsTable", Qt::Key_Tab, Qt::ControlModifier, true, filesNotice, 0, 0},
        KeyCase{"GroupsAltTab", "groupsTable", Qt::Key_Tab, Qt::AltModifier, true, filesNotice, 0, 0},
        KeyCase{"GroupsSpace", "groupsTable", Qt::Key_Space, Qt::NoModifier, false, {}, 0, 0},
        KeyCase{"GroupsReturn", "groupsTable", Qt::Key_Return, Qt::NoModifier, false, {}, 0, 0},
        KeyCase{"FilesLeft", "filesTable", Qt::Key_Left, Qt::NoModifier, true, groupsNotice, 0, 0},
        KeyCase{"FilesBacktab", "filesTable", Qt::Key_Backtab, Qt::ShiftModifier, true, groupsNotice, 0, 0},
        KeyCase{"FilesRight", "filesTable", Qt::Key_Right, Qt::NoModifier, true, {}, 0, 0},
        KeyCase{"FilesTab", "filesTable", Qt::Key_Tab, Qt::NoModifier, true, {}, 0, 0},
        KeyCase{"FilesSpace", "filesTable", Qt::Key_Space, Qt::NoModifier, true, {}, 1, 0},
        KeyCase{"FilesReturn", "filesTable", Qt::Key_Return, Qt::NoModifier, true, {}, 0, 1},
        KeyCase{"FilesEnter", "filesTable", Qt::Key_Enter, Qt::KeypadModifier, true, {}, 0, 1},
        KeyCase{"FilesOtherKey", "filesTable", Qt::Key_A, Qt::NoModifier, false, {}, 0, 0},
        KeyCase{"FilesDigitZero", "filesTable", Qt::Key_0, Qt::NoModifier, false, {}, 0, 0},
        KeyCase{"FilesDigitPastTheRows", "filesTable", Qt::Key_7, Qt::NoModifier, false, {}, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// Digits count from one and rows from zero, so 3 selects row 2. Row 0 is selected beforehand to
// show that the digit replaces the selection instead of adding to it.
TEST_F(MenuTableViewTest, ADigitSelectsThatFileRowAlone)
{
    makeTable(QStringLiteral("filesTable"));
    m_table->selectionModel()->select(m_model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(press(Qt::Key_3, Qt::NoModifier, QStringLiteral("3")));
    EXPECT_EQ(selectedRows(), QList<int>{2});
    EXPECT_EQ(m_table->currentIndex().row(), 2);
    EXPECT_TRUE(m_delegate.switches.isEmpty());
    // The last row exists, one past it does not.
    EXPECT_TRUE(press(Qt::Key_5));
    EXPECT_EQ(selectedRows(), QList<int>{4});
    // A digit with no matching row is not consumed and leaves the previous selection alone.
    EXPECT_FALSE(press(Qt::Key_6));
    EXPECT_EQ(selectedRows(), QList<int>{4});
}

TEST_F(MenuTableViewTest, ControlAndADigitSelectTheRowThenToggleItsMark)
{
    makeTable(QStringLiteral("filesTable"));
    // Whatever text the keyboard gives the key with Ctrl held (here a control character).
    EXPECT_TRUE(press(Qt::Key_3, Qt::ControlModifier, QString(QChar(0x1b))));
    EXPECT_EQ(selectedRows(), QList<int>{2});
    ASSERT_EQ(m_delegate.switches.size(), 1);
    EXPECT_EQ(m_delegate.switches.first(), nullptr);
    // Row 2 was already selected when the switch arrived, which matters because the action works
    // on the selection.
    EXPECT_EQ(m_delegate.rowsAtSwitch.first(), 2);
}

TEST_F(MenuTableViewTest, ADigitWhileSeveralGroupsAreSelectedIsLeftToTheTable)
{
    makeTable(QStringLiteral("filesTable"));
    m_delegate.multipleGroups = true;
    EXPECT_FALSE(press(Qt::Key_3, Qt::ControlModifier));
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_TRUE(m_delegate.switches.isEmpty());
}

// Uses real key events, unlike press, because Qt normally spends Tab on moving focus before a key
// handler sees it. The second focusable widget gives that focus chain somewhere to go.
TEST_F(MenuTableViewTest, TabReachesTheTableBeforeTheFocusChain)
{
    makeTable(QStringLiteral("groupsTable"));
    QWidget window;
    m_table->setParent(&window);
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    m_table->setFocus();
    FocusNotices notices;
    QTest::keyClick(m_table.get(), Qt::Key_Tab);
    QTest::keyClick(m_table.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(notices.names, (QStringList{filesNotice, cats}));
    // The window deletes its children when it goes out of scope, but the fixture's unique_ptr owns
    // the table. Detaching it prevents a double delete, so nothing above may return early.
    m_table->setParent(nullptr);
}

TEST_F(MenuTableViewTest, TheClickedRowLastsForTheClickOnly)
{
    makeTable(QStringLiteral("filesTable"));
    m_table->show();
    QList<int> seen;
    // Reads clickedRow from inside the selection change, showing that it is already set when
    // listeners react to the click.
    QObject::connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this, &seen] { seen.append(m_table->clickedRow()); });
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, centreOfRow(3));
    EXPECT_EQ(seen, QList<int>{3});
    EXPECT_EQ(m_table->clickedRow(), 3); // the click's own pass
    dqtest::spinFor(20ms);
    EXPECT_EQ(m_table->clickedRow(), -1);
    // Keys act on the selection.
    QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, centreOfRow(1));
    // The loop has not run since the click on row 1, so it is the key press itself that must clear
    // the clicked row.
    QTest::keyClick(m_table.get(), Qt::Key_Down);
    EXPECT_EQ(m_table->clickedRow(), -1);
}

TEST_F(MenuTableViewTest, TheClickedRowLastsWhileItsContextMenuIsUp)
{
    makeTable(QStringLiteral("filesTable"));
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    QMenu groupingMenu;
    groupingMenu.addAction(QStringLiteral("Grouping item"));
    m_table->setMenu(&menu);
    m_table->setGroupingRowMenu(&groupingMenu);
    m_delegate.groupingRows = {0};
    m_table->show();
    QList<QMenu *> opened;
    QList<int> rowsAtOpening;
    QObject::connect(m_table.get(), &DQMenuTableView::menuWillOpen, [&](QMenu *shown) {
        opened.append(shown);
        rowsAtOpening.append(m_table->clickedRow());
    });

    QContextMenuEvent event(QContextMenuEvent::Mouse, centreOfRow(2), m_table->viewport()->mapToGlobal(centreOfRow(2)));
    // The send returns with the menu still up, so the row can be checked while it is showing.
    QCoreApplication::sendEvent(m_table->viewport(), &event);
    EXPECT_EQ(opened, QList<QMenu *>{&menu});
    EXPECT_EQ(rowsAtOpening, QList<int>{2});
    EXPECT_EQ(m_delegate.rightClickedRows, QList<int>{2});
    dqtest::spinFor(20ms);
    // The same wait that clears a plain click leaves the row in place here; it goes back to -1
    // only after the menu is hidden and the loop has run.
    EXPECT_EQ(m_table->clickedRow(), 2);
    menu.hide();
    dqtest::spinFor(20ms);
    EXPECT_EQ(m_table->clickedRow(), -1);

    // A row the delegate refuses (a grouping row) gets the grouping-row menu.
    QContextMenuEvent grouping(QContextMenuEvent::Mouse, centreOfRow(0),
                               m_table->viewport()->mapToGlobal(centreOfRow(0)));
    QCoreApplication::sendEvent(m_table->viewport(), &grouping);
    EXPECT_EQ(opened.last(), &groupingMenu);
    EXPECT_EQ(rowsAtOpening.last(), 0);
    groupingMenu.hide();
}

// With no menu set, menuWillOpen is not emitted, and the clicked row must still be cleared
// although no menu closes.
TEST_F(MenuTableViewTest, ATableWithoutAMenuOpensNone)
{
    makeTable(QStringLiteral("groupsTable"));
    m_table->show();
    int opened = 0;
    QObject::connect(m_table.get(), &DQMenuTableView::menuWillOpen, [&opened] { ++opened; });
    QContextMenuEvent event(QContextMenuEvent::Mouse, centreOfRow(1), m_table->viewport()->mapToGlobal(centreOfRow(1)));
    QCoreApplication::sendEvent(m_table->viewport(), &event);
    EXPECT_EQ(opened, 0);
    dqtest::spinFor(20ms);
    EXPECT_EQ(m_table->clickedRow(), -1);
}

TEST_F(MenuTableViewTest, SizesRowsAllAtOnce)
{
    makeTable(QStringLiteral("filesTable"), 6);
    // The listed rows take the last height and the others the first, so rows 0 and 3 become 23 and
    // the rest 37. The later call with a single height must override both.
    m_table->setRowHeights(37, {0, 3}, 23);
    const int expected[] = {23, 37, 37, 23, 37, 37};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(m_table->rowHeight(row), expected[row]) << row;
    m_table->setRowHeights(30);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(m_table->rowHeight(row), 30) << row;
}

} // namespace

TEST_F(MenuTableViewTest, TheArrowsPassOverRowsThatCannotBeSelected)
{
    // Rows 0 and 3 stand for groups, as the files table's grouping rows do.
    makeTable(QStringLiteral("filesTable"), 6);
    // Leaving out ItemIsSelectable makes these rows enabled but unselectable.
    for (const int row : {0, 3})
        m_model.item(row)->setFlags(Qt::ItemIsEnabled);
    m_table->show();
    m_table->setFocus();
    m_table->selectionModel()->setCurrentIndex(m_model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    // Each step starts where the previous one ended, so their order matters. From row 2, Down
    // skips 3 and lands on 4, and Up skips it again to reach 2. Up from row 1 stays put because
    // only row 0 lies above, and PageUp stops at 1 for the same reason.
    const struct
    {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 4}, {Qt::Key_Up, 2},       {Qt::Key_Up, 1},
                 {Qt::Key_Up, 1},   {Qt::Key_PageDown, 5}, {Qt::Key_PageUp, 1}};
    for (const auto &step : steps) {
        QTest::keyClick(m_table.get(), step.key);
        EXPECT_EQ(m_table->currentIndex().row(), step.row) << "after key " << step.key;
        // The selection must follow the current row and hold nothing else.
        EXPECT_EQ(selectedRows(), QList<int>{step.row});
    }
}
