// The results as the user first meets them: a real scan of a few hundred groups through the scan
// window, shown in the program's own browser in the main window at 1100 x 600, with copies marked by
// the rules. The picture goes to $DUPLIQA_LOOK_DIR when that is set, to be looked at; the offscreen
// screen is 800 points wide unless its configuration says otherwise, for example
//     QT_QPA_PLATFORM=offscreen:configfile=screen.json
// with {"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080}]}.

#include "results/DQMenuTableView.h"
#include "results/DQPieChartView.h"
#include "results/DQResultsBrowserTestSupport.h"
#include "results/DQResultsViewController.h"
#include "scan-window/DQCollectorControl.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/DQWindowFrameMemory.h"
#include "scan-window/SWScanItemControl.h"
#include "selection/DQSelectingController.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QStackedWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

class ResultsWindowLookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([](const QString &) {});
        DQUserDefaults::standard().removeObject(DQWindowFrameMemory::ResultsBoundsKey);
        dqbrowsertest::writeManyGroupsTree(tree);
        controller = std::make_unique<DQScanWindowController>();
        DQScanWindowServices services;
        services.makeResults = [this](const std::shared_ptr<DQDuplicatesController> &store,
                                      const std::shared_ptr<DQSelectingController> &selecting) {
            return std::unique_ptr<DQResultsSet>(
                std::make_unique<DQResultsViewController>(store, selecting, *settings.preferences));
        };
        controller->setServices(services);
        controller->showWindow();
    }

    void TearDown() override
    {
        controller->stopScanToQuit();
        EXPECT_TRUE(dqtest::spinUntil([this] { return !controller->scanWorkerRunning(); }, 10s));
        controller.reset();
        DQUserDefaults::standard().removeObject(DQWindowFrameMemory::ResultsBoundsKey);
        DQLog::setSinkForTesting(nullptr);
    }

    QWidget *resultsView() const { return controller->resultsSet() ? controller->resultsSet()->view() : nullptr; }

    dqtest::TempTree tree;
    dqresultstest::PrivateSettings settings;
    std::unique_ptr<DQScanWindowController> controller;
};

TEST_F(ResultsWindowLookTest, aScanOfAFewHundredGroupsOpensInTheBrowserAt1100By600)
{
    controller->scanControl()->addFoldersForScan({tree.filePath(QStringLiteral("root"))}, false);
    controller->startScan(controller->startScanButton());
    ASSERT_TRUE(dqtest::spinUntil([this] { return controller->windowState() == DQWindowStateDuplicatesFound; }, 60s));
    controller->showResultsButton()->click();
    ASSERT_TRUE(dqtest::spinUntil(
        [this] {
            return controller->windowState() == DQWindowStateResultsShown && controller->resultsMovedIn() &&
                   !controller->scanView()->isVisible();
        },
        10s));
    // The results open at 1100 x 600 where the screen has room; the test screen may be smaller.
    controller->window()->resize(1100, 600);
    DQResultsSet *results = controller->resultsSet();
    ASSERT_NE(results, nullptr);
    auto *groups = results->view()->findChild<DQMenuTableView *>(QStringLiteral("groupsTable"));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->model()->rowCount(), 300);

    controller->autoCollect(nullptr);
    ASSERT_TRUE(dqtest::spinUntil(
        [this] {
            return !controller->selectingController()->isBusy() && controller->collectorTotals()->count() > 0 &&
                   controller->collectorButton()->count() == qint64(controller->collectorTotals()->count());
        },
        20s));
    groups->selectRow(1);
    dqtest::spinFor(700ms); // the title bar's lines slide in and its controls fade in

    const QImage image = controller->window()->grab().toImage();
    if (controller->window()->screen()->availableGeometry().width() >= 1100) {
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1100, 600));
    }
    // Not one flat colour: the tables, the title bar and its bar are drawn.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 50);
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty()) {
        image.save(QDir(folder).filePath(QStringLiteral("results-window.png")));
        // The diagram and the preview pane on their own, at twice the size, to look at closely.
        if (auto *diagram = results->view()->findChild<DQPieChartView *>())
            diagram->grab().toImage().save(QDir(folder).filePath(QStringLiteral("diagram.png")));
        if (auto *pane = results->view()->findChild<QStackedWidget *>(QStringLiteral("previewPane")))
            pane->grab().toImage().save(QDir(folder).filePath(QStringLiteral("preview-pane.png")));
    }

    // The title bar's Back returns to the scan view.
    auto *back = controller->window()->findChild<QAbstractButton *>(QStringLiteral("backToScan"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    back->click();
    EXPECT_TRUE(dqtest::spinUntil(
        [this] { return controller->windowState() == DQWindowStateDuplicatesFound && !resultsView()->isVisible(); },
        10s));
}

} // namespace
