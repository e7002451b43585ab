#include "results/DQMarkingActions.h"

#include "engine/DQFile.h"
#include "engine/DQMetaGroupID.h"
#include "results/DQFilesModel.h"
#include "results/DQFilesTableButton.h"
#include "results/DQGroupsModel.h"
#include "results/DQMenuTableView.h"
#include "results/DQMetaGroupsModel.h"
#include "results/DQResultsModelsTestSupport.h"
#include "results/DQResultsTargets.h"
#include "scan-window/SWTestAnalyticsRecorder.h"
#include "selection/DQSelectingController.h"
#include "selection/DQSelectingControllerDelegate.h"
#include "selection/DQSelectingControllerDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace dqresultstest;

namespace {

// What the selecting controller reports to the collector's side, summed (called on its queue).
class RecordingDisplay : public DQSelectingControllerDisplay
{
public:
    void shouldIncSelectedSize(qint64 size, qint64 andCount) override
    {
        // The controller adds from its queue while the test thread reads, so both sides take the
        // same lock.
        std::lock_guard lock(m_mutex);
        // The amounts are changes, not totals. Taking marks away has to arrive as negative
        // numbers, or the sums could not come back down to the files still marked.
        m_size += size;
        m_count += andCount;
    }
    void shouldDisplayWarning(const QString &, const QString &) override {}
    void shouldIncSelectedSize(qint64 size, qint64 count, const QString &, const QString &) override
    {
        // The lock is left to the shorter overload. std::mutex is not recursive, so taking it here
        // as well would hang on the call.
        shouldIncSelectedSize(size, count);
    }

    std::pair<qint64, qint64> totals() const
    {
        // Size and count are read under one lock, so the pair belongs to the same moment and never
        // mixes two reports.
        std::lock_guard lock(m_mutex);
        return {m_size, m_count};
    }

private:
    mutable std::mutex m_mutex;
    qint64 m_size = 0;
    qint64 m_count = 0;
};

// The results browser's part between the tables, the selecting controller and the actions.
class BrowserStandIn : public DQMenuTableViewDelegate, public DQSelectingControllerDelegate
{
public:
    // Not owned. The callbacks use it without a check, so it has to be set before a table or the
    // controller can call in.
    DQMarkingActions *actions = nullptr;

    bool tableView(DQMenuTableView *tableView, int row) override { return actions->tableView(tableView, row); }
    // Tells the table that no more than one group is selected, whatever the groups table shows.
    // The targets object works out the real selection for the commands.
    bool areMultipleGroupsSelectedInTableView() override { return false; }
    void showQuickLook() override {}
    void switchFileSelectionAction(QObject *sender) override { actions->switchFileSelectionAction(sender); }

    void selectingDidStarted() override {}
    void selectingDidFinished() override {}
    void selectingDidFailedForItem(const std::shared_ptr<DQFile> &item) override
    {
        // The outcome for a single file goes on to the actions, while the start and end of a run
        // are not needed by these tests.
        actions->selectingDidFailedForItem(item);
    }
    void selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &item) override
    {
        actions->selectingDidSuccessedForItem(item);
    }
};

// Returns void because the fatal ASSERT macros need a function without a return value.
void setModified(const QString &path, int year)
{
    // Qt sets file times only through an open file. Noon on 1 June UTC stays in the same year in
    // any time zone, so ages can be told apart by the year alone.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(year, 6, 1), QTime(12, 0), QTimeZone::utc()),
                                 QFileDevice::FileModificationTime));
}

// Three groups with copies of known ages (the year of each copy's modification):
//   doc%1   a/1 2001, a/2 2020, b 2010       document, 4000 bytes
//   pic%@   a/3 2005, c 2015                 picture, 3000 bytes
//   song    b/s 2003, d 2012                 music, 5000 bytes
// The names hold format directives, which the last-copy question must show as they are; one copy
// of each has a copy-like name, for the rule chain to mark.
void writeMarkingTree(dqtest::TempTree &tree)
{
    // Contents come first and ages last, since writing to a file gives it a new modification time.
    // The sizes differ from group to group, and the copies within a group share one.
    TreeWriter writer(tree);
    writer.copies({"root/a/1/doc%1.txt", "root/a/2/doc%1.txt", "root/b/doc%1 copy.txt"}, 4000);
    writer.copies({"root/a/3/pic%@.jpg", "root/c/pic%@ copy.jpg"}, 3000);
    writer.copies({"root/b/s/song.mp3", "root/d/song copy.mp3"}, 5000);
    const std::pair<const char *, int> ages[] = {{"root/a/1/doc%1.txt", 2001},    {"root/a/2/doc%1.txt", 2020},
                                                 {"root/b/doc%1 copy.txt", 2010}, {"root/a/3/pic%@.jpg", 2005},
                                                 {"root/c/pic%@ copy.jpg", 2015}, {"root/b/s/song.mp3", 2003},
                                                 {"root/d/song copy.mp3", 2012}};
    for (const auto &[relative, year] : ages)
        setModified(tree.filePath(QString::fromUtf8(relative)), year);
}

class DQMarkingActionsTest : public ScannedTreeTest
{
protected:
    void SetUp() override
    {
        // Three duplicate groups are expected from the tree. The fatal check ends SetUp here if
        // the scan fails, before models are built on the store.
        ASSERT_NO_FATAL_FAILURE(scan(writeMarkingTree, 3));
        m_categoriesModel = std::make_unique<DQMetaGroupsModel>(m_store);
        m_groupsModel = std::make_unique<DQGroupsModel>(m_store, *m_settings.preferences);
        m_filesModel = std::make_unique<DQFilesModel>(m_store);

        auto *layout = new QHBoxLayout(&m_window);
        m_cats = new DQMenuTableView(QStringLiteral("catsTable"));
        m_groups = new DQMenuTableView(QStringLiteral("groupsTable"));
        m_files = new DQMenuTableView(QStringLiteral("filesTable"));
        // The models go into the tables before the targets object is built, because it takes both
        // and turns table rows into the models' groups and files.
        m_cats->setModel(m_categoriesModel.get());
        m_groups->setModel(m_groupsModel.get());
        m_files->setModel(m_filesModel.get());
        for (DQMenuTableView *table : {m_cats, m_groups, m_files}) {
            table->setDelegate(&m_browser);
            layout->addWidget(table);
        }
        m_targets = std::make_unique<DQResultsTargets>(DQResultsTargets::Tables{m_cats, m_categoriesModel.get(),
                                                                                m_groups, m_groupsModel.get(), m_files,
                                                                                m_filesModel.get()},
                                                       m_store);
        m_selecting = std::make_shared<DQSelectingController>();
        m_actions = std::make_unique<DQMarkingActions>(*m_targets, m_selecting, &m_window);
        // Points the stored "don't warn" choice and the animation switch at the test's own
        // defaults, so a test can set them and read them back.
        m_actions->setUserDefaults(&m_settings.defaults);
        m_browser.actions = m_actions.get();
        m_selecting->setDelegate(&m_browser);
        m_selecting->setDisplay(&m_display);
        m_window.resize(1200, 400);
        m_window.show();
        // Lets the window lay out its tables. Clicks are aimed at the centre of a row's visual
        // rectangle, which has no proper size before that.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        drain();
        m_selecting->setDelegate(nullptr);
        m_selecting->setDisplay(nullptr);
    }

    // Lets the marking queue finish and the main thread take in what it published.
    void drain()
    {
        // Spins the event loop instead of blocking, because results published to the main thread
        // can only come in while it runs.
        ASSERT_TRUE(dqtest::spinUntil([this] { return !m_selecting->isBusy(); }));
        dqtest::spinFor(std::chrono::milliseconds(10));
    }

    std::shared_ptr<DQFile> file(const QString &relative) const
    {
        // The search goes through the store's whole list of groups and not through the table, so a
        // file is found even while a search filter hides its group. A path that is not there
        // records a failure and gives null.
        const QString path = m_tree.filePath(QStringLiteral("root/") + relative);
        for (const std::shared_ptr<DQGroup> &group : m_store->allDuplicatesGroups()) {
            for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot()) {
                if (member->path() == path)
                    return member;
            }
        }
        ADD_FAILURE() << "no member " << qPrintable(relative);
        return nullptr;
    }

    // The three groups are looked up by a member's path and not by row, so a change in sorting or
    // filtering cannot make a test check the wrong one.
    std::shared_ptr<DQGroup> doc() const { return file(QStringLiteral("a/1/doc%1.txt"))->parentGroup(); }
    std::shared_ptr<DQGroup> pic() const { return file(QStringLiteral("a/3/pic%@.jpg"))->parentGroup(); }
    std::shared_ptr<DQGroup> song() const { return file(QStringLiteral("b/s/song.mp3"))->parentGroup(); }

    // The marked members of every group, as paths below the tree's root, sorted.
    QStringList marked() const
    {
        // The slash belongs to the cut-off part: from ".../root/a/1/doc%1.txt" remains
        // "a/1/doc%1.txt".
        const QString root = m_tree.filePath(QStringLiteral("root")) + QLatin1Char('/');
        QStringList paths;
        for (const std::shared_ptr<DQGroup> &group : m_store->allDuplicatesGroups()) {
            for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot()) {
                if (member->needToRemove())
                    paths.append(member->path().mid(root.size()));
            }
        }
        // Sorting takes the order of groups and members out of the comparison. Expected lists have
        // to be written in plain text order too.
        paths.sort();
        return paths;
    }

    // Selects the groups in the groups table, and lists their members as the browser would.
    void selectGroups(const QList<std::shared_ptr<DQGroup>> &groups)
    {
        QItemSelectionModel *selection = m_groups->selectionModel();
        // The old selection is cleared once, and then each row is added. Clearing with every row
        // would leave just the last group selected.
        selection->clearSelection();
        for (const std::shared_ptr<DQGroup> &group : groups) {
            const int row = m_groupsModel->rowOfKey(group.get());
            ASSERT_GE(row, 0);
            selection->select(m_groupsModel->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Nothing in the fixture links the groups table to the files table, so the members are
        // listed by hand, after the selection is complete.
        m_filesModel->setGroups(m_targets->selectedGroups());
        QCoreApplication::processEvents();
    }

    QPoint fileRowCentre(const std::shared_ptr<DQFile> &member) const
    {
        const int row = m_filesModel->rowOfKey(member.get());
        // A file can only be clicked while its group is listed. A row of -1 here means that
        // selectGroups() was not called for it.
        EXPECT_GE(row, 0);
        return m_files->visualRect(m_filesModel->index(row, 0)).center();
    }

    // A click on the file's row (its check box) with the keys held, and the toggle it sends.
    void clickCheckBox(const std::shared_ptr<DQFile> &member, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The position is in viewport coordinates, as visualRect() gives them, so the event goes
        // to the viewport and not to the table's frame.
        QTest::mouseClick(m_files->viewport(), Qt::LeftButton, modifiers, fileRowCentre(member));
        // A null sender means that no check box widget names the file, so the actions go by the
        // row just clicked, together with the keys held.
        m_actions->switchFileSelectionAction(nullptr);
        // The keys held go with the next input event: let it hold none.
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    static void rightClick(DQMenuTableView *table, const QPoint &position)
    {
        // Sent straight to the viewport with both the local and the global position, as a real
        // right click would carry them. The table finds the clicked row from the local one.
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, table->viewport()->mapToGlobal(position));
        QApplication::sendEvent(table->viewport(), &event);
    }

    static QPoint rowCentre(DQMenuTableView *table, int row)
    {
        return table->visualRect(table->model()->index(row, 0)).center();
    }

    // Null when no question is open, which the tests use as an answer of its own. Each question is
    // a new box, so the pointer has to be fetched again after one is answered.
    QMessageBox *alert() const { return m_window.findChild<QMessageBox *>(QStringLiteral("lastCopyAlert")); }

    std::pair<qint64, qint64> markedTotals() const
    {
        // Counted afresh from the marks, without using what the controller reported, so it can
        // serve as the check on the recorded totals.
        qint64 size = 0;
        qint64 count = 0;
        for (const std::shared_ptr<DQGroup> &group : m_store->allDuplicatesGroups()) {
            for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot()) {
                if (member->needToRemove()) {
                    size += qint64(member->sizeOnDisk());
                    ++count;
                }
            }
        }
        return {size, count};
    }

    // The order of these members matters, since they are destroyed from the last to the first. The
    // actions and the targets go before the window, the window takes its child tables with it, and
    // the models the tables show go last.
    std::unique_ptr<DQMetaGroupsModel> m_categoriesModel;
    std::unique_ptr<DQGroupsModel> m_groupsModel;
    std::unique_ptr<DQFilesModel> m_filesModel;
    QWidget m_window;
    DQMenuTableView *m_cats = nullptr;
    DQMenuTableView *m_groups = nullptr;
    DQMenuTableView *m_files = nullptr;
    std::unique_ptr<DQResultsTargets> m_targets;
    RecordingDisplay m_display;
    BrowserStandIn m_browser;
    std::shared_ptr<DQSelectingController> m_selecting;
    std::unique_ptr<DQMarkingActions> m_actions;
};

} // namespace

// --- one file ---

TEST_F(DQMarkingActionsTest, checkBoxReturnAndCtrlDigitToggleTheClickedElseTheSelectedFile)
{
    selectGroups({doc()});
    // With a single group listed the rows start with a file. With two or more, row 0 is a grouping
    // row, and these indexes would no longer fit.
    const std::shared_ptr<DQFile> first = m_filesModel->fileAt(0);
    const std::shared_ptr<DQFile> second = m_filesModel->fileAt(1);

    clickCheckBox(second);
    drain();
    EXPECT_TRUE(second->needToRemove());
    clickCheckBox(second);
    drain();
    EXPECT_FALSE(second->needToRemove());

    // The keyboard acts on the selected row; the clicked row is gone by then.
    m_files->selectionModel()->setCurrentIndex(m_filesModel->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The key press goes through the table and its delegate to the same toggle as the check box,
    // only with the selected row in place of a clicked one.
    QTest::keyClick(m_files, Qt::Key_Return);
    drain();
    EXPECT_TRUE(first->needToRemove());

    // Ctrl with a digit selects the file of that number and toggles it. Two of the three copies
    // are now marked, so the question about the last copy does not come up.
    QTest::keyClick(m_files, Qt::Key_2, Qt::ControlModifier);
    drain();
    EXPECT_EQ(m_targets->selectedFile(), second);
    EXPECT_TRUE(second->needToRemove());

    // A check box widget names its own row's file, before the selection.
    DQFilesTableButton checkBox;
    checkBox.setObjectValue(first);
    // The selection is on the second file while the check box names the first. Only the first
    // loses its mark, which shows which of the two counts more.
    m_actions->switchFileSelectionAction(&checkBox);
    drain();
    EXPECT_FALSE(first->needToRemove());
    EXPECT_TRUE(second->needToRemove());
}

TEST_F(DQMarkingActionsTest, altClickAndTheFilesMenuKeepOnlyThisCopy)
{
    selectGroups({doc()});
    // Alt turns the click into "keep only this": of the three copies the clicked one stays and the
    // two others are marked.
    clickCheckBox(file("b/doc%1 copy.txt"), Qt::AltModifier);
    drain();
    EXPECT_EQ(marked(), QStringList({"a/1/doc%1.txt", "a/2/doc%1.txt"}));

    // Without Alt the same click toggles again.
    clickCheckBox(file("a/1/doc%1.txt"));
    drain();
    EXPECT_EQ(marked(), QStringList({"a/2/doc%1.txt"}));

    // The files menu's keep-only-this acts on the right-clicked file.
    rightClick(m_files, fileRowCentre(file("a/2/doc%1.txt")));
    // Before this only a/2 is marked. The command clears that mark and sets the two others, so it
    // decides the whole group anew instead of adding to the marks.
    m_actions->selectAllButFileAction();
    drain();
    EXPECT_EQ(marked(), QStringList({"a/1/doc%1.txt", "b/doc%1 copy.txt"}));
}

TEST_F(DQMarkingActionsTest, filesThatMayNotBeSwitchedAreLeftAlone)
{
    struct Case
    {
        const char *name;
        // Puts the file into one state in which it may not be switched. The states are tried one
        // at a time, so each has to be enough to block the click.
        std::function<void(DQFile &)> spoil;
    };
    const Case cases[] = {
        {"remove forbidden", [](DQFile &f) { f.setRemoveForbidden(true); }},
        {"removed outside", [](DQFile &f) { f.setWasRemovedOutside(true); }},
        {"flying to the collector", [](DQFile &f) { f.setTempRemoveForbidden(true); }},
    };
    selectGroups({doc()});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<DQFile> member = file("a/1/doc%1.txt");
        c.spoil(*member);
        // The plain toggle and the Alt click take different ways through the actions, so both have
        // to refuse the file.
        clickCheckBox(member);
        clickCheckBox(member, Qt::AltModifier);
        drain();
        EXPECT_TRUE(marked().isEmpty());
        // The next case uses the same file, so the flags are taken back here. Otherwise an earlier
        // state would hide a missing check for a later one.
        member->setRemoveForbidden(false);
        member->setWasRemovedOutside(false);
        member->setTempRemoveForbidden(false);
    }
    // Not even a pair of reports that cancel out in the marks may have changed the sums for a
    // refused file.
    EXPECT_EQ(m_display.totals(), std::make_pair(qint64(0), qint64(0)));
}

// The toggle goes by the mark shown; while a run is queued that mark is about to change.
TEST_F(DQMarkingActionsTest, toggleIsRefusedWhileAMarkingRunIsQueued)
{
    selectGroups({doc()});
    // Holds the controller's queue with a job that waits for this promise, which keeps the
    // controller busy for as long as the test needs.
    std::promise<void> release;
    // A shared future can be copied into the job, while a plain one can only be moved, and a
    // queued function may need to be copied.
    std::shared_future<void> released = release.get_future().share();
    m_selecting->runOnQueue([released] { released.wait(); });
    clickCheckBox(file("a/1/doc%1.txt"));
    // Released only after the click, so the click surely met a busy queue. It also has to come
    // before the drain, which would otherwise wait for a job that cannot end.
    release.set_value();
    drain();
    EXPECT_TRUE(marked().isEmpty());

    // The same click on an idle queue marks the file, so it was the queued run that stopped the
    // first one. The refused click was dropped and not kept for later, or the file would be marked
    // already.
    clickCheckBox(file("a/1/doc%1.txt"));
    drain();
    EXPECT_EQ(marked(), QStringList({"a/1/doc%1.txt"}));
}

TEST_F(DQMarkingActionsTest, lastCopyQuestionKeepsOrMarksAndCanBeSuppressed)
{
    // The group has two copies. Marking the one in c leaves a/3 as the last, and the click on that
    // one brings up the question.
    selectGroups({pic()});
    const std::shared_ptr<DQFile> kept = file("a/3/pic%@.jpg");
    clickCheckBox(file("c/pic%@ copy.jpg"));
    drain();
    clickCheckBox(kept);
    drain();

    // The question does not block: the click returns while the box is open, and the file stays
    // unmarked until a button is pressed. That lets the test look at the box and answer it.
    QMessageBox *question = alert();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    // The group's name goes in as it stands, directives and all.
    EXPECT_TRUE(question->text().contains(QStringLiteral("“pic%@"))) << qPrintable(question->text());
    auto *keep = question->findChild<QPushButton *>(QStringLiteral("keepButton"));
    auto *select = question->findChild<QPushButton *>(QStringLiteral("selectForRemovalButton"));
    auto *dontWarn = question->findChild<QCheckBox *>(QStringLiteral("dontWarnCheckBox"));
    ASSERT_TRUE(keep && select && dontWarn);
    EXPECT_EQ(keep->text(), "Keep");
    EXPECT_EQ(select->text(), "Mark for Removal");
    // Return therefore marks the file, it does not keep it.
    EXPECT_EQ(question->defaultButton(), select);

    // Keep: nothing marked, nothing stored, even with the box ticked.
    dontWarn->setChecked(true);
    // The ticked box counts only together with marking. If Keep stored it too, later last copies
    // would be marked without a question after the user had just declined.
    keep->click();
    drain();
    EXPECT_FALSE(kept->needToRemove());
    EXPECT_FALSE(m_settings.defaults.contains(DQMarkingActions::dontWarnAllFilesSelectionKey));
    EXPECT_FALSE(alert());

    // Mark with the box ticked: marked, and never asked again.
    clickCheckBox(kept);
    drain();
    // A second question shows that Keep changed nothing lasting. The first box is no longer found
    // by name, so this is a new one.
    question = alert();
    ASSERT_TRUE(question);
    question->findChild<QCheckBox *>(QStringLiteral("dontWarnCheckBox"))->setChecked(true);
    question->findChild<QPushButton *>(QStringLiteral("selectForRemovalButton"))->click();
    drain();
    EXPECT_TRUE(kept->needToRemove());
    EXPECT_TRUE(m_settings.defaults.boolForKey(DQMarkingActions::dontWarnAllFilesSelectionKey));

    // The click takes the mark off and the next one sets it again. That makes a/3 the last copy
    // once more, now marked straight away with no box.
    clickCheckBox(kept);
    drain();
    EXPECT_FALSE(kept->needToRemove());
    clickCheckBox(kept);
    drain();
    EXPECT_FALSE(alert());
    EXPECT_TRUE(kept->needToRemove());
    EXPECT_EQ(marked(), QStringList({"a/3/pic%@.jpg", "c/pic%@ copy.jpg"}));
}

TEST_F(DQMarkingActionsTest, markWithoutTheBoxAsksAgainNextTime)
{
    selectGroups({pic()});
    const std::shared_ptr<DQFile> kept = file("a/3/pic%@.jpg");
    clickCheckBox(file("c/pic%@ copy.jpg"));
    drain();
    clickCheckBox(kept);
    drain();
    ASSERT_TRUE(alert());
    alert()->findChild<QPushButton *>(QStringLiteral("selectForRemovalButton"))->click();
    drain();
    EXPECT_TRUE(kept->needToRemove());
    // The key is not written at all, not even as false, so the defaults hold nothing until the
    // user makes the choice.
    EXPECT_FALSE(m_settings.defaults.contains(DQMarkingActions::dontWarnAllFilesSelectionKey));

    clickCheckBox(kept);
    drain();
    clickCheckBox(kept);
    drain();
    // The question is open and unanswered here, so the file has to be unmarked still.
    EXPECT_TRUE(alert());
    EXPECT_FALSE(kept->needToRemove());
}

// --- the folder-level control ---

TEST_F(DQMarkingActionsTest, folderLevelSegmentsActOnTheSelectedGroups)
{
    struct Case
    {
        int segment;
        const char *label;
        QStringList marked; // empty: checked by the shape below
    };
    // By the ages in the tree, "newest" keeps a/2 (2020) and c (2015) and marks the rest of the
    // two groups, while "oldest" keeps a/1 (2001) and a/3 (2005). Segments 3 and 0 promise no
    // particular copy, so they are checked by counts. Labels are compared exactly, down to the
    // space at the end of one of them.
    const Case cases[] = {
        {1, "Folder Level \u2013 Newest", {"a/1/doc%1.txt", "a/3/pic%@.jpg", "b/doc%1 copy.txt"}},
        {2, "Folder Level \u2013 Oldest", {"a/2/doc%1.txt", "b/doc%1 copy.txt", "c/pic%@ copy.jpg"}},
        {3, "Folder Level \u2013 Any ", {}},
        {0, "Folder Level \u2013 Auto", {}},
    };
    selectGroups({doc(), pic()});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.segment);
        // A new recorder for each segment, so the event counts below start from zero each time.
        SWTestAnalyticsRecorder events;
        m_actions->manualSelectionAction(c.segment);
        drain();
        ASSERT_EQ(events.events.size(), 1);
        EXPECT_EQ(events.events[0].value("ec"), "Scan Results");
        EXPECT_EQ(events.events[0].value("ea"), "Auto Select");
        EXPECT_EQ(events.events[0].value("el").toString(), QString::fromUtf8(c.label));
        EXPECT_EQ(events.events[0].value("ev").toInt(), 1);
        if (!c.marked.isEmpty()) {
            EXPECT_EQ(marked(), c.marked);
        }
        // Each selected group keeps at least one copy; the unselected one is never touched.
        EXPECT_LT(doc()->filesToRemoveCount(), 3);
        EXPECT_LT(pic()->filesToRemoveCount(), 2);
        EXPECT_EQ(song()->filesToRemoveCount(), 0);
        // Keeping any one copy marks the rest: 3 - 1 = 2 in the documents and 2 - 1 = 1 in the
        // pictures.
        if (c.segment == 3) {
            EXPECT_EQ(doc()->filesToRemoveCount(), 2);
            EXPECT_EQ(pic()->filesToRemoveCount(), 1);
        }

        // Clears the marks for the next segment and is checked itself: it sends a second event
        // with its own action name.
        m_actions->deselectGroupsFromListAction();
        drain();
        EXPECT_TRUE(marked().isEmpty());
        ASSERT_EQ(events.events.size(), 2);
        EXPECT_EQ(events.events[1].value("ea"), "Remove Selection");
        EXPECT_EQ(events.events[1].value("el"), "Folder Level");
    }

    SWTestAnalyticsRecorder events;
    // The segments run from 0 to 3. Numbers outside that range must neither mark nor send an
    // event, so the range has to be checked before the report.
    m_actions->manualSelectionAction(4);
    m_actions->manualSelectionAction(-1);
    drain();
    EXPECT_TRUE(events.events.isEmpty());
    EXPECT_TRUE(marked().isEmpty());
}

TEST_F(DQMarkingActionsTest, withNoGroupSelectedTheFolderLevelControlOnlyReports)
{
    SWTestAnalyticsRecorder events;
    m_actions->manualSelectionAction(3);
    m_actions->deselectGroupsFromListAction();
    drain();
    // One event for each of the two commands, although there was no group for them to act on. The
    // report does not depend on finding a target.
    EXPECT_EQ(events.events.size(), 2);
    EXPECT_FALSE(m_selecting->isBusy());
    EXPECT_TRUE(marked().isEmpty());
}

// --- bulk commands and their scope ---

TEST_F(DQMarkingActionsTest, selectAllAndDeselectAllIgnoreTheSearchWhileKeepCommandsActOnTheListedGroups)
{
    // The filter leaves only the document group listed. The two kinds of commands differ in what
    // they do with the two hidden groups.
    m_groupsModel->setSearchFilter({DQMemberFilter::PathOrTitle, QStringLiteral("doc")});
    ASSERT_EQ(m_targets->duplicatesGroups().size(), 1);

    m_actions->autoselectAllAction();
    drain();
    // Checks the hidden groups as well, because auto-selecting works on the whole store. The
    // lookup by path still finds them under the filter.
    for (const std::shared_ptr<DQGroup> &group : {doc(), pic(), song()})
        EXPECT_GT(group->filesToRemoveCount(), 0) << qPrintable(group->name());

    m_actions->deselectAllAction();
    drain();
    EXPECT_TRUE(marked().isEmpty());

    m_actions->keepOldestFilesAction();
    drain();
    EXPECT_EQ(marked(), QStringList({"a/2/doc%1.txt", "b/doc%1 copy.txt"}));

    // There is no deselect in between. Switching from oldest to newest marks a/1 and frees a/2, so
    // a keep command sets the marks of its groups from scratch.
    m_actions->keepMostRecentFilesAction();
    drain();
    EXPECT_EQ(marked(), QStringList({"a/1/doc%1.txt", "b/doc%1 copy.txt"}));
}

TEST_F(DQMarkingActionsTest, menuCommandsActOnTheClickedCategoryOrGroups)
{
    struct Case
    {
        const char *name;
        bool onCategory; // else on the groups table
        // A pointer to the command, so the table can run the category and the group versions
        // through the same steps.
        void (DQMarkingActions::*action)();
        QStringList marked;
    };
    // In both groups the copy with the copy-like name is the younger one. Keeping the oldest or
    // auto-selecting therefore marks c and d, and keeping the newest marks a/3 and b/s. A category
    // case must leave the song alone although it is selected.
    const Case cases[] = {
        {"keep oldest of a category", true, &DQMarkingActions::keepOldestFilesMetaGroupAction, {"c/pic%@ copy.jpg"}},
        {"keep newest of a category", true, &DQMarkingActions::keepMostRecentFilesMetaGroupAction, {"a/3/pic%@.jpg"}},
        {"keep oldest of groups",
         false,
         &DQMarkingActions::keepOldestFilesGroupAction,
         {"c/pic%@ copy.jpg", "d/song copy.mp3"}},
        {"auto-select a category", true, &DQMarkingActions::autoselectFromMenuAction, {"c/pic%@ copy.jpg"}},
        {"auto-select groups",
         false,
         &DQMarkingActions::autoselectGroupFromMenuAction,
         {"c/pic%@ copy.jpg", "d/song copy.mp3"}},
        {"keep newest of groups",
         false,
         &DQMarkingActions::keepMostRecentFilesGroupAction,
         {"a/3/pic%@.jpg", "b/s/song.mp3"}},
    };
    // The pictures' row of the categories table; or, with the groups pic and song selected, a right
    // click on one of them, which stands for both.
    const auto rightClickTarget = [this](bool onCategory) {
        if (onCategory)
            rightClick(m_cats, rowCentre(m_cats, m_categoriesModel->rowOfGroupID(DQMetaGroupIDPictures)));
        else
            rightClick(m_groups, rowCentre(m_groups, m_groupsModel->rowOfKey(song().get())));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        selectGroups({pic(), song()});
        // The commands go by the clicked row, so the click has to come first, as it would when a
        // menu is opened.
        rightClickTarget(c.onCategory);
        (m_actions.get()->*c.action)();
        drain();
        EXPECT_EQ(marked(), c.marked);

        // A command uses up the click it acts on, so deselecting needs a right click of its own.
        rightClickTarget(c.onCategory);
        (m_actions.get()->*(c.onCategory ? &DQMarkingActions::deselectFromMenuAction
                                         : &DQMarkingActions::deselectGroupFromMenuAction))();
        drain();
        EXPECT_TRUE(marked().isEmpty());
    }

    // A right click on an unselected group acts on it alone; with nothing clicked nothing runs.
    selectGroups({pic()});
    rightClick(m_groups, rowCentre(m_groups, m_groupsModel->rowOfKey(doc().get())));
    // The picture group is the selected one, but only the document group gets marks. Had the click
    // been ignored, c would be in the list.
    m_actions->keepOldestFilesGroupAction();
    drain();
    EXPECT_EQ(marked(), QStringList({"a/2/doc%1.txt", "b/doc%1 copy.txt"}));
    // No right click came before these two, and the last one is used up. They must leave the marks
    // alone and not fall back to the selected group.
    m_actions->deselectGroupFromMenuAction();
    m_actions->deselectFromMenuAction();
    drain();
    EXPECT_EQ(marked(), QStringList({"a/2/doc%1.txt", "b/doc%1 copy.txt"}));
}

TEST_F(DQMarkingActionsTest, autoSelectCommandsReportTheSelectedCategory)
{
    struct Case
    {
        const char *name;
        int selectedCategory; // -1: none
        std::function<void(DQMarkingActions &)> action;
        const char *label;
    };
    // The label follows the category selected in the table and not the reach of the command:
    // auto-selecting everything with music selected still reports music. No selection and the
    // all-files category both give "All".
    const Case cases[] = {
        {"scan window, nothing selected", -1, [](DQMarkingActions &a) { a.autoselectAction(); }, "All"},
        {"scan window, pictures", DQMetaGroupIDPictures, [](DQMarkingActions &a) { a.autoselectAction(); },
         "Auto Select Pictures"},
        {"all", DQMetaGroupIDMusic, [](DQMarkingActions &a) { a.autoselectAllAction(); }, "Auto Select Music"},
        {"category menu", DQMetaGroupIDDocuments, [](DQMarkingActions &a) { a.autoselectFromMenuAction(); },
         "Auto Select Documents"},
        {"groups menu", DQMetaGroupIDAllFiles, [](DQMarkingActions &a) { a.autoselectGroupFromMenuAction(); }, "All"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_cats->selectionModel()->clearSelection();
        // The selection was just cleared, so skipping this step leaves the table without a
        // selected category.
        if (c.selectedCategory >= 0)
            m_cats->selectRow(m_categoriesModel->rowOfGroupID(c.selectedCategory));
        SWTestAnalyticsRecorder events;
        c.action(*m_actions);
        drain();
        ASSERT_EQ(events.events.size(), 1);
        // The whole map is compared, so an extra or missing field fails as well as a wrong value.
        EXPECT_EQ(events.events[0],
                  QVariantMap({{"ec", "Scan Results"}, {"ea", "Auto Select"}, {"el", c.label}, {"ev", 1}}));
        // Removes the marks so that the cases do not build on each other.
        m_actions->deselectAllAction();
        drain();
    }

    // With no category selected the scan window's command marks nothing; with one it marks there.
    m_cats->selectionModel()->clearSelection();
    // The same call with no category selected still sent its event in the first case above. Here
    // it is the marks that count, and there must be none.
    m_actions->autoselectAction();
    drain();
    EXPECT_TRUE(marked().isEmpty());
    m_cats->selectRow(m_categoriesModel->rowOfGroupID(DQMetaGroupIDPictures));
    m_actions->autoselectAction();
    drain();
    EXPECT_EQ(pic()->filesToRemoveCount(), 1);
    EXPECT_EQ(doc()->filesToRemoveCount() + song()->filesToRemoveCount(), 0);
}

TEST_F(DQMarkingActionsTest, commandsWithoutAnEventSendNone)
{
    SWTestAnalyticsRecorder events;
    m_actions->keepOldestFilesAction();
    m_actions->keepMostRecentFilesAction();
    m_actions->deselectAllAction();
    m_actions->keepOnlyOneCopy();
    drain();
    // None of the four commands may report, with or without a group to act on. A single stray
    // event would fail this.
    EXPECT_TRUE(events.events.isEmpty());
}

// --- the path element ---

TEST_F(DQMarkingActionsTest, rightClickOnAFileKeepsThePathElementUpToDate)
{
    selectGroups({doc()});
    const std::shared_ptr<DQFile> member = file("a/1/doc%1.txt");
    const QString parent = m_tree.filePath(QStringLiteral("root/a/1"));
    const QString higher = m_tree.filePath(QStringLiteral("root/a"));

    // A click on an element of the path control is remembered for the next right click on a file.
    // That right click uses it once. Without it, or when the element is the file itself, the
    // file's folder is taken.
    struct Case
    {
        const char *name;
        std::optional<QString> clickedElement; // the path control's element clicked before
        QString expected;
    };
    const Case cases[] = {
        {"no path click", std::nullopt, parent},
        {"a higher element", higher, higher},
        {"the file's own element", member->path(), parent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A path outside the tree is set first, so an element that was not updated would show up
        // as wrong and not pass by chance.
        m_actions->setCurrentClickedPathComponent(DQPathComponent(QStringLiteral("/elsewhere"), 0, {}));
        if (c.clickedElement)
            m_actions->didPathComponentClicked(DQPathComponent(*c.clickedElement, 0, {}));
        // True only between the click on the path control and the right click that uses it.
        EXPECT_EQ(m_actions->deepestLevelCalled(), c.clickedElement.has_value());
        // Asked directly, the way the table does before it opens its menu. True means that the
        // table's own menu is to be shown.
        EXPECT_TRUE(m_actions->tableView(m_files, m_filesModel->rowOfKey(member.get())));
        EXPECT_EQ(m_actions->currentClickedPathComponent().source(), c.expected);
        EXPECT_FALSE(m_actions->deepestLevelCalled());
    }

    // Through the table: the same, and after it the element is the parent again.
    m_actions->didPathComponentClicked(DQPathComponent(higher, 0, {}));
    // The first right click uses the remembered element, the second finds none and goes back to
    // the file's folder. Without that reset an old click would steer later menus.
    rightClick(m_files, fileRowCentre(member));
    EXPECT_EQ(m_actions->currentClickedPathComponent().source(), higher);
    rightClick(m_files, fileRowCentre(member));
    EXPECT_EQ(m_actions->currentClickedPathComponent().source(), parent);
}

TEST_F(DQMarkingActionsTest, groupingRowsAskForTheirOwnMenuAndOtherTablesForTheirs)
{
    selectGroups({doc(), pic()});
    ASSERT_TRUE(m_filesModel->isGroupingRow(0));
    // A recognisable path, so that the end of the test can tell whether any of the calls changed
    // the element.
    m_actions->setCurrentClickedPathComponent(DQPathComponent(QStringLiteral("/kept"), 0, {}));
    // With two groups listed, row 0 is a heading and no file. False tells the table not to show
    // the file menu there.
    EXPECT_FALSE(m_actions->tableView(m_files, 0));
    EXPECT_TRUE(m_actions->tableView(m_groups, 0));
    EXPECT_TRUE(m_actions->tableView(m_cats, 0));
    // Below the last row there is no file: the element stays.
    EXPECT_TRUE(m_actions->tableView(m_files, m_filesModel->rowCount()));
    EXPECT_EQ(m_actions->currentClickedPathComponent().source(), "/kept");
}

TEST_F(DQMarkingActionsTest, copiesInsideTheFolderAreMarkedAndKept)
{
    // Folders further down count as inside: root/a holds no file of its own, only those in a/1,
    // a/2 and a/3.
    m_actions->setCurrentClickedPathComponent(DQPathComponent(m_tree.filePath(QStringLiteral("root/a")), 0, {}));
    m_actions->selectAllLikeRecordAction();
    drain();
    EXPECT_EQ(marked(), QStringList({"a/1/doc%1.txt", "a/2/doc%1.txt", "a/3/pic%@.jpg"}));

    m_actions->setCurrentClickedPathComponent(DQPathComponent(m_tree.filePath(QStringLiteral("root/a/1")), 0, {}));
    // The smaller folder a/1 frees just its own copy, and the marks in a/2 and a/3 stay.
    m_actions->deselectLikePathComponentAction();
    drain();
    EXPECT_EQ(marked(), QStringList({"a/2/doc%1.txt", "a/3/pic%@.jpg"}));

    // Without an element nothing runs, rather than matching every path.
    m_actions->setCurrentClickedPathComponent(DQPathComponent());
    m_actions->deselectLikePathComponentAction();
    m_actions->selectAllLikeRecordAction();
    // Checked before the drain, because a run that had been started would be over afterwards and
    // could no longer be seen.
    EXPECT_FALSE(m_selecting->isBusy());
    drain();
    EXPECT_EQ(marked(), QStringList({"a/2/doc%1.txt", "a/3/pic%@.jpg"}));
}

TEST_F(DQMarkingActionsTest, folderPickerMarksTheCopiesInsideThePickedFolder)
{
    m_actions->openPathToCollectFiles();
    auto *dialog = m_window.findChild<QFileDialog *>(QStringLiteral("collectFolderDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Select");
    // Cancelling must not mark anything, and the picker has to be opened anew after it.
    dialog->reject();
    drain();
    EXPECT_TRUE(marked().isEmpty());

    m_actions->openPathToCollectFiles();
    // Looked up again by name, since the pointer from the first picker may not be used after it
    // was closed.
    dialog = m_window.findChild<QFileDialog *>(QStringLiteral("collectFolderDialog"));
    ASSERT_TRUE(dialog);
    // The folder is picked by name inside its parent, so the picker has to stand in root before c
    // can be selected in it.
    dialog->setDirectory(m_tree.filePath(QStringLiteral("root")));
    dialog->selectFile(m_tree.filePath(QStringLiteral("root/c")));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_TRUE(buttons);
    ASSERT_TRUE(buttons->button(QDialogButtonBox::Open));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), "Select");
    buttons->button(QDialogButtonBox::Open)->click();
    drain();
    EXPECT_EQ(marked(), QStringList({"c/pic%@ copy.jpg"}));
    // The picked folder becomes the current path element, so the picker and the path commands mark
    // through the same state.
    EXPECT_EQ(m_actions->currentClickedPathComponent().source(), m_tree.filePath(QStringLiteral("root/c")));
    EXPECT_EQ(m_actions->currentClickedPathComponent().kind(), 0);
}

// --- the flight to the collector ---

TEST_F(DQMarkingActionsTest, markedFileFliesOnlyOnOlderFrameworksWithAnimationsOn)
{
    // The flight needs two things at once: a reported framework version that is old enough, and
    // animations not switched off. Each case turns one of them.
    struct Case
    {
        const char *name;
        const char *version; // null: the default
        bool removeHardAnimations;
        bool flies;
    };
    const Case cases[] = {
        {"current framework", nullptr, false, false},
        {"older framework", "1265", false, true},
        {"older framework, animations off", "1265.9", true, false},
    };
    // Gives the flight its target rectangle. The real collector view is not part of this window.
    m_actions->setCollectorFrameProvider([] { return QRectF(900, 0, 120, 30); });
    selectGroups({doc()});
    const std::shared_ptr<DQFile> member = file("b/doc%1 copy.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.version)
            qputenv("DUPLIQA_APPKIT_VERSION", c.version);
        else
            qunsetenv("DUPLIQA_APPKIT_VERSION");
        // Version and switch change between passes on the same actions object, so both have to be
        // looked up at each click and not once at the start.
        m_settings.defaults.setBool(DQMarkingActions::removeHardAnimationsKey, c.removeHardAnimations);
        clickCheckBox(member);
        drain();
        // The mark is set in each case, since the flight only decorates it. It is already there
        // while the label is still on its way.
        EXPECT_TRUE(member->needToRemove());
        auto *flying = m_window.findChild<QLabel *>(QStringLiteral("flyingItem"));
        EXPECT_EQ(flying != nullptr, c.flies);
        // During the flight the file may not be switched. A click that took the mark back in that
        // time would leave a label flying for an unmarked file.
        EXPECT_EQ(member->tempRemoveForbidden(), c.flies);
        if (flying) {
            // The flight ends with the label gone and the check box working again.
            EXPECT_TRUE(
                dqtest::spinUntil([this] { return !m_window.findChild<QLabel *>(QStringLiteral("flyingItem")); }));
            EXPECT_FALSE(member->tempRemoveForbidden());
        }
        // Takes the mark back so the next case can set it again. After a flight this also proves
        // that the file accepts clicks once more.
        clickCheckBox(member);
        drain();
        EXPECT_FALSE(member->needToRemove());
    }
    // The variable belongs to the whole process, so tests that run later would see the older
    // version if it stayed set.
    qunsetenv("DUPLIQA_APPKIT_VERSION");
}

// --- totals ---

TEST_F(DQMarkingActionsTest, reportedTotalsFollowTheMarksThroughMixedGestures)
{
    // Lets a click on a last copy mark it at once. An open question would hold up the steps, which
    // answer none.
    m_settings.defaults.setBool(DQMarkingActions::dontWarnAllFilesSelectionKey, true);
    // The steps run on top of each other without clearing, so a later one meets files that are
    // already marked. Counting such a file twice, or failing to take it off, would move the sums
    // away from the marks.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"auto-select all", [this] { m_actions->autoselectAllAction(); }},
        {"toggle", [this] { clickCheckBox(m_filesModel->fileAt(0)); }},
        {"keep only", [this] { clickCheckBox(m_filesModel->fileAt(1), Qt::AltModifier); }},
        {"keep oldest", [this] { m_actions->keepOldestFilesAction(); }},
        {"last copy forced", [this] { clickCheckBox(file("a/2/doc%1.txt")); }},
        {"keep any one", [this] { m_actions->manualSelectionAction(3); }},
        {"folder",
         [this] {
             // The folder step reaches into two groups, since b holds a document copy and, further
             // down, a song. The step after it uses the same element to take those marks away
             // again.
             m_actions->setCurrentClickedPathComponent(DQPathComponent(m_tree.filePath("root/b"), 0, {}));
             m_actions->selectAllLikeRecordAction();
         }},
        {"keep all in folder", [this] { m_actions->deselectLikePathComponentAction(); }},
        {"deselect groups", [this] { m_actions->deselectGroupsFromListAction(); }},
        {"keep newest", [this] { m_actions->keepMostRecentFilesAction(); }},
    };
    // The clicks need files listed, and the folder-level steps need a selected group, while the
    // bulk steps also reach the other two.
    selectGroups({doc()});
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        drain();
        // Compared after each step and not just at the end, so that errors which cancel out later
        // are still found, with the step's name in the trace.
        EXPECT_EQ(m_display.totals(), markedTotals());
    }
    // The last step has to leave marks behind, or the final comparison could pass with zeros on
    // both sides.
    EXPECT_GT(markedTotals().second, 0);
}
