/*
 * Drives a search field through its menu and the keyboard, and counts what comes out of it. Signal
 * spies record each request to filter, while an observer on the default notification centre counts
 * the message sent by Tab. The menu and typing tests work on a bare field; the Tab test needs a
 * shown, active window with a second widget to receive the focus.
 */
#include "scan-window/DQSearchField.h"

#include "platform/DQNotificationCenter.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QList<QAction *> menuItems(const DQSearchField &field)
{
    return field.searchMenu()->actions();
}

// Reads the marks in menu order, so one comparison checks the whole menu: two marked items fail it
// just as a missing mark does.
std::vector<bool> checks(const DQSearchField &field)
{
    std::vector<bool> states;
    for (QAction *item : menuItems(field))
        states.push_back(item->isChecked());
    return states;
}

} // namespace

TEST(SearchField, theSearchTypeMenuSwitchesTypeAndAlwaysFiltersAgain)
{
    DQSearchField field;
    QSignalSpy action(&field, &DQSearchField::actionSent);
    // Stops the test here if an item is missing, because the lines below index the list directly.
    ASSERT_EQ(menuItems(field).size(), 2);
    EXPECT_EQ(menuItems(field)[0]->data().toInt(), 100);
    EXPECT_EQ(menuItems(field)[1]->data().toInt(), 101);
    EXPECT_EQ(field.searchType(), 0);
    EXPECT_EQ(checks(field), (std::vector<bool>{true, false}));

    menuItems(field)[1]->trigger();
    EXPECT_EQ(field.searchType(), 1);
    EXPECT_EQ(checks(field), (std::vector<bool>{false, true}));
    EXPECT_EQ(action.count(), 1);

    // The type already chosen: the marks stay, the results are filtered again all the same.
    menuItems(field)[1]->trigger();
    EXPECT_EQ(field.searchType(), 1);
    EXPECT_EQ(checks(field), (std::vector<bool>{false, true}));
    EXPECT_EQ(action.count(), 2);
    EXPECT_EQ(action.at(1).at(0).value<DQSearchField *>(), &field);
}

TEST(SearchField, typingFiltersButTextSetByTheProgramDoesNot)
{
    DQSearchField field;
    QSignalSpy action(&field, &DQSearchField::actionSent);
    field.setStringValue(QStringLiteral("set"));
    EXPECT_EQ(action.count(), 0);
    // Each key sends its own request, so two letters give two. They are appended to the text
    // already set: "set" becomes "setab".
    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(action.count(), 2);
    EXPECT_EQ(field.stringValue(), QStringLiteral("setab"));
}

TEST(SearchField, returnDoesNothingAndTabTellsTheResultsThenMovesOn)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    // Adding the widgets to the host's layout makes the host their parent, so it deletes them.
    auto *field = new DQSearchField;
    auto *next = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(next);
    host.show();
    QApplication::setActiveWindow(&host);
    field->setFocus();
    ASSERT_TRUE(dqtest::spinUntil([&] { return field->hasFocus(); }));

    QSignalSpy returned(field, &QLineEdit::returnPressed);
    // A line edit also reports editingFinished when it loses the focus, so this count has to be
    // checked before Tab is pressed.
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    QSignalSpy action(field, &DQSearchField::actionSent);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(returned.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(action.count(), 0);
    EXPECT_TRUE(field->hasFocus());

    int posted = 0;
    QObject context;
    DQNotificationCenter::defaultCenter().addObserver(QStringLiteral("com.orvane.Dupliqa.selectCatsTable"), nullptr,
                                                      &context, [&posted](const DQNotification &) { ++posted; });
    QTest::keyClick(field, Qt::Key_Tab);
    // Read straight after the key press, without waiting, so the message must go out while the key
    // is being handled.
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(dqtest::spinUntil([&] { return next->hasFocus(); })) << "the Tab still moves the focus on";

    // Shift-Tab is another command: it moves back without telling anyone.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(dqtest::spinUntil([&] { return field->hasFocus(); }));
    // The earlier Shift-Tab was pressed in the neighbour. This one is pressed in the search field
    // itself, which is what proves that it posts nothing.
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(posted, 1);
}
