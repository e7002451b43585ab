#include "DQResultsBrowserTestSupport.h"

#include "results/DQGroupsModel.h"

#include <QImage>
#include <QPixmap>

namespace {

using dqbrowsertest::BrowserTest;

class ResultsViewGrabTest : public BrowserTest
{
};

// What the user sees with a few hundred groups, two of them selected: written to the test's folder
// for a look, and never blank.
TEST_F(ResultsViewGrabTest, GrabsTheBrowserWithAFewHundredGroups)
{
    ASSERT_NO_FATAL_FAILURE(open(dqbrowsertest::writeManyGroupsTree, 300));
    selectRows(groups(), {1, 2});
    groups()->setFocus();
    QTest::qWait(50);

    const QPixmap grab = m_window.grab();
    EXPECT_EQ(grab.size(), QSize(1100, 600));
    const QString path = m_tree.filePath(QStringLiteral("results-view.png"));
    ASSERT_TRUE(grab.save(path));
    if (qEnvironmentVariableIsSet("DUPLIQA_GRAB_DIR"))
        grab.save(qEnvironmentVariable("DUPLIQA_GRAB_DIR") + QStringLiteral("/results-view.png"));

    const QImage image = grab.toImage();
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 7) {
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    }
    EXPECT_TRUE(varied);
}

} // namespace
