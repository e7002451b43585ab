/*
 * Drives a preview panel through its item list, its keyboard handling and its show and hide
 * toggle, and checks the index, path, title and signals that result. The fixture gives each test a
 * fresh panel and three small text files with upper-cased titles. Previews load in the background,
 * so TearDown drains the global thread pool and then the event queue.
 */
#include "platform/ui/DQPreviewPanel.h"

#include "platform/ui/DQPreviewWidget.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

class PreviewPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            items.append({tree.write(QString::fromLatin1(name), name), QString::fromLatin1(name).toUpper()});
    }
    void TearDown() override
    {
        // Waits for the pool first and then delivers what its jobs queued; in the other order a
        // result could still be pending when the panel is destroyed.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    dqtest::TempTree tree;
    QList<DQPreviewItem> items;
    DQPreviewPanel panel;
};

TEST_F(PreviewPanelTest, isAFloatingToolWindow)
{
    EXPECT_TRUE(panel.isWindow());
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PreviewPanelTest, setItemsShowsTheItemAtTheIndex)
{
    // Pairs of requested and expected index. With three items, -1 and 3 are out of range, and both
    // fall back to the first item, not to the nearest one.
    const std::pair<int, int> cases[] = {{1, 1}, {0, 0}, {2, 2}, {-1, 0}, {3, 0}};
    for (const auto &[asked, shown] : cases) {
        SCOPED_TRACE(asked);
        panel.setItems(items, asked);
        EXPECT_EQ(panel.currentIndex(), shown);
        EXPECT_EQ(panel.previewWidget()->path(), items[shown].path);
        EXPECT_EQ(panel.windowTitle(), items[shown].title);
    }
    // An empty list has no valid index, so the index becomes -1 and the path is emptied.
    panel.setItems({}, 0);
    EXPECT_EQ(panel.currentIndex(), -1);
    EXPECT_TRUE(panel.previewWidget()->path().isEmpty());
}

TEST_F(PreviewPanelTest, arrowKeysMoveThroughTheItemsAndStopAtTheEnds)
{
    panel.setItems(items, 0);
    QSignalSpy moved(&panel, &DQPreviewPanel::currentIndexChanged);
    // Left and Up step back, Right and Down step forward, without wrapping: at 2 Right stays at 2,
    // and at 0 Up stays at 0.
    const std::pair<Qt::Key, int> presses[] = {
        {Qt::Key_Left, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 2},
        {Qt::Key_Up, 1},   {Qt::Key_Left, 0},  {Qt::Key_Up, 0},
    };
    for (const auto &[key, index] : presses) {
        QTest::keyClick(&panel, key);
        EXPECT_EQ(panel.currentIndex(), index);
        EXPECT_EQ(panel.previewWidget()->path(), items[index].path);
    }
    // Only real moves are announced: four of the seven presses moved.
    EXPECT_EQ(moved.count(), 4);
}

TEST_F(PreviewPanelTest, spaceAndEscapeCloseItAndTellTheOwner)
{
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        panel.setItems(items, 0);
        panel.toggle();
        ASSERT_TRUE(panel.isVisible());
        // Made anew for each key and after toggle(), so the count covers this closing alone.
        QSignalSpy closed(&panel, &DQPreviewPanel::closed);
        QTest::keyClick(&panel, key);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST_F(PreviewPanelTest, toggleShowsAndHides)
{
    QSignalSpy closed(&panel, &DQPreviewPanel::closed);
    panel.toggle();
    EXPECT_TRUE(panel.isVisible());
    panel.toggle();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PreviewPanelTest, keysReachThePanelWhileATextIsShown)
{
    panel.setItems(items, 0);
    panel.show();
    // The focus check means something only once the text is on screen, so loading must finish
    // first.
    ASSERT_TRUE(dqtest::spinUntil([&] { return !panel.previewWidget()->isLoading(); }));
    ASSERT_EQ(panel.previewWidget()->kind(), DQPreviewWidget::Kind::Text);
    // Nothing inside the preview may take the keyboard from the panel.
    EXPECT_TRUE(panel.focusWidget() == nullptr || panel.focusWidget() == &panel);
}

} // namespace
