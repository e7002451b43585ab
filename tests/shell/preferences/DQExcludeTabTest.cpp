/*
 * Drives the exclude tab inside a real preferences window and checks the ignore list behind it,
 * its saved form, the table shown and the reported events. Selecting a row of the kinds table, 0
 * for folders, 1 for files and 2 for extension groups, sets the mode, and the mode decides what
 * the entry table shows and accepts. Adding, dropping and removing all act on that mode, so tests
 * choose the kind first. Changes made outside the tab reach the table through a notification.
 */
#include "platform/DQNotificationCenter.h"
#include "results/DQResultsContextMenus.h"
#include "shell/preferences/DQAutoselectTabController.h"
#include "shell/preferences/DQExcludeTabController.h"
#include "shell/preferences/DQExcludeTypesTable.h"
#include "shell/preferences/DQExtensionsTokenField.h"
#include "shell/preferences/DQFilenamesDropView.h"
#include "shell/preferences/DQFilesAndFoldersPanel.h"
#include "shell/preferences/DQPreferencesTestSupport.h"
#include "shell/preferences/DQPreferencesWindowController.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Keeps an environment, a window opened on the exclude tab and a small set of sample items. The
// environment is declared before the controller and so outlives it.
class DQExcludeTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = std::make_unique<DQPreferencesWindowController>(env.services());
        m_controller->showWindow();
        m_controller->switchTab(DQPreferencesWindowController::kExcludeTag);
        ASSERT_TRUE(dqtest::spinUntil([this] { return !m_controller->isAnimatingFrame(); }));
        // The samples cover the cases the drop rules tell apart: a plain folder, an upper-case
        // extension, a lower-case one, a name without an extension, and a folder whose name has
        // one. Events are cleared last, so a test sees only its own.
        folder = tree().mkdir(QStringLiteral("Folder"));
        photo = tree().write(QStringLiteral("a.JPG"), "1");
        picture = tree().write(QStringLiteral("b.png"), "2");
        plain = tree().write(QStringLiteral("README"), "3");
        application = tree().mkdir(QStringLiteral("Tool.app"));
        env.events.clear();
    }

    dqtest::TempTree &tree() { return env.tree; }
    DQExcludeTabController &tab() { return *m_controller->excludeTab(); }
    DQFilenamesDropView *entries() { return tab().excludeItemsTable(); }

    // The shown list's "Value"s, or the extensions of each group.
    QStringList shownEntries()
    {
        QStringList shown;
        // Rows of the groups list carry a token field and the others plain text, so asking each
        // row for its field works in all modes without looking at the mode. A group becomes one
        // string, such as ".jpg .png".
        for (int row = 0; row < entries()->rowCount(); ++row) {
            if (DQExtensionsTokenField *field = tab().tokenFieldAt(row))
                shown.append(field->tokens().join(QLatin1Char(' ')));
            else
                shown.append(entries()->item(row, DQExcludeTabController::kPathColumn)->text());
        }
        return shown;
    }

    static QStringList values(const QVariantList &records)
    {
        // Keeps the order of the records; a record without the key gives an empty string, so the
        // number of values matches the number of records.
        QStringList found;
        for (const QVariant &record : records)
            found.append(record.toMap().value(QStringLiteral("Value")).toString());
        return found;
    }

    DQPreferencesTestEnvironment env;
    std::unique_ptr<DQPreferencesWindowController> m_controller;
    QString folder, photo, picture, plain, application;
};

TEST_F(DQExcludeTabTest, showsTheThreeKindsWithTheFolderListFirst)
{
    ASSERT_EQ(tab().excludeCategories().size(), 3);
    EXPECT_EQ(tab().excludeCategories().at(2).toMap().value(QStringLiteral("Icon")).toString(),
              QStringLiteral("PreferencesExtensions"));
    EXPECT_EQ(tab().currentIgnoreMode(), DQExcludeTabController::PathsMode);
    EXPECT_EQ(entries()->acceptType(), DQFilenamesDropView::AcceptFolders);
    // Selecting the row is all it takes: the mode, the accepted type and the entries follow at
    // once.
    tab().excludeTypesView()->selectRow(2);
    EXPECT_EQ(tab().currentIgnoreMode(), DQExcludeTabController::GroupsMode);
    EXPECT_EQ(entries()->acceptType(), DQFilenamesDropView::AcceptExtensions);
    EXPECT_EQ(entries()->rowCount(), env.ignoreList->excludeExtentionsGroups().size());
}

TEST_F(DQExcludeTabTest, dropsOnAKindRowTakeTheItemsThatFitIt)
{
    // The ignore list may already hold default entries, so the checks at the end compare against
    // these snapshots rather than fixed contents.
    const QStringList pathsBefore = values(env.ignoreList->excludePathsList());
    const QStringList filesBefore = values(env.ignoreList->excludeFilesList());
    const qsizetype groupsBefore = env.ignoreList->excludeExtentionsGroups().size();

    // An empty event means that none may be reported, even where the drop itself is accepted.
    struct Case
    {
        int row;
        QStringList dropped;
        bool accepted;
        const char *event;
    };
    // Items that don't fit the row are left out rather than failing the whole drop: row 0 takes
    // the folder out of three items, and is refused only when nothing fits. The cases run on one
    // list without a reset, so their additions pile up.
    const Case cases[] = {
        {0, {photo, picture, folder}, true, "Add Folder"},
        {0, {photo, picture}, false, ""},
        {1, {application}, true, "Add Folder"}, // a file entry, but the event goes by what is on disk
        {1, {photo}, true, "Add File"},
        {2, {application, photo, picture, photo}, true, "Add Extension"},
        {2, {plain}, true, ""}, // lands, but without an extension nothing is made
        {2, {folder}, false, ""},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.dropped.join(QLatin1Char(',')).toStdString() + " on row " + std::to_string(testCase.row));
        env.events.clear();
        // A row other than the target is selected first, row 1 for target 0 and row 0 for the
        // others, so the check after validating proves that hovering moved the selection.
        tab().excludeTypesView()->selectRow(testCase.row == 0 ? 1 : 0);
        const std::unique_ptr<QMimeData> data = dqtest::dragOf(testCase.dropped);
        // Validating and accepting are called in the order a drag uses them, and both have to give
        // the same verdict.
        EXPECT_EQ(tab().validateDrop(testCase.row, data.get()), testCase.accepted);
        if (testCase.accepted) {
            EXPECT_EQ(tab().excludeTypesView()->currentRow(), testCase.row) << "the row is chosen while hovering";
        }
        EXPECT_EQ(tab().acceptDrop(testCase.row, data.get()), testCase.accepted);
        EXPECT_EQ(env.eventLabels(),
                  testCase.event[0] ? QStringList{QString::fromUtf8(testCase.event)} : QStringList());
        for (const QVariantMap &event : env.events)
            EXPECT_EQ(event.value(QStringLiteral("ea")).toString(), QStringLiteral("Exclude List"));
    }
    // Sums up all the cases: one folder, two file entries and a single group. Refused drops and
    // the file without an extension have added nothing.
    EXPECT_EQ(values(env.ignoreList->excludePathsList()), pathsBefore + QStringList{folder});
    EXPECT_EQ(values(env.ignoreList->excludeFilesList()), filesBefore + QStringList({application, photo}));
    const QVariantList groups = env.ignoreList->excludeExtentionsGroups();
    ASSERT_EQ(groups.size(), groupsBefore + 1);
    // The four dropped items give three extensions: the photo came twice but counts once, JPG
    // became lower case, and the order is that of first appearance.
    EXPECT_EQ(groups.last().toMap().value(QStringLiteral("Extentions")).toStringList(),
              (QStringList{QStringLiteral("app"), QStringLiteral("jpg"), QStringLiteral("png")}));
}

TEST_F(DQExcludeTabTest, dropsOnTheEntryTableFollowTheListShown)
{
    const QPoint inside = entries()->viewport()->rect().center();
    const std::unique_ptr<QMimeData> files = dqtest::dragOf({photo, picture});
    EXPECT_FALSE(dqtest::dropOnto(entries(), inside, files.get())) << "the folder list takes no plain files";
    EXPECT_EQ(entries()->enteredOperation(), DQFilenamesDropView::DragOperationNone);

    // The same drag data that was refused a moment ago is accepted once the groups are shown, so
    // the kind selected makes the difference and not the files.
    tab().excludeTypesView()->selectRow(2);
    const qsizetype groupsBefore = env.ignoreList->excludeExtentionsGroups().size();
    EXPECT_TRUE(dqtest::dropOnto(entries(), inside, files.get()));
    const QVariantList groups = env.ignoreList->excludeExtentionsGroups();
    ASSERT_EQ(groups.size(), groupsBefore + 1);
    EXPECT_EQ(groups.last().toMap().value(QStringLiteral("Extentions")).toStringList(),
              (QStringList{QStringLiteral("jpg"), QStringLiteral("png")}));
    // Extensions are stored bare, while the token field shows them with a leading dot.
    EXPECT_EQ(shownEntries().last(), QStringLiteral(".jpg .png"));
    EXPECT_EQ(env.eventLabels(), QStringList{QStringLiteral("Add Extension")});
}

TEST_F(DQExcludeTabTest, aDropOnAKindRowThroughTheWindowSystemLandsInThatList)
{
    DQExcludeTypesTable *kinds = tab().excludeTypesView();
    // The drop point is the middle of row 1, so the position has to be mapped to the right kind,
    // although another row was selected before.
    const QPoint onFiles = kinds->visualRect(kinds->model()->index(1, 0)).center();
    const std::unique_ptr<QMimeData> data = dqtest::dragOf({folder, photo});
    EXPECT_TRUE(dqtest::dropOnto(kinds, onFiles, data.get()));
    EXPECT_EQ(kinds->currentRow(), 1);
    EXPECT_EQ(shownEntries().last(), photo);
    // Two pixels above the bottom edge there is no row, and a drop that hits no row is refused.
    const QPoint belowTheRows(kinds->viewport()->width() / 2, kinds->viewport()->height() - 2);
    EXPECT_FALSE(dqtest::dropOnto(kinds, belowTheRows, data.get()));
}

TEST_F(DQExcludeTabTest, editsAreSavedAsTheyAreMade)
{
    tab().addScanExcludeItems({QUrl::fromLocalFile(folder)});
    EXPECT_TRUE(values(env.savedIgnoreList().value(QStringLiteral("Directories")).toList()).contains(folder));

    // New entries go to the end, so the last row is the folder just added. The same holds for the
    // saved list, whose last record is read below.
    const int row = entries()->rowCount() - 1;
    // Changing the check state is what a click on the box does. The saved list is read straight
    // after, with no wait, so saving has to happen within the change itself.
    entries()->item(row, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(env.savedIgnoreList()
                     .value(QStringLiteral("Directories"))
                     .toList()
                     .last()
                     .toMap()
                     .value(QStringLiteral("Enabled"))
                     .toBool());

    tab().excludeTypesView()->selectRow(2);
    DQExtensionsTokenField *field = tab().tokenFieldAt(0);
    ASSERT_NE(field, nullptr);
    // Taken before typing, because the group may already hold extensions and the new one must come
    // after them.
    const QStringList before =
        env.ignoreList->excludeExtentionsGroups().first().toMap().value(QStringLiteral("Extentions")).toStringList();
    QTest::keyClicks(field->editor(), QStringLiteral(" .TIFF"));
    // Return commits the typed token. What is saved is "tiff": the dot is dropped and the letters
    // made lower case.
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(env.savedIgnoreList()
                  .value(QStringLiteral("ExtentionsGroups"))
                  .toList()
                  .first()
                  .toMap()
                  .value(QStringLiteral("Extentions"))
                  .toStringList(),
              before + QStringList{QStringLiteral("tiff")});
}

TEST_F(DQExcludeTabTest, clickingIntoTheTokensOfAGroupSelectsItsRowOnlyInItsOwnTable)
{
    tab().excludeTypesView()->selectRow(2);
    ASSERT_GE(entries()->rowCount(), 2);
    entries()->selectRow(0);
    // The autoselect tab's table lives in the same window. Its selection is cleared first, so a
    // selected row there afterwards could only come from the click.
    DQFilenamesDropView *other = m_controller->autoselectTab()->autoselectItemsTable();
    other->clearSelection();

    DQExtensionsTokenField *second = tab().tokenFieldAt(1);
    const QString secondTokens = second->tokens().join(QLatin1Char(' '));
    // The click lands in the editor inside the cell, not on the table itself, so the table has to
    // find the row that holds the field. Row 0 was selected before and has to give way to row 1.
    QTest::mouseClick(second->editor(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(entries()->currentRow(), 1);
    EXPECT_EQ(entries()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(other->selectionModel()->selectedRows().isEmpty()) << "another table ignores the click";

    // The remove button goes by the selection, so this also shows that the click made row 1 the
    // one to remove.
    tab().removeButton()->click();
    EXPECT_FALSE(shownEntries().contains(secondTokens));
    EXPECT_EQ(env.eventLabels(), QStringList{QStringLiteral("Remove Extension")});
}

TEST_F(DQExcludeTabTest, theAddButtonOpensAPanelForTheKindOrStartsANewGroup)
{
    tab().addButton()->click();
    // The panel is attached to the window as a sheet and the click returns while it is open, so
    // the test can look at it and dismiss it.
    auto *panel = qobject_cast<DQFilesAndFoldersPanel *>(m_controller->window()->attachedSheet());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->choice(), DQFilesAndFoldersPanel::Choice::Folders);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    const int rowsBefore = entries()->rowCount();
    panel->reject();
    // Closing the sheet may take some turns of the event loop; only then is it certain that
    // cancelling has added no row and reported nothing.
    ASSERT_TRUE(dqtest::spinUntil([this] { return !m_controller->window()->attachedSheet(); }));
    EXPECT_EQ(entries()->rowCount(), rowsBefore);
    EXPECT_TRUE(env.events.isEmpty());

    tab().excludeTypesView()->selectRow(2);
    const int groupsBefore = entries()->rowCount();
    // A group needs no file to start from, so no panel opens: an empty group is appended and
    // selected at once. Its row number equals the earlier row count, as rows count from 0.
    tab().addButton()->click();
    EXPECT_EQ(entries()->rowCount(), groupsBefore + 1);
    EXPECT_EQ(entries()->currentRow(), groupsBefore);
    ASSERT_NE(tab().tokenFieldAt(groupsBefore), nullptr);
    EXPECT_TRUE(tab().tokenFieldAt(groupsBefore)->tokens().isEmpty());
    EXPECT_EQ(env.eventLabels(), QStringList{QStringLiteral("Add Extension")});
}

TEST_F(DQExcludeTabTest, restoringAsksFirstAndThenReplacesAllThreeLists)
{
    // Each of the three lists gets an entry of its own, so a restore that skipped one of them
    // would show.
    tab().addScanExcludeItems({QUrl::fromLocalFile(folder)});
    tab().excludeTypesView()->selectRow(1);
    tab().addScanExcludeItems({QUrl::fromLocalFile(photo)});
    tab().excludeTypesView()->selectRow(2);
    tab().createExtensionsGroupFromFiles({QUrl::fromLocalFile(picture)});
    const QVariantList paths = env.ignoreList->excludePathsList();
    const QVariantList files = env.ignoreList->excludeFilesList();
    const QVariantList groups = env.ignoreList->excludeExtentionsGroups();

    tab().restoreButton()->click();
    ASSERT_NE(dqtest::attachedAlert(m_controller->window()), nullptr);
    // Pressing the other button must leave all three lists exactly as in the snapshots; the second
    // round presses the default one.
    ASSERT_TRUE(dqtest::answerAlert(m_controller->window(), false));
    EXPECT_EQ(env.ignoreList->excludePathsList(), paths);
    EXPECT_EQ(env.ignoreList->excludeFilesList(), files);
    EXPECT_EQ(env.ignoreList->excludeExtentionsGroups(), groups);

    tab().restoreButton()->click();
    ASSERT_TRUE(dqtest::answerAlert(m_controller->window(), true));
    const std::optional<QVariantMap> shipped = env.ignoreList->defaultIgnoreList();
    ASSERT_TRUE(shipped.has_value());
    EXPECT_EQ(env.ignoreList->excludePathsList(), shipped->value(QStringLiteral("Directories")).toList());
    EXPECT_EQ(env.ignoreList->excludeFilesList(), shipped->value(QStringLiteral("FilePathes")).toList());
    EXPECT_EQ(env.ignoreList->excludeExtentionsGroups(), shipped->value(QStringLiteral("ExtentionsGroups")).toList());
    // The groups are still the kind selected, so the row count is compared with the shipped
    // groups.
    EXPECT_EQ(entries()->rowCount(), shipped->value(QStringLiteral("ExtentionsGroups")).toList().size());
}

TEST_F(DQExcludeTabTest, anEntryAddedFromTheResultsShowsWhileItsListIsShown)
{
    // Adding to the ignore list directly doesn't change the table; only the notification makes the
    // tab read the list again. The post comes after the entry is in, or the reload would miss it.
    env.ignoreList->addToExcludePathsList({{QStringLiteral("Value"), folder}, {QStringLiteral("Enabled"), true}});
    EXPECT_FALSE(shownEntries().contains(folder));
    DQNotificationCenter::defaultCenter().post(DQResultsContextMenus::itemsAddedToIgnoreListNotification);
    EXPECT_TRUE(shownEntries().contains(folder));
}

} // namespace

namespace {

// The rules may be added to, and the notice posted, on a worker; the table still changes only on
// the main thread.
using DQExcludeTabThreadTest = DQExcludeTabTest;

// Both the entry and the post come from a worker, so the table can't be refreshed within the post
// itself and has to wait for the main thread.
TEST_F(DQExcludeTabThreadTest, anEntryAddedOnAnotherThreadShowsOnceTheMainThreadRuns)
{
    std::thread worker([this] {
        env.ignoreList->addToExcludePathsList({{QStringLiteral("Value"), folder}, {QStringLiteral("Enabled"), true}});
        DQNotificationCenter::defaultCenter().post(DQResultsContextMenus::itemsAddedToIgnoreListNotification);
    });
    // Joining first means that the worker has finished with the list before the main thread reads
    // it. The event loop then has to run before the row appears, hence the spin instead of a
    // direct check.
    worker.join();
    EXPECT_TRUE(dqtest::spinUntil([this] { return shownEntries().contains(folder); }));
}

} // namespace
