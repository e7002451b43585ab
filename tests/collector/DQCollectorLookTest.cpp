// The collector as the user sees it, over the results of the four-group tree in the main window at
// 1100 x 600: open with its list, the title bar's collector bar, the summary after a complete run,
// and the failed list after a run with failures. The pictures go to $DUPLIQA_LOOK_DIR when that is
// set, to be looked at (see tests/app/DQResultsWindowLookTest.cpp for a screen wide enough).

#include "DQCollectorTestSupport.h"
#include "collector/DQCleanupSummary.h"
#include "collector/DQCleanupSummaryPanel.h"
#include "scan-window/DQCollectorControl.h"

#include <QDir>
#include <QImage>
#include <QSet>

namespace {

using namespace dqcollectortest;

int colourCount(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    const qreal ratio = image.devicePixelRatio();
    for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); y += 5) {
        for (int x = int(area.left() * ratio); x < int(area.right() * ratio); x += 5)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

void save(const QImage &image, const char *name)
{
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty())
        image.save(QDir(folder).filePath(QString::fromLatin1(name)));
}

TEST_F(CollectorTest, theCollectorItsBarAndTheSummaryLookFinished)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    advance(500);
    const QImage bar = m_controller->collectorButton()->grab().toImage();
    save(bar, "collector-bar.png");
    EXPECT_GT(colourCount(bar, m_controller->collectorButton()->rect()), 10);

    ASSERT_NO_FATAL_FAILURE(openFully());
    const QImage open = m_controller->window()->grab().toImage();
    save(open, "collector-open.png");
    // The printer, the paper with its rows and the shredder are all drawn.
    const QSize window = m_controller->window()->size();
    EXPECT_GT(colourCount(open, QRect(0, 0, window.width(), 55)), 20) << "the printer";
    EXPECT_GT(colourCount(open, overlay()->frameOfCollectorList()), 20) << "the list";
    EXPECT_GT(colourCount(open, QRect(0, window.height() - 70, window.width(), 70)), 20) << "the shredder";

    ASSERT_NO_FATAL_FAILURE(runRemoval(10, 0, true, false));
    const QImage summary = m_controller->window()->grab().toImage();
    save(summary, "collector-summary.png");
    EXPECT_TRUE(m_collector->summary()->panelShown());
}

TEST_F(CollectorTest, theFailedListLooksFinished)
{
    ASSERT_NO_FATAL_FAILURE(markAllButOne());
    ASSERT_NO_FATAL_FAILURE(openFully());
    ASSERT_NO_FATAL_FAILURE(runRemoval(6, 3, false, false));
    const QImage failed = m_controller->window()->grab().toImage();
    save(failed, "collector-failed.png");
    EXPECT_GT(colourCount(failed, overlay()->frameOfCollectorList()), 10);
}

} // namespace
