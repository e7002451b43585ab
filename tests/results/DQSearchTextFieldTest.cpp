/*
 * Checks that the search field looks like a bare line edit and that its context menu ends with the
 * search types. The context menu and the search menu hold the same action objects, so choosing a
 * type in one changes the marks seen through the other, and the choice is also announced by a
 * signal.
 */
#include "results/DQSearchTextField.h"

#include "shell/kit/KitTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DQSearchTextField, isAPlainFieldWithoutMagnifierOrClearButton)
{
    DQSearchTextField field;
    EXPECT_TRUE(field.actions().isEmpty());
    EXPECT_FALSE(field.isClearButtonEnabled());
    EXPECT_TRUE(field.styleSheet().isEmpty());
    EXPECT_EQ(field.searchType(), 0);

    field.resize(200, 24);
    field.setText(QStringLiteral("holiday"));
    kittest::snapshot(&field, QStringLiteral("DQSearchTextField"), 2);
}

TEST(DQSearchTextField, itsContextMenuOffersTheSearchTypesAfterTheEditingItems)
{
    DQSearchTextField field;
    QSignalSpy action(&field, &DQSearchField::actionSent);
    std::unique_ptr<QMenu> menu(field.createContextMenu());
    const QList<QAction *> items = menu->actions();
    const QList<QAction *> searchItems = field.searchMenu()->actions();
    ASSERT_EQ(searchItems.size(), 2);
    // Guards the index arithmetic below, which reaches three items back from the end.
    ASSERT_GT(items.size(), 3);
    // Compares pointers, so equal-looking copies of the actions would fail here.
    EXPECT_EQ(items.mid(items.size() - 2), searchItems);
    EXPECT_TRUE(items.at(items.size() - 3)->isSeparator());
    EXPECT_GT(items.size(), 3) << "cut, copy and paste stay";

    // Chosen from the context menu, an item switches the type and the marks as in the search menu.
    items.last()->trigger();
    EXPECT_EQ(field.searchType(), 1);
    EXPECT_EQ(searchItems[0]->isChecked(), false);
    EXPECT_EQ(searchItems[1]->isChecked(), true);
    EXPECT_EQ(action.count(), 1);
    // Triggering a checked item again must not toggle its mark off.
    items.last()->trigger();
    EXPECT_EQ(searchItems[1]->isChecked(), true);
    EXPECT_EQ(action.count(), 2) << "the type already chosen still filters again";
}

} // namespace
