/*
 * Builds the groups table's model over a freshly scanned tree and checks its row order, its
 * notices to views and its search. The preferences object is shared state: a test sets the sort
 * key and direction first and builds the model afterwards, because the model takes its starting
 * order from there and writes later changes back. A sort reaches views as a layout change, while a
 * new category, a search or a removal from the store resets the rows. Marks and large searches
 * finish off the calling thread, so those tests run the event loop until the signal has come.
 */
#include "results/DQGroupsModel.h"

#include "engine/DQFile.h"
#include "engine/DQMetaGroupID.h"
#include "results/DQGroupSort.h"
#include "results/DQMetaGroupsModel.h"
#include "results/DQResultsModelsTestSupport.h"
#include "selection/DQSelectingController.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <chrono>
#include <gtest/gtest.h>

using namespace dqresultstest;

namespace {

// ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside scan() returns from scan()
// alone. Passing it on ends SetUp as failed, and the test body is then skipped instead of running
// on a half-built store.
class DQGroupsModelTest : public ScannedTreeTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(scan(writeSortTree, 4)); }
};

} // namespace

// Every key differs between the four groups, so each order is one list, and the descending one its
// reverse. Names and folders differ in case: "Banana" after "apple" and "Beta" after "alpha".
TEST_F(DQGroupsModelTest, eachSortTypeOrdersBothWaysAndIsStored)
{
    // Marked counts of the members, so that sorting by them has an order of its own.
    groupNamed("cherry")->setFilesToRemoveCount(0);
    // The counts 0, 1, 2, 3 go to cherry, Banana, apple and blob. By size the order is Banana,
    // apple, cherry, blob, so a model that fell back to size would not pass the BySelected case.
    groupNamed("Banana")->setFilesToRemoveCount(1);
    groupNamed("apple")->setFilesToRemoveCount(2);
    groupNamed("blob")->setFilesToRemoveCount(3);

    struct Case
    {
        int type;
        QStringList ascending;
    } const cases[] = {
        {DQGroupSort::BySize, {"Banana", "apple", "cherry", "blob"}},
        {DQGroupSort::ByName, {"apple", "Banana", "blob", "cherry"}},
        {DQGroupSort::ByCount, {"apple", "Banana", "cherry", "blob"}},
        {DQGroupSort::BySelected, {"cherry", "Banana", "apple", "blob"}},
        {DQGroupSort::ByPath, {"Banana", "cherry", "blob", "apple"}},
    };
    for (const Case &c : cases) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << (ascending ? " ascending" : " descending"));
            // Key and direction are set before the model is built, and each pass builds a new one.
            // What is checked is thus the order a model starts with, not one reached through
            // setSortType().
            m_settings.preferences->setSortKey(c.type);
            m_settings.preferences->setSortDirection(ascending);
            const DQGroupsModel model(m_store, *m_settings.preferences);
            QStringList expected = c.ascending;
            if (!ascending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(rowTexts(model), expected);
            // Read straight from the defaults under the literal key names, so renaming a stored
            // key fails here even if the preferences object still agrees with itself.
            EXPECT_EQ(m_settings.defaults.integerForKey("SortingType"), c.type);
            EXPECT_EQ(m_settings.defaults.boolForKey("SortingDirection"), ascending);
        }
    }

    // Type identifiers in plain text order; the scan decides what they are, so the test reads them.
    for (const bool ascending : {true, false}) {
        m_settings.preferences->setSortKey(DQGroupSort::ByType);
        m_settings.preferences->setSortDirection(ascending);
        const DQGroupsModel model(m_store, *m_settings.preferences);
        // Comparing neighbours is enough to prove the whole order. Equal identifiers are allowed
        // in both directions, because two groups may share a type. QString compares by code unit,
        // so no locale has a say.
        for (int row = 1; row < model.rowCount(); ++row) {
            const QString before = model.index(row - 1, 0).data(DQGroupsModel::UtiTypeRole).toString();
            const QString after = model.index(row, 0).data(DQGroupsModel::UtiTypeRole).toString();
            EXPECT_TRUE(ascending ? before <= after : before >= after) << qPrintable(before + " " + after);
        }
    }
}

// The rule under test: a change to name or path starts ascending, a change to size, count or
// selected starts descending, and a change to type takes over the direction in force. The
// direction can then be turned on its own without touching the type.
TEST_F(DQGroupsModelTest, aNewTypeSortsInItsOwnDirectionExceptTypeWhichKeepsIt)
{
    m_settings.preferences->setSortKey(DQGroupSort::BySize);
    m_settings.preferences->setSortDirection(false);
    DQGroupsModel model(m_store, *m_settings.preferences);
    QSignalSpy sortChanges(&model, &DQGroupsModel::sortChanged);

    // The steps build on each other, so their order matters. Type is entered once from ascending
    // size and once from descending path, which shows that it really inherits the direction and
    // has no fixed one.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        int type;
        bool ascending;
    } const steps[] = {
        {"size to name sorts ascending", [&] { model.setSortType(DQGroupSort::ByName); }, DQGroupSort::ByName, true},
        {"name to size sorts descending", [&] { model.setSortType(DQGroupSort::BySize); }, DQGroupSort::BySize, false},
        {"only the direction", [&] { model.setSortAscending(true); }, DQGroupSort::BySize, true},
        {"size to type keeps ascending", [&] { model.setSortType(DQGroupSort::ByType); }, DQGroupSort::ByType, true},
        {"type to path sorts ascending", [&] { model.setSortType(DQGroupSort::ByPath); }, DQGroupSort::ByPath, true},
        {"path descending", [&] { model.setSortAscending(false); }, DQGroupSort::ByPath, false},
        {"path to type keeps descending", [&] { model.setSortType(DQGroupSort::ByType); }, DQGroupSort::ByType, false},
        {"type to count sorts descending", [&] { model.setSortType(DQGroupSort::ByCount); }, DQGroupSort::ByCount,
         false},
        {"count ascending", [&] { model.setSortAscending(true); }, DQGroupSort::ByCount, true},
        {"a forced sort keeps the direction", [&] { model.sort(); }, DQGroupSort::ByCount, true},
        {"count to selected sorts descending", [&] { model.setSortType(DQGroupSort::BySelected); },
         DQGroupSort::BySelected, false},
        {"an unknown type is size", [&] { model.setSortType(17); }, DQGroupSort::BySize, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(model.sortType(), step.type);
        EXPECT_EQ(model.sortAscending(), step.ascending);
        EXPECT_EQ(m_settings.defaults.integerForKey("SortingType"), step.type);
        EXPECT_EQ(m_settings.defaults.boolForKey("SortingDirection"), step.ascending);
        // A second preferences object must read the same pair back, which proves that the choice
        // was stored and not just held in the object the model uses.
        const std::unique_ptr<DQPreferences> nextLaunch = m_settings.reread();
        EXPECT_EQ(nextLaunch->sortKey(), step.type);
        EXPECT_EQ(nextLaunch->sortDirection(), step.ascending);
    }
    // Every step but the forced sort changed something.
    EXPECT_EQ(sortChanges.count(), int(std::size(steps)) - 1);

    // The unknown type 17 left size descending in force, so both calls below ask for what is
    // already there and must not emit. The twelve steps above gave eleven signals by the same
    // rule, the forced sort being the silent one.
    sortChanges.clear();
    model.setSortType(DQGroupSort::BySize);
    model.setSortAscending(false);
    EXPECT_EQ(sortChanges.count(), 0) << "the same type and direction again";
}

// Rows are identified by their group, not by their number. A sort has to carry persistent indexes
// along, and after a reset the caller has to ask for the row again with rowOfKey().
TEST_F(DQGroupsModelTest, aSortMovesTheSelectionWithItsGroupAndAResetFindsItByKey)
{
    m_settings.preferences->setSortKey(DQGroupSort::BySize);
    m_settings.preferences->setSortDirection(true);
    DQGroupsModel model(m_store, *m_settings.preferences);
    // The selection model holds persistent indexes. If the model moved rows without updating them
    // during its layout change, the selection would stay on row 2 and point to another group.
    QItemSelectionModel selection(&model);
    const std::shared_ptr<DQGroup> cherry = groupNamed("cherry");
    // Ascending size gives Banana, apple, cherry, blob, so cherry starts at row 2. By name it
    // comes last, at row 3, which makes the move visible.
    ASSERT_EQ(model.rowOfKey(cherry.get()), 2);
    selection.select(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setSortType(DQGroupSort::ByName); // apple, Banana, blob, cherry
    EXPECT_EQ(resets.count(), 0) << "a sort is a layout change";
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().first().row(), 3);
    EXPECT_EQ(model.keyAt(3), cherry);

    // A category shows its groups alone; the key finds its row in the new rows.
    model.setCategory(DQMetaGroupIDMusic);
    // A filter on the category changes which rows exist, so it is announced as a reset, unlike the
    // sort before it. A group outside the category has no row and gives -1.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rowTexts(model), QStringList({"cherry"}));
    EXPECT_EQ(model.rowOfKey(cherry.get()), 0);
    EXPECT_EQ(model.rowOfKey(groupNamed("apple").get()), -1);

    // The name order set earlier still holds after the category is lifted, so cherry is back at
    // row 3. This is the second reset.
    model.setCategory(DQMetaGroupIDAllFiles);
    EXPECT_EQ(model.rowOfKey(cherry.get()), 3);

    // Files leaving the store: the group left with one member goes, the others keep their keys.
    const std::shared_ptr<DQGroup> apple = groupNamed("apple");
    m_store->removeFiles({apple->childrenSnapshot().front()});
    // The third reset, after the two category changes. With apple gone from the front of the list,
    // cherry moves from row 3 to row 2 under the same key.
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(rowTexts(model), QStringList({"Banana", "blob", "cherry"}));
    EXPECT_EQ(model.rowOfKey(apple.get()), -1);
    EXPECT_EQ(model.rowOfKey(cherry.get()), 2);
}

// The path of a mark: the controller sets it on its queue, the group's count changes, and the
// model answers with dataChanged for that group's row alone. No view has to ask for the count
// again by itself.
TEST_F(DQGroupsModelTest, aMarkPublishedByTheSelectingControllerChangesItsGroupsRow)
{
    m_settings.preferences->setSortKey(DQGroupSort::ByName);
    m_settings.preferences->setSortDirection(true);
    DQGroupsModel model(m_store, *m_settings.preferences);
    const std::shared_ptr<DQGroup> blob = groupNamed("blob");
    const int row = model.rowOfKey(blob.get());
    ASSERT_EQ(row, 2);
    // The view has shown the row.
    EXPECT_EQ(model.index(row, 0).data(DQGroupsModel::FilesToRemoveCountRole).toLongLong(), 0);
    // Created after the first read of the count, so that nothing the read sets off can be taken
    // for the notice of the mark.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    DQSelectingController controller;
    controller.selectItem(blob->childrenSnapshot().front(), blob, false);

    // The mark is made on the controller's queue and its notice comes in through the event loop,
    // so checking right after selectItem() would be too early.
    ASSERT_TRUE(dqtest::spinUntil([&] { return changes.count() > 0; }));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), row);
    EXPECT_EQ(changes.first().at(1).toModelIndex().row(), row);
    EXPECT_EQ(model.index(row, 0).data(DQGroupsModel::FilesToRemoveCountRole).toLongLong(), 1);

    // After a reset the row is new, and a later mark still reaches it once the view reads it.
    model.setCategory(DQMetaGroupIDOther);
    // The count lives in the group and not in the row, so it is still 1 after the reset. blob is
    // now the only row shown, which is why row 0 is used from here on.
    EXPECT_EQ(model.index(0, 0).data(DQGroupsModel::FilesToRemoveCountRole).toLongLong(), 1);
    changes.clear();
    // The last member, where the first mark took the front one. Marking the same file twice could
    // not bring the count to 2.
    controller.selectItem(blob->childrenSnapshot().back(), blob, false);
    ASSERT_TRUE(dqtest::spinUntil([&] { return changes.count() > 0; }));
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(model.index(0, 0).data(DQGroupsModel::FilesToRemoveCountRole).toLongLong(), 2);
}

namespace {

// Six groups in fixed ascending name order, so a search result can be compared as an exact list.
// Without the fixed order the expected rows would depend on the default sort.
class DQGroupsModelSearchTest : public ScannedTreeTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(scan(writeSearchTree, 6));
        m_settings.preferences->setSortKey(DQGroupSort::ByName);
        m_settings.preferences->setSortDirection(true);
    }
};

} // namespace

// The characters that would end or escape a quoted predicate are looked for like any other.
TEST_F(DQGroupsModelSearchTest, titlesAndPathsAreSearchedForThePlainText)
{
    DQGroupsModel model(m_store, *m_settings.preferences);
    // item1, item2 and item3 carry the special character in their path but not in their title,
    // which tells the fields apart: "%" as a title finds "50%" alone, as a path it finds item1
    // too. "A\B" finds "a\b", so letter case is ignored, and "%'" needs both characters side by
    // side.
    struct Case
    {
        DQMemberFilter::Field field;
        const char *text;
        QStringList groups;
    } const cases[] = {
        {DQMemberFilter::Title, "%", {"50%"}},
        {DQMemberFilter::Path, "%", {"50%", "item1"}},
        {DQMemberFilter::PathOrTitle, "%", {"50%", "item1"}},
        {DQMemberFilter::Title, "'", {"it's"}},
        {DQMemberFilter::Path, "'", {"it's", "item2"}},
        {DQMemberFilter::Title, "\\", {"a\\b"}},
        {DQMemberFilter::Path, "\\", {"a\\b", "item3"}},
        {DQMemberFilter::PathOrTitle, "A\\B", {"a\\b"}},
        {DQMemberFilter::Title, "%'", {}},
        {DQMemberFilter::Title, "' OR '1'='1", {}},
        {DQMemberFilter::Path, "%@", {}},
        {DQMemberFilter::Title, "", {"50%", "a\\b", "it's", "item1", "item2", "item3"}},
    };
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // One model takes the filters one after another, so each case also shows that the former
    // filter is replaced and not added to.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " text " << c.text);
        resets.clear();
        model.setSearchFilter({c.field, QString::fromUtf8(c.text)});
        EXPECT_EQ(model.searchFilter().text, QString::fromUtf8(c.text));
        EXPECT_EQ(rowTexts(model), c.groups);
        // One search may cost a view one reset at the most. A second would make it rebuild its
        // rows and lose its state twice.
        EXPECT_LE(resets.count(), 1);
    }

    // Typing that comes back to the filter in force changes nothing.
    resets.clear();
    model.setSearchFilter({DQMemberFilter::Title, QString()});
    EXPECT_EQ(resets.count(), 0);
}

// A store too large to match at once applies the search later: the rows, the category totals and
// the sort follow in one reset each when the result comes in.
TEST_F(DQGroupsModelSearchTest, aSearchMatchedOffTheMainThreadResetsTheTablesWhenItsResultArrives)
{
    // The limit is static and outlives the test, so this guard puts it back on leaving the scope,
    // also when an assertion returns early. The member reads the old value before the constructor
    // body sets 0, and with 0 even six groups count as too many to match at once.
    struct MatchElsewhere
    {
        const qsizetype before = DQDuplicatesController::inlineMatchLimit();
        MatchElsewhere() { DQDuplicatesController::setInlineMatchLimit(0); }
        ~MatchElsewhere() { DQDuplicatesController::setInlineMatchLimit(before); }
    } const matchElsewhere;
    DQGroupsModel model(m_store, *m_settings.preferences);
    DQMetaGroupsModel categories(m_store);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy categoryResets(&categories, &QAbstractItemModel::modelReset);

    model.setSearchFilter({DQMemberFilter::Path, QStringLiteral("%")});
    // The filter is reported as set at once, while the rows still show the old result. Code that
    // pairs the two must expect this gap until the reset comes.
    EXPECT_EQ(model.searchFilter().text, QStringLiteral("%"));
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_TRUE(dqtest::spinUntil([&] { return resets.count() == 1; }));
    EXPECT_EQ(rowTexts(model), (QStringList{"50%", "item1"}));
    EXPECT_EQ(categoryResets.count(), 1);
    EXPECT_EQ(categories.index(0, 0).data(DQMetaGroupsModel::CountRole).toULongLong(), 2u);

    // Two filters follow each other without the event loop running in between. The first would
    // also find the item groups, so rows other than "it's" would mean that an outdated result was
    // applied.
    model.setSearchFilter({DQMemberFilter::Title, QStringLiteral("it")});
    model.setSearchFilter({DQMemberFilter::Title, QStringLiteral("'")});
    EXPECT_TRUE(dqtest::spinUntil([&] { return m_store->appliedFilter() == m_store->filter(); }));
    // The applied filter already matches here. The extra wait gives a late result of the first
    // search time to come in, where it would show as a third reset.
    dqtest::spinFor(std::chrono::milliseconds(20));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(rowTexts(model), (QStringList{"it's"}));
}
