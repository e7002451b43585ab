/*
 * Opens the results browser on a generated tree of groups, puts its tables in a chosen selection
 * state, then saves a picture of the window and checks it. The check is deliberately loose: the
 * right size and more than one colour, with no comparison to a stored image.
 */
#include "DQResultsBrowserTestSupport.h"

#include <QImage>
#include <QPixmap>

namespace {

using dqbrowsertest::BrowserTest;

// What the user sees with a few hundred groups: written to the test's folder (and to
// $DUPLIQA_GRAB_DIR when set) for a look, and never blank.
class ResultsViewGrabTest : public BrowserTest
{
protected:
    void grabAs(const QString &name)
    {
        // Runs the event loop briefly so that pending layout and selection updates reach the
        // widgets before the grab.
        QTest::qWait(50);
        const QPixmap grab = m_window.grab();
        EXPECT_EQ(grab.size(), QSize(1100, 600));
        ASSERT_TRUE(grab.save(m_tree.filePath(name)));
        if (qEnvironmentVariableIsSet("DUPLIQA_GRAB_DIR"))
            grab.save(qEnvironmentVariable("DUPLIQA_GRAB_DIR") + QLatin1Char('/') + name);

        const QImage image = grab.toImage();
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        // Samples one pixel in seven each way and stops at the first that differs from the corner.
        // At 1100 by 600 that is at most 158 * 86 = 13588 reads.
        for (int y = 0; y < image.height() && !varied; y += 7) {
            for (int x = 0; x < image.width() && !varied; x += 7)
                varied = image.pixel(x, y) != first;
        }
        EXPECT_TRUE(varied);
    }
};

TEST_F(ResultsViewGrabTest, GrabsTwoGroupsSelected)
{
    ASSERT_NO_FATAL_FAILURE(open(dqbrowsertest::writeManyGroupsTree, 300));
    selectRows(groups(), {1, 2});
    groups()->setFocus();
    grabAs(QStringLiteral("results-view.png"));
}

TEST_F(ResultsViewGrabTest, GrabsOneGroupWithAFileFocusedAndTheDiagramHidden)
{
    m_settings.defaults.setBool(DQResultsViewController::showDiagramKey, false);
    ASSERT_NO_FATAL_FAILURE(open(dqbrowsertest::writeManyGroupsTree, 300));
    m_controller->setFolderNames(QStringLiteral("root"));
    selectRows(groups(), {4});
    selectRows(files(), {1});
    files()->setFocus();
    grabAs(QStringLiteral("results-view-one-group.png"));
}

} // namespace
