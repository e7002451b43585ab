/*
 * Holds a title button view to the top right corner of its parent, 9 pixels from the right and 4
 * from the top, through resizes and a change of parent.
 */
#include "shell/kit/TQTitleButtonView.h"

#include <gtest/gtest.h>

namespace {

TEST(TQTitleButtonView, staysNineFromTheRightAndFourFromTheTop)
{
    QWidget window;
    window.resize(400, 300);
    auto *view = new TQTitleButtonView(&window);
    view->resize(20, 16);
    // Hidden widgets get their resize events when shown, as laid-out windows do.
    window.show();
    EXPECT_EQ(view->rectFromWindowSize(), QRect(371, 4, 20, 16));
    EXPECT_EQ(view->geometry(), QRect(371, 4, 20, 16));
    for (const QSize size : {QSize(500, 300), QSize(120, 80), QSize(400, 300)}) {
        window.resize(size);
        // With the button 20 wide, a window of 120 puts it at 120 - 20 - 9 = 91.
        EXPECT_EQ(view->geometry(), QRect(size.width() - 29, 4, 20, 16)) << size.width();
    }
}

TEST(TQTitleButtonView, followsANewParent)
{
    QWidget first;
    first.resize(200, 100);
    QWidget second;
    second.resize(300, 100);
    auto *view = new TQTitleButtonView(&first);
    view->resize(10, 10);
    view->setParent(&second);
    first.show();
    second.show();
    EXPECT_EQ(view->pos(), QPoint(281, 4));
    // Both parents are resized; following the old one would give 250 - 10 - 9 = 231 instead of
    // 331.
    first.resize(250, 100);
    second.resize(350, 100);
    EXPECT_EQ(view->pos(), QPoint(331, 4));
}

} // namespace
