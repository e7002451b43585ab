/*
 * Drives the autoselect tab inside a real preferences window and checks the stored list, the table
 * shown, the alerts and the reported events. Entries go in through the tab's own add, drop or
 * conflict calls, and a clash with a stored entry opens an alert on the window that the test then
 * answers. An answer has to come before the result is read, since a clashing entry waits for it.
 * Each test seeds the list it needs directly, which raises neither alerts nor events.
 */
#include "selection/DQAutoselectLists.h"
#include "shell/preferences/DQAutoselectTabController.h"
#include "shell/preferences/DQFilenamesDropView.h"
#include "shell/preferences/DQPreferencesTestSupport.h"
#include "shell/preferences/DQPreferencesWindowController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using Category = DQAutoselectCategory;

// Every test gets its own environment and window, with the autoselect tab open and no events
// recorded yet. The environment is declared before the controller, so it is destroyed after it and
// the services handed to the controller outlive it.
class DQAutoselectTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = std::make_unique<DQPreferencesWindowController>(env.services());
        m_controller->showWindow();
        m_controller->switchTab(DQPreferencesWindowController::kAutoselectTag);
        // Switching tabs animates the window frame; the tests start once it has settled. The
        // events are cleared last, so opening the window and switching tabs leave nothing in the
        // labels a test compares.
        ASSERT_TRUE(dqtest::spinUntil([this] { return !m_controller->isAnimatingFrame(); }));
        env.events.clear();
    }

    DQAutoselectTabController &tab() { return *m_controller->autoselectTab(); }
    DQPreferencesWindow *window() { return m_controller->window(); }
    QString dir(const QString &name) { return env.tree.mkdir(name); }
    // The category's number doubles as the index of its tab, so the order of the tabs and the
    // values of the enum have to agree; the Never Select list is at index 1.
    void showList(Category category) { tab().autoselectCategoriesTabView()->setCurrentIndex(int(category)); }

    // Stores entries as they would have been added before.
    void store(const QList<DQAutoselectListItem> &items)
    {
        // Replaces the whole list, entries of both categories included, so a loop can call it to
        // start each round afresh. It bypasses the clash checks that add() goes through.
        QVariantList list;
        for (const DQAutoselectListItem &item : items)
            list.append(item.userDefaultValue());
        tab().autoselectList().setAutoselectList(list);
    }
    void add(Category category, const QStringList &paths)
    {
        // The add call takes no category: the list shown decides where the entries go, so it has
        // to be switched first.
        showList(category);
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        tab().addAutoselectItemsURLs(urls);
    }
    QStringList paths(Category category)
    {
        QStringList found;
        // Reads the stored list rather than the table, so it also sees entries of the list that
        // isn't shown. A list that was never set counts as empty, and the stored order is kept.
        for (const QVariant &entry : tab().autoselectList().list().value_or(QVariantList())) {
            const DQAutoselectListItem item(entry.toMap());
            if (item.category() == category)
                found.append(item.path());
        }
        return found;
    }
    QMessageBox *alert() { return dqtest::attachedAlert(window()); }
    QString buttonText(bool defaultButton)
    {
        // An alert has to be open, because its pointer is used unchecked; callers assert that
        // first. A button that isn't found gives an empty text, which then fails the caller's
        // comparison.
        const auto *button = alert()->findChild<QAbstractButton *>(
            defaultButton ? DQPreferencesAlert::DefaultButtonName : DQPreferencesAlert::AlternateButtonName);
        return button ? button->text() : QString();
    }

    DQPreferencesTestEnvironment env;
    std::unique_ptr<DQPreferencesWindowController> m_controller;
};

TEST_F(DQAutoselectTabTest, entriesWithoutAClashGoInAtOnceAndAreSaved)
{
    // Starting from an empty list rules out clashes, so both entries land without a question, in
    // the order given. The two are reported as a single event, not one each.
    store({});
    const QString folder = dir(QStringLiteral("Folder"));
    const QString file = env.tree.write(QStringLiteral("Folder2/x.txt"), "x");
    add(DQAutoselectCategoryNever, {folder, file});
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(paths(DQAutoselectCategoryNever), (QStringList{folder, file}));
    EXPECT_EQ(tab().shownItems().size(), 2);
    EXPECT_EQ(tab().autoselectItemsTable()->rowCount(), 2);
    EXPECT_EQ(env.eventLabels(), QStringList{QStringLiteral("Never Select Added")});
    // A second defaults object on the same file reads what was written there, not what the tab
    // holds in memory. The write may come a little later, hence the wait.
    ASSERT_TRUE(dqtest::spinUntil([this] {
        DQUserDefaults reread(env.defaults.filePath());
        return reread.arrayForKey(DQAutoselectLists::kAutoselectListKey).size() == 2;
    })) << "the list is on disk without waiting for the quit";
}

TEST_F(DQAutoselectTabTest, thePathAlreadyInTheListIsReplacedAtTheEndEnabledWithoutItsLinkedPath)
{
    const QString first = dir(QStringLiteral("First"));
    const QString second = dir(QStringLiteral("Second"));
    // The old entry differs from a fresh one in both its flag and its linked path, so the checks
    // below can tell a new entry from one that was merely moved. The order goes from First, Second
    // to Second, First.
    DQAutoselectListItem old(first, DQAutoselectCategoryAlways);
    old.setEnabled(false);
    old.setLinkedPath(QStringLiteral("/elsewhere"));
    store({old, DQAutoselectListItem(second, DQAutoselectCategoryAlways)});
    add(DQAutoselectCategoryAlways, {first});
    EXPECT_EQ(alert(), nullptr);
    const QList<DQAutoselectListItem> shown = tab().shownItems();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last().path(), first);
    EXPECT_TRUE(shown.last().enabled());
    EXPECT_TRUE(shown.last().linkedPath().isNull());
}

TEST_F(DQAutoselectTabTest, aPathInTheOtherListMovesOnlyWhenTheUserSwitchesLists)
{
    const QString folder = dir(QStringLiteral("Shared"));
    // The list is stored anew in each round, so the second round starts with the folder in the
    // Always Select list again whatever the first answer did.
    for (const bool switchList : {false, true}) {
        SCOPED_TRACE(switchList);
        store({DQAutoselectListItem(folder, DQAutoselectCategoryAlways)});
        add(DQAutoselectCategoryNever, {folder});
        ASSERT_NE(alert(), nullptr);
        EXPECT_TRUE(alert()->isVisible());
        EXPECT_EQ(alert()->windowModality(), Qt::WindowModal) << "a sheet, not a modal loop";
        EXPECT_EQ(alert()->text(), QStringLiteral("“Shared” is already in the Always Select list."));
        EXPECT_EQ(buttonText(true), QStringLiteral("Cancel"));
        EXPECT_EQ(buttonText(false), QStringLiteral("Switch List"));
        // The flag passed here presses the default button when true. That button is Cancel in this
        // alert, so switching lists needs false, hence the negation.
        ASSERT_TRUE(dqtest::answerAlert(window(), !switchList));
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(paths(DQAutoselectCategoryAlways), switchList ? QStringList() : QStringList{folder});
        EXPECT_EQ(paths(DQAutoselectCategoryNever), switchList ? QStringList{folder} : QStringList());
    }
    // The last round switched lists and the Never Select list is still shown, so the first row is
    // the moved entry.
    EXPECT_TRUE(tab().shownItems().first().enabled());
}

TEST_F(DQAutoselectTabTest, anEntryInsideANeverSelectFolderIsAddedOnlyWhenTheUserSaysAddAnyway)
{
    const QString never = dir(QStringLiteral("Never"));
    const QString inside = dir(QStringLiteral("Never/Inside"));
    for (const bool addAnyway : {false, true}) {
        SCOPED_TRACE(addAnyway);
        store({DQAutoselectListItem(never, DQAutoselectCategoryNever)});
        // The new folder lies below a stored one of the other list. The paths differ, so this is a
        // different clash from the same path being in both lists, with its own text and buttons.
        add(DQAutoselectCategoryAlways, {inside});
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->text(), QStringLiteral("The item is inside “Never”, which is in the Never Select list."));
        EXPECT_TRUE(alert()->informativeText().contains(QStringLiteral("“Never”")));
        EXPECT_EQ(buttonText(true), QStringLiteral("Add Anyway"));
        // Here the default button is Add Anyway, so the flag goes in as it is, unlike in the alert
        // for a path in the other list, where the default is Cancel.
        ASSERT_TRUE(dqtest::answerAlert(window(), addAnyway));
        EXPECT_EQ(paths(DQAutoselectCategoryAlways), addAnyway ? QStringList{inside} : QStringList());
        // Whatever the answer, the enclosing folder stays in the Never Select list: adding anyway
        // leaves both entries side by side.
        EXPECT_EQ(paths(DQAutoselectCategoryNever), QStringList{never});
    }
}

// The number of new folders decides how many are added, and with it which of the two wordings the
// alert must show.
struct TextCase
{
    int newFolders;
    const char *message;
};

TEST_F(DQAutoselectTabTest, oneClashingNewEntryGetsTheSingularTextsHoweverManyStoredEntriesItMeets)
{
    const TextCase cases[] = {
        {1, "The folder holds items of the Always Select list."},
        {2, "Some of the folders hold items of the Always Select list."},
    };
    const QString one = dir(QStringLiteral("One"));
    const QString two = dir(QStringLiteral("Two"));
    // One holds two stored entries and Two holds one. Adding only One therefore meets two stored
    // entries yet must give the singular text, so the wording can't be chosen by counting the
    // stored side.
    const QList<DQAutoselectListItem> stored{
        DQAutoselectListItem(dir(QStringLiteral("One/a")), DQAutoselectCategoryAlways),
        DQAutoselectListItem(dir(QStringLiteral("One/b")), DQAutoselectCategoryAlways),
        DQAutoselectListItem(dir(QStringLiteral("Two/c")), DQAutoselectCategoryAlways)};
    for (const TextCase &testCase : cases) {
        SCOPED_TRACE(testCase.newFolders);
        store(stored);
        add(DQAutoselectCategoryNever, testCase.newFolders == 1 ? QStringList{one} : QStringList{one, two});
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->text(), QString::fromUtf8(testCase.message));
        ASSERT_TRUE(dqtest::answerAlert(window(), true));
        EXPECT_EQ(paths(DQAutoselectCategoryNever).size(), testCase.newFolders);
        EXPECT_EQ(paths(DQAutoselectCategoryAlways).size(), 3) << "adding anyway keeps the stored entries";
    }
}

// The clashes are built by hand and handed straight to the alerts, so all three kinds wait at
// once. Each pair holds the new entry first and the entry it meets second.
TEST_F(DQAutoselectTabTest, theThreeKindsOfClashAreAskedInTurnAndCancellingOneDoesNotStopTheNext)
{
    store({});
    showList(DQAutoselectCategoryAlways);
    auto container = std::make_shared<DQConflictAutoselectItemsContainer>();
    const auto item = [this](const QString &name) {
        return DQAutoselectListItem(dir(name), DQAutoselectCategoryAlways);
    };
    // The kinds are filled in a different order from the one they are asked in, which is same path
    // first, then inside a folder, then holding items. The order of filling must not matter.
    container->subitemsInPrefferedListItems().append({item(QStringLiteral("sub")), item(QStringLiteral("sub/x"))});
    container->superitemsInNeverSelectListItems().append(
        {item(QStringLiteral("super/y")), item(QStringLiteral("super"))});
    container->sameitemsInAnotherListItems().append({item(QStringLiteral("same")), item(QStringLiteral("same"))});
    tab().showAlertsWithConflictItems(container);

    // Cancel on the first, Cancel on the second, Add Anyway on the third.
    QStringList asked;
    // True presses the default button, which is Cancel for the same path but Add Anyway for the
    // other two. So true, false, true means Cancel, Cancel, Add Anyway.
    for (const bool answer : {true, false, true}) {
        ASSERT_NE(alert(), nullptr);
        asked.append(alert()->text());
        ASSERT_TRUE(dqtest::answerAlert(window(), answer));
    }
    EXPECT_EQ(alert(), nullptr);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked.at(0).contains(QStringLiteral("already in the Never Select list"))) << asked.at(0).toStdString();
    EXPECT_TRUE(asked.at(1).contains(QStringLiteral("inside “super”"))) << asked.at(1).toStdString();
    EXPECT_EQ(asked.at(2), QStringLiteral("The folder holds items of the Always Select list."));
    // Only the third question was agreed to, so only its new entry is stored. Answered clashes are
    // taken out of the container, the cancelled ones too, which leaves it empty.
    EXPECT_EQ(paths(DQAutoselectCategoryAlways), QStringList{env.tree.filePath(QStringLiteral("sub"))});
    EXPECT_TRUE(container->isEmpty());
}

TEST_F(DQAutoselectTabTest, folderNamesWithPercentSignsShowAsTheyAre)
{
    // The name holds placeholders of several formatting styles. Text built by filling them in one
    // after another could put a value into the folder's own %1.
    const QString odd = dir(QStringLiteral("100% %1 %@ %d"));
    store({DQAutoselectListItem(odd, DQAutoselectCategoryAlways)});
    add(DQAutoselectCategoryNever, {odd});
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->text(), QStringLiteral("“100% %1 %@ %d” is already in the Always Select list."));
    // The first alert has to be closed before the next add, or the check below could find the old
    // one still attached.
    ASSERT_TRUE(dqtest::answerAlert(window(), true));

    const QString never = dir(QStringLiteral("50% off"));
    store({DQAutoselectListItem(never, DQAutoselectCategoryNever)});
    // The second alert names the enclosing folder in both its main and its informative text, so
    // both have to keep the percent sign.
    add(DQAutoselectCategoryAlways, {dir(QStringLiteral("50% off/inner"))});
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->text(), QStringLiteral("The item is inside “50% off”, which is in the Never Select list."));
    EXPECT_TRUE(alert()->informativeText().contains(QStringLiteral("“50% off”")));
}

TEST_F(DQAutoselectTabTest, droppedFilesAndFoldersGoToTheListShown)
{
    store({});
    // The drop carries no category either; as with adding, the list shown receives it. A plain
    // file is as welcome as a folder.
    showList(DQAutoselectCategoryNever);
    const QString folder = dir(QStringLiteral("Dropped"));
    const QString file = env.tree.write(QStringLiteral("dropped.bin"), "b");
    const std::unique_ptr<QMimeData> data = dqtest::dragOf({folder, file});
    DQFilenamesDropView *table = tab().autoselectItemsTable();
    EXPECT_TRUE(dqtest::dropOnto(table, table->viewport()->rect().center(), data.get()));
    EXPECT_EQ(paths(DQAutoselectCategoryNever), (QStringList{folder, file}));
    EXPECT_TRUE(paths(DQAutoselectCategoryAlways).isEmpty());
}

TEST_F(DQAutoselectTabTest, switchingAnEntryOffStoresItAndKeepsTheSelection)
{
    const QString a = dir(QStringLiteral("a"));
    const QString b = dir(QStringLiteral("b"));
    store({DQAutoselectListItem(a, DQAutoselectCategoryAlways), DQAutoselectListItem(b, DQAutoselectCategoryAlways)});
    showList(DQAutoselectCategoryAlways);
    // The selected row and the row switched off are different on purpose: selection has to stay on
    // row 1 while row 0 changes, even if the table is filled again after the store.
    tab().autoselectItemsTable()->selectRow(1);
    tab().autoselectItemsTable()->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(tab().shownItems().at(0).enabled());
    EXPECT_TRUE(tab().shownItems().at(1).enabled());
    const QModelIndexList selected = tab().autoselectItemsTable()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 1);
    EXPECT_EQ(env.eventLabels(), QStringList{QStringLiteral("Always Select Unchecked")});
}

TEST_F(DQAutoselectTabTest, removingTakesTheSelectedEntriesOfTheListShown)
{
    const QString a = dir(QStringLiteral("a"));
    const QString b = dir(QStringLiteral("b"));
    // The same path is in both lists. Removing it from the list shown must leave the other list's
    // entry alone, so a removal that matched by path only would fail here.
    store({DQAutoselectListItem(a, DQAutoselectCategoryNever), DQAutoselectListItem(b, DQAutoselectCategoryNever),
           DQAutoselectListItem(a, DQAutoselectCategoryAlways)});
    showList(DQAutoselectCategoryNever);
    tab().autoselectItemsTable()->selectRow(0);
    tab().removeAutoselectItemButton()->click();
    EXPECT_EQ(paths(DQAutoselectCategoryNever), QStringList{b});
    EXPECT_EQ(paths(DQAutoselectCategoryAlways), QStringList{a});
    EXPECT_EQ(env.eventLabels(), QStringList{QStringLiteral("Never Select Removed")});
}

TEST_F(DQAutoselectTabTest, theListSwitchChangesTheExplanationAndTheButtonTips)
{
    showList(DQAutoselectCategoryAlways);
    EXPECT_EQ(tab().addAutoselectItemButton()->toolTip(),
              QStringLiteral("Add files or folders to the Always Select list"));
    // The text is kept before the switch, since the check only needs it to differ, not to have a
    // certain wording.
    const QString alwaysText = tab().autoselectInformativeTextField()->text();
    showList(DQAutoselectCategoryNever);
    EXPECT_EQ(tab().currentAutoselectListIndex(), 1);
    EXPECT_EQ(tab().removeAutoselectItemButton()->toolTip(),
              QStringLiteral("Remove the selected items from the Never Select list"));
    EXPECT_NE(tab().autoselectInformativeTextField()->text(), alwaysText);
}

TEST_F(DQAutoselectTabTest, restoringAsksFirstAndKeepsTheNeverSelectList)
{
    const QString mine = dir(QStringLiteral("Mine"));
    const QString never = dir(QStringLiteral("NeverMine"));
    store({DQAutoselectListItem(mine, DQAutoselectCategoryAlways),
           DQAutoselectListItem(never, DQAutoselectCategoryNever)});
    tab().restoreButton()->click();
    // False presses the other button, which leaves the list as it was; only the default button
    // restores.
    ASSERT_TRUE(dqtest::answerAlert(window(), false));
    EXPECT_EQ(paths(DQAutoselectCategoryAlways), QStringList{mine});

    tab().restoreButton()->click();
    ASSERT_TRUE(dqtest::answerAlert(window(), true));
    // Restoring replaces the Always Select entries, so the user's own one is gone and the two
    // defaults are there, while the Never Select entry survives.
    EXPECT_FALSE(paths(DQAutoselectCategoryAlways).contains(mine));
    EXPECT_EQ(paths(DQAutoselectCategoryAlways).size(), 2) << "the two Downloads folders";
    EXPECT_EQ(paths(DQAutoselectCategoryNever), QStringList{never});
}

} // namespace
