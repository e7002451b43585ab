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
#include "results/DQResultsView.h"

#include <QFile>
#include <QStackedWidget>

namespace {

using namespace std::chrono_literals;

class ResultsPreviewTest : public dqbrowsertest::BrowserTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(dqresultstest::writeSortTree, 4)); }

    DQResultsView &view() const { return *m_controller->resultsView(); }
    QWidget *shown() const { return view().previewPane()->currentWidget(); }
};

TEST_F(ResultsPreviewTest, ThePaneFollowsTheSelection)
{
    EXPECT_EQ(shown(), view().placeholderView()) << "no group selected";

    selectRows(groups(), {0, 1});
    EXPECT_EQ(shown(), view().previewBGView());
    EXPECT_EQ(view().previewBGView()->numberOfEggs(), 2);
    EXPECT_FALSE(view().previewBGView()->fileIsBroken());

    selectRows(groups(), {1});
    ASSERT_EQ(selectedRows(files()).size(), 1) << "one group: a file is always selected";
    const std::shared_ptr<DQFile> file = m_controller->filesModel()->fileAt(selectedRows(files()).first());
    ASSERT_TRUE(file);
    EXPECT_EQ(shown(), view().previewView());
    EXPECT_EQ(view().previewWidget()->path(), file->path());
}

TEST_F(ResultsPreviewTest, AFileGoneFromDiskIsFoundWhenItsGroupIsPickedAndShownBroken)
{
    selectRows(groups(), {1});
    const std::shared_ptr<DQFile> file = m_controller->filesModel()->fileAt(selectedRows(files()).first());
    ASSERT_TRUE(QFile::remove(file->path()));
    // Picking the group again from the groups table checks its files on disk.
    groups()->setFocus();
    selectRows(groups(), {0});
    selectRows(groups(), {1});
    ASSERT_TRUE(dqtest::spinUntil([&] { return file->wasRemovedOutside(); }, 5s));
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
    EXPECT_EQ(panel->items().size(), m_controller->filesModel()->rowCount());
    EXPECT_EQ(panel->currentIndex(), selectedRows(files()).first());
    QTest::keyClick(files(), Qt::Key_Space);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
