/*
 * Checks a button that holds a sort type and a direction, shows the type in its title and changes
 * both through a menu. An item's tag decides which of the two numbers it sets; the marks and the
 * title are then derived from those numbers. Setting a number directly sends its signal, but the
 * title waits for synchronizeState, so tests that set the state from outside call it before they
 * look.
 */
#include "results/DQSortButton.h"

#include "platform/DQLocalizedStrings.h"
#include "shell/kit/KitTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives positions in the whole menu with the separator counted, so the types sit at 0 to 5 and the
// directions at 7 and 8.
QList<int> checkedIndexes(const DQSortButton &button)
{
    QList<int> checked;
    const QList<QAction *> items = button.sortMenu()->actions();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            checked.append(i);
    return checked;
}

// Separators are skipped because one without data would read as tag 0. The result is null when no
// item has the tag, and callers that trigger it directly must pass a tag the menu has.
QAction *itemWithTag(const DQSortButton &button, int tag)
{
    for (QAction *item : button.sortMenu()->actions())
        if (!item->isSeparator() && item->data().toInt() == tag)
            return item;
    return nullptr;
}

// Takes the name from the same string table as the interface, so the expected title does not
// depend on the language. U+25BE is the small triangle pointing down.
QString titleFor(const char *keyItem)
{
    return QStringLiteral("Sort by %1 ")
               .arg(DQLocalizedStrings::localizedString(QString::fromLatin1(keyItem), QStringLiteral("Buttons"))) +
           QChar(0x25BE);
}

TEST(DQSortButton, startsAtTotalSizeAscendingWithTheMenuInItsFixedOrder)
{
    DQSortButton button;
    EXPECT_EQ(button.sortType(), 0);
    EXPECT_EQ(button.sortDirection(), 1);
    const QList<QAction *> items = button.sortMenu()->actions();
    ASSERT_EQ(items.size(), 9);
    // The 0 at position 6 stands for the separator and is never compared.
    const int tags[] = {1, 2, 3, 4, 5, 6, 0, 101, 102};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items.at(i)->isSeparator(), i == 6);
        if (i != 6) {
            EXPECT_EQ(items.at(i)->data().toInt(), tags[i]);
            EXPECT_TRUE(items.at(i)->isEnabled());
        }
    }
    // Type 0 is the item at position 0, and direction 1 is the item at 8 - 1 = 7.
    EXPECT_EQ(checkedIndexes(button), (QList<int>{0, 7}));
    EXPECT_EQ(button.text(), titleFor("SortMenuItem_Size"));
    EXPECT_EQ(button.size(), button.sizeHint()) << "sized to fit its title";
}

TEST(DQSortButton, eachItemSetsItsKeyOrDirectionAndAnUnknownTagOnlyRechecks)
{
    // Each case starts from type 3 and direction 0. Tags 1 to 6 set the type to the tag minus one,
    // 101 and 102 set the direction to 1 and 0. The tags 0, 7, 100 and 103 lie just outside those
    // ranges and must leave both numbers alone.
    const struct
    {
        int tag;
        qint64 type;
        qint64 direction;
    } cases[] = {
        {1, 0, 0},   {2, 1, 0},   {3, 2, 0}, {4, 3, 0}, {5, 4, 0},   {6, 5, 0},
        {101, 3, 1}, {102, 3, 0}, {7, 3, 0}, {0, 3, 0}, {100, 3, 0}, {103, 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        DQSortButton button;
        button.setSortType(3);
        button.setSortDirection(0);
        button.synchronizeState();
        // A stray check that only a resynchronisation clears.
        button.sortMenu()->actions().at(5)->setChecked(true);
        // The action does not belong to the menu, which lets the test pass tags that no menu item
        // has.
        QAction item(QStringLiteral("item"));
        item.setData(c.tag);
        button.chooseSortingType(&item);
        EXPECT_EQ(button.sortType(), c.type);
        EXPECT_EQ(button.sortDirection(), c.direction);
        // Tag 101, for example, gives type 3 and direction 1, so positions 3 and 8 - 1 = 7 are
        // checked. The stray mark at 5 must be gone unless type 5 was chosen.
        EXPECT_EQ(checkedIndexes(button), (QList<int>{int(c.type), int(8 - c.direction)}));
    }
}

TEST(DQSortButton, choosingNameThenDescendingTellsBothChangesAndChecksTwoItems)
{
    DQSortButton button;
    QSignalSpy typeSpy(&button, &DQSortButton::sortTypeChanged);
    QSignalSpy directionSpy(&button, &DQSortButton::sortDirectionChanged);
    itemWithTag(button, 3)->trigger();
    itemWithTag(button, 102)->trigger();
    EXPECT_EQ(button.sortType(), 2);
    EXPECT_EQ(button.sortDirection(), 0);
    EXPECT_EQ(button.text(), titleFor("SortMenuItem_Name"));
    EXPECT_EQ(checkedIndexes(button), (QList<int>{2, 8}));
    ASSERT_EQ(typeSpy.size(), 1);
    EXPECT_EQ(typeSpy.at(0).at(0).toLongLong(), 2);
    ASSERT_EQ(directionSpy.size(), 1);
    EXPECT_EQ(directionSpy.at(0).at(0).toLongLong(), 0);

    // The stored sort set from outside tells the browser too; the title follows on synchronizeState.
    button.setSortType(5);
    EXPECT_EQ(typeSpy.size(), 2);
    button.synchronizeState();
    EXPECT_EQ(button.text(), titleFor("SortMenuItem_Path"));
}

TEST(DQSortButton, aStoredSortThatNamesNoItemChecksNothingForIt)
{
    // Settings written by hand, or by a later version, may hold any number.
    for (const qint64 type : {qint64(-1), qint64(6), qint64(9), qint64(1000)}) {
        SCOPED_TRACE(type);
        DQSortButton button;
        button.setSortType(type);
        button.setSortDirection(type);
        button.synchronizeState();
        EXPECT_TRUE(checkedIndexes(button).isEmpty());
        // The name is empty, which leaves the two spaces around it side by side.
        EXPECT_EQ(button.text(), QStringLiteral("Sort by  ") + QChar(0x25BE));
    }
}

TEST(DQSortButton, aPressOpensTheMenuBelowItAndTheHighlightLastsWhileItIsOpen)
{
    // Declared before the button so that it is destroyed after it. The other way round, the window
    // would delete its child, which lives on the stack.
    QWidget window;
    window.resize(300, 200);
    DQSortButton button;
    button.setParent(&window);
    button.move(20, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The press has to return while the menu is open; a menu that ran its own event loop would
    // hold the test here.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QMenu *menu = button.sortMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(button.isDown());
    EXPECT_EQ(menu->pos(), button.mapToGlobal(QPoint(0, button.height() + 4)));
    kittest::snapshot(&button, QStringLiteral("sort-button-pressed"));
    menu->close();
    // No mouse release was sent, so closing the menu is what ends the highlight.
    EXPECT_FALSE(button.isDown());

    // Disabled: no menu.
    button.setEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(button.isDown());
}

TEST(DQSortButton, looksLikeAGreyTitleWithTheTriangle)
{
    DQSortButton button;
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = kittest::snapshot(&button, QStringLiteral("sort-button"), ratio);
        int dark = 0;
        // The loops run over the button's own size at both ratios, so the threshold of 20 applies
        // to the same number of sampled points.
        for (int y = 0; y < button.height(); ++y)
            for (int x = 0; x < button.width(); ++x)
                if (kittest::sample(image, x, y).alpha() > 200)
                    ++dark;
        EXPECT_GT(dark, 20) << "the title is drawn";
        EXPECT_EQ(kittest::sample(image, 0, 0).alpha(), 0) << "no frame, no fill";
    }
}

} // namespace
