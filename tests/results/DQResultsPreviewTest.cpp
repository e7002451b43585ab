// The preview pane of the results browser follows the selection: nothing selected shows the
// placeholder, several groups their eggs, one file its preview, a file gone from disk the broken
// picture once the existence check has found it; Space opens the floating preview over the files.

#include "DQResultsBrowserTestSupport.h"
#include "engine/DQFile.h"
#include "platform/ui/DQPreviewPanel.h"
#include "platform/ui/DQPreviewWidget.h"
#include "results/DQFilesModel.h"
#include "results/DQPlaceholderView.h"
#include "results/DQPreviewBGView.h"
#include "results/DQPreviewView.h"
#include "results/DQQLDataSource.h"
#include "results/DQResultsView.h"

#include <QFile>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>

namespace {

using namespace std::chrono_literals;

// Each test starts from the sort tree's four groups. Row numbers here are rows in the current sort
// order, so a test asks the model which file it has rather than assuming a name.
class ResultsPreviewTest : public dqbrowsertest::BrowserTest
{
protected:
    // A fatal assertion inside open only leaves open itself. The wrapper makes SetUp fail too, and
    // gtest then skips the test body instead of running it on a half-built browser.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4)); }

    DQResultsView &view() const { return *m_controller->resultsView(); }
    // The page now on top of the stacked pane, compared by pointer with the view's own pages.
    QWidget *shown() const { return view().previewPane()->currentWidget(); }
};

TEST_F(ResultsPreviewTest, ThePaneFollowsTheSelection)
{
    EXPECT_EQ(shown(), view().placeholderView()) << "no group selected";

    // Any two of these groups hold at least five files (2 + 3), so a count of 2 shows that the
    // eggs stand for groups and not for files.
    selectRows(groups(), {0, 1});
    EXPECT_EQ(shown(), view().previewBGView());
    EXPECT_EQ(view().previewBGView()->numberOfEggs(), 2);
    EXPECT_FALSE(view().previewBGView()->fileIsBroken());

    selectRows(groups(), {1});
    ASSERT_EQ(selectedRows(files()).size(), 1) << "one group: a file is always selected";
    // The files table gives a row, and the model turns it into the file whose path the preview
    // must show.
    const std::shared_ptr<DQFile> file = m_controller->filesModel()->fileAt(selectedRows(files()).first());
    ASSERT_TRUE(file);
    EXPECT_EQ(shown(), view().previewView());
    EXPECT_EQ(view().previewWidget()->path(), file->path());
}

TEST_F(ResultsPreviewTest, AFileGoneFromDiskIsFoundWhenItsGroupIsPickedAndShownBroken)
{
    selectRows(groups(), {1});
    const std::shared_ptr<DQFile> file = m_controller->filesModel()->fileAt(selectedRows(files()).first());
    // Removed behind the store's back: nothing tells the DQFile, so its flag can change only
    // through a check on disk.
    ASSERT_TRUE(QFile::remove(file->path()));
    // Picking the group again from the groups table checks its files on disk.
    groups()->setFocus();
    // Row 1 is selected already. Going by way of row 0 makes the second pick a real change of
    // selection.
    selectRows(groups(), {0});
    selectRows(groups(), {1});
    ASSERT_TRUE(dqtest::spinUntil([&] { return file->wasRemovedOutside(); }, 5s));
    // The file is found by its key, so the step holds whatever row it has after the group was
    // picked again.
    selectRows(files(), {m_controller->filesModel()->rowOfKey(file.get())});
    EXPECT_TRUE(dqtest::spinUntil([&] { return shown() == view().previewBGView(); }, 2s));
    EXPECT_TRUE(view().previewBGView()->fileIsBroken());
}

TEST_F(ResultsPreviewTest, SpaceOpensThePreviewOverTheFilesAndClosesIt)
{
    selectRows(groups(), {2});
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_Space);
    auto *panel = view().findChild<DQPreviewPanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // One group has no grouping rows, so each table row is one panel item and the row number
    // serves as the item's index.
    EXPECT_EQ(panel->items().size(), m_controller->filesModel()->rowCount());
    EXPECT_EQ(panel->currentIndex(), selectedRows(files()).first());
    // The key goes to the files table again, not to the panel, so the table must close what it
    // opened.
    QTest::keyClick(files(), Qt::Key_Space);
    EXPECT_FALSE(panel->isVisible());
}

// A list over the results that takes the panel over while it says it is ready, as the collector does.
class FakeCollectorList : public DQQLDataSource
{
public:
    // Table row i stands for entry i of the list, which objectsForQuickLook relies on. The first
    // row is selected from the start, so there is an entry to preview as soon as the list is
    // ready.
    explicit FakeCollectorList(const QList<std::shared_ptr<DQFile>> &files) : m_files(files)
    {
        m_model.setColumnCount(2);
        for (const std::shared_ptr<DQFile> &file : files)
            m_model.appendRow({new QStandardItem(file->title()), new QStandardItem(file->path())});
        m_table.setModel(&m_model);
        m_table.setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table.setSelectionMode(QAbstractItemView::SingleSelection);
        m_table.resize(400, 200);
        m_table.show();
        m_table.selectRow(0);
    }

    // The flag changes between the two notifications, so an observer that reads ready() on the
    // second one gets the new value.
    void setReady(bool ready)
    {
        willChangeValueForKey(collectorExpandedKey());
        m_ready = ready;
        didChangeValueForKey(collectorExpandedKey());
    }
    bool ready() const override { return m_ready; }
    QList<std::shared_ptr<DQFile>> objectsForQuickLook() const override
    {
        QList<std::shared_ptr<DQFile>> selected;
        for (const QModelIndex &row : m_table.selectionModel()->selectedRows())
            selected.append(m_files.at(row.row()));
        return selected;
    }
    // The method is const but its caller gets a view it may change. The cast is well defined
    // because the collectors here are not const objects.
    QAbstractItemView *tableViewForQuickLook() const override { return const_cast<QTableView *>(&m_table); }

private:
    QList<std::shared_ptr<DQFile>> m_files;
    QStandardItemModel m_model;
    // Declared after the model, so it is destroyed before the model it shows.
    QTableView m_table;
    bool m_ready = false;
};

TEST_F(ResultsPreviewTest, TheCollectorTakesThePanelOverWhileItIsExpanded)
{
    selectRows(groups(), {2});
    QList<std::shared_ptr<DQFile>> listed;
    for (int row = 0; row < m_controller->filesModel()->rowCount(); ++row) {
        if (const std::shared_ptr<DQFile> file = m_controller->filesModel()->fileAt(row))
            listed.append(file);
    }
    // The Down key below needs a second entry to move to.
    ASSERT_GE(listed.size(), 2);
    FakeCollectorList collector(listed);
    // Installed but not ready yet: the files table keeps its scrollers until setReady(true).
    m_controller->setQLDataSource(&collector);
    EXPECT_TRUE(m_controller->shouldShowTableViewsScrollers());

    collector.setReady(true);
    EXPECT_FALSE(m_controller->shouldShowTableViewsScrollers());
    EXPECT_EQ(files()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    files()->setFocus();
    // The key still goes to the files table; what changes is whose entries the panel shows.
    QTest::keyClick(files(), Qt::Key_Space);
    DQPreviewPanel *panel = m_controller->previewPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->items().size(), 1) << "the collector's selected entry, not the files table";
    EXPECT_EQ(panel->items().first().path, listed.at(0)->path());
    // The panel grows from the collector's selected row, past its first 20 points.
    const QTableView *table = static_cast<QTableView *>(collector.tableViewForQuickLook());
    // visualRect answers in viewport coordinates, while the zoom origin is on the screen, hence
    // the mapping.
    QRect cell = table->visualRect(table->model()->index(0, 1));
    cell.moveTopLeft(table->viewport()->mapToGlobal(cell.topLeft()));
    // Only the left edge moves, so the expected rectangle is 20 narrower and keeps its right edge.
    EXPECT_EQ(panel->zoomOrigin(), cell.adjusted(20, 0, 0, 0));

    // The panel's arrows move the collector's selection, and the panel follows it.
    QTest::keyClick(panel, Qt::Key_Down);
    ASSERT_EQ(table->selectionModel()->selectedRows().first().row(), 1);
    ASSERT_EQ(panel->items().size(), 1);
    EXPECT_EQ(panel->items().first().path, listed.at(1)->path());

    // Closed again, the panel belongs to the files table.
    QTest::keyClick(panel, Qt::Key_Space);
    collector.setReady(false);
    EXPECT_EQ(files()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_Space);
    EXPECT_EQ(panel->items().size(), m_controller->filesModel()->rowCount());
    EXPECT_EQ(panel->keyTarget(), nullptr);
    QTest::keyClick(files(), Qt::Key_Space);
    // The collector is a local object and goes before the fixture's controller, so the controller
    // has to let go of its address first.
    m_controller->setQLDataSource(nullptr);
}

TEST_F(ResultsPreviewTest, WithoutTheCollectorThePanelGrowsFromTheMiddleOfThePreviewPane)
{
    selectRows(groups(), {1});
    const QWidget *pane = view().previewView();
    const QRect frame(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    const QRect origin = m_controller->previewPanelZoomOrigin();
    EXPECT_EQ(origin.size(), QSize(256, 256));
    // Centred, then 27 to the left. In a pane 601 wide, (601 - 256) / 2.0 is 172.5, rounded up to
    // 173, so the origin lies 146 from the pane's left edge.
    EXPECT_EQ(origin.x(), frame.x() + int(std::ceil((frame.width() - 256) / 2.0)) - 27);
    // Centred in the same way, then 50 down: a pane 500 high gives 122 + 50 = 172 from its top.
    EXPECT_EQ(origin.y(), frame.y() + int(std::ceil((frame.height() - 256) / 2.0)) + 50);
}

TEST_F(ResultsPreviewTest, SwitchingProgramsChecksNothingWhileTheCollectorIsExpanded)
{
    selectRows(groups(), {1});
    const std::shared_ptr<DQFile> file = m_controller->filesModel()->fileAt(selectedRows(files()).first());
    FakeCollectorList collector({file});
    m_controller->setQLDataSource(&collector);
    collector.setReady(true);
    ASSERT_TRUE(QFile::remove(file->path()));
    // The signals are emitted by hand, so the test does not depend on a real switch between
    // programs.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    // There is no event to wait for when nothing should happen, so the test gives a check a fixed
    // time to show itself.
    QTest::qWait(300);
    EXPECT_FALSE(file->wasRemovedOutside());

    collector.setReady(false);
    // The same signal now finds the missing file, which shows that the expanded collector was what
    // held the check back.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(dqtest::spinUntil([&] { return file->wasRemovedOutside(); }, 5s));
    m_controller->setQLDataSource(nullptr);
}

} // namespace
