/*
 * These tests drive the main menu as a user or the application would: by triggering items, by
 * sending key presses to a window and by opening a menu. Items are found by their action name,
 * which is also what the dispatcher receives and what the application's table of reported commands
 * is keyed by. Choosing an item first asks the validator and then, if it agrees, calls the
 * dispatcher; tests replace both with lambdas that record what arrives. The tests of keys and
 * looks need attach() first, since the menu bar lives hidden inside the window until it is asked
 * for.
 */
#include "shell/DQMainMenu.h"

#include "shell/DQApplication.h"
#include "shell/DupliqaAppDelegate.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class DQMainMenuTest : public ::testing::Test
{
protected:
    // An open popup would outlive its test and could take the keys of the next one. The short spin
    // lets the events caused by hiding run while the menu and the window still exist.
    void TearDown() override
    {
        for (QMenu *open : menu.menus())
            open->hide();
        dqtest::spinFor(10ms);
    }

    // The fixed width of 600 is used again where the geometry of the bar is checked.
    void attach()
    {
        window.resize(600, 400);
        window.show();
        menu.attachToWindow(&window);
    }

    // Members are destroyed in reverse order, so the window goes before the menu and takes the
    // attached menu bar, its child, with it. The menu therefore has to cope with a bar that is
    // already gone.
    DQMainMenu menu;
    QWidget window;
};

// The check runs in both directions: each item is either in the table of reported commands or
// named here as left out, and each command of the table has an item, apart from the two exceptions
// below.
TEST_F(DQMainMenuTest, everyItemSendsACommandThatIsReportedOrKnowinglyLeftOut)
{
    // Quitting, minimising and the tester's window have no report; every other command has its label.
    const QSet<QString> unreported{QStringLiteral("terminate"), QStringLiteral("performMiniaturize"),
                                   QStringLiteral("showAnalyticsWindow")};
    menu.addDebugMenu();
    QSet<QString> seen;
    for (QAction *item : menu.items()) {
        const QString action = DQMainMenu::actionName(item);
        SCOPED_TRACE(action.toStdString());
        // An action name may occur once, because items are looked up by it and a second one could
        // not be told apart.
        EXPECT_FALSE(seen.contains(action));
        seen.insert(action);
        EXPECT_FALSE(item->text().isEmpty());
        EXPECT_NE(item->text(), action); // a missing string would show its key
        EXPECT_TRUE(DQApplication::menuMapping().contains(action) || unreported.contains(action));
    }
    // Rating and feedback have no item on this desktop; everything else in the table has one.
    for (auto it = DQApplication::menuMapping().cbegin(); it != DQApplication::menuMapping().cend(); ++it) {
        if (it.key() != QLatin1String("rateOnAppStore") && it.key() != QLatin1String("feedbackAction")) {
            EXPECT_TRUE(seen.contains(it.key())) << it.key().toStdString();
        }
    }
    // The fixed size makes an added or removed command fail here, so that the change to the table
    // is a deliberate one.
    EXPECT_EQ(DQApplication::menuMapping().size(), 29);
}

// The tag is how a validator can tell commands apart, so its numbers are pinned one by one.
TEST_F(DQMainMenuTest, eachValidatedTagBelongsToOneCommand)
{
    const std::pair<int, const char *> tags[] = {
        {21, "newScan"},
        {22, "openFile"},
        {24, "rescan"},
        {31, "searchAction"},
        {51, "showResultsAction"},
        {52, "backToScanAction"},
        {53, "toggleFullScreen"},
        {61, "autoCollect"},
        {62, "showCollector"},
        {63, "putAllFilesBack"},
        {64, "collectDuplicatesOfFolder"},
        {65, "keepAllOldestFiles"},
        {66, "keepAllMostRecentFiles"},
        {231, "scanHomeFolder"},
        {232, "scanDesktop"},
        {233, "scanDocuments"},
        {234, "scanDownloads"},
        {235, "scanMusic"},
        {236, "scanMovies"},
        {237, "scanPictures"},
        {251, "exportSelectedDupes"},
    };
    for (const auto &[tag, action] : tags) {
        QAction *item = menu.item(QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        EXPECT_EQ(DQMainMenu::tag(item), tag) << action;
    }
    // The loop above finds missing or wrong tags; this count finds extra ones. If a further item
    // got a tag, the sum would be 22 against the 21 rows of the table.
    int tagged = 0;
    for (QAction *item : menu.items())
        tagged += DQMainMenu::tag(item) != DQMainMenu::TagNone;
    EXPECT_EQ(tagged, int(std::size(tags)));
}

TEST_F(DQMainMenuTest, aChosenItemIsValidatedAgainAndSentOnlyWhenStillAllowed)
{
    bool allowed = true;
    QStringList sent;
    QObject *sender = nullptr;
    // The lambda captures `allowed` by reference, so changing the variable later changes the next
    // answer without the menu being told.
    menu.setValidator([&](QAction *) { return allowed; });
    menu.setDispatcher([&](const QString &action, QObject *from) {
        sent.append(action);
        sender = from;
        return true;
    });
    QAction *rescan = menu.item(QStringLiteral("rescan"));
    menu.validateItems();
    ASSERT_TRUE(rescan->isEnabled());
    rescan->trigger();
    EXPECT_EQ(sent, QStringList{QStringLiteral("rescan")});
    EXPECT_EQ(sender, rescan);

    allowed = false; // the state moved on, nobody told the menu
    // The item is still enabled here, as Qt would ignore the trigger of a disabled action. The
    // menu has to ask the validator again at this moment, drop the command and disable the item.
    rescan->trigger();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(rescan->isEnabled());
}

TEST_F(DQMainMenuTest, shortcutsBelongToTheWindowAndTheBarWaitsHiddenUntilAsked)
{
    attach();
    EXPECT_EQ(menu.menuBar()->parentWidget(), &window);
    EXPECT_FALSE(menu.menuBar()->isVisible());
    // Qt doesn't fire a shortcut through a hidden widget, so with the bar hidden the items must
    // also be actions of the window itself.
    for (QAction *item : menu.items())
        EXPECT_TRUE(window.actions().contains(item)) << item->objectName().toStdString();
    EXPECT_EQ(menu.item(QStringLiteral("newScan"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));

    int sent = 0;
    // No validator is set in this test, and the command is still expected to go out.
    menu.setDispatcher([&](const QString &action, QObject *) {
        sent += action == QLatin1String("newScan");
        return true;
    });
    window.activateWindow();
    // A window shortcut matches only in the active window, and activation may take a few turns of
    // the event loop.
    ASSERT_TRUE(dqtest::spinUntil([this] { return window.isActiveWindow(); }, 2s));
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(menu.menuBar()->isVisible());
}

TEST_F(DQMainMenuTest, altAloneOrF10BringsTheBarUpWithItsFirstMenuAndClosingItPutsItAway)
{
    attach();
    struct Case
    {
        const char *name;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"Alt",
         [this] {
             // Alt alone is recognised from a press followed by its release with no other key in
             // between, so the two events are sent separately.
             QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
             QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
         }},
        {"F10", [this] { QTest::keyClick(&window, Qt::Key_F10); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.press();
        EXPECT_TRUE(menu.menuBar()->isVisible());
        // The bar is laid over the top edge of the window at its full width and at the height it
        // asks for.
        EXPECT_EQ(menu.menuBar()->geometry(), QRect(0, 0, 600, menu.menuBar()->sizeHint().height()));
        QMenu *first = menu.menus().first();
        // The bar is expected at once, but its menu may open in a later turn of the event loop, so
        // this is waited for.
        ASSERT_TRUE(dqtest::spinUntil([first] { return first->isVisible(); }, 2s));
        // Escape closes the menu, and the bar goes with it.
        QTest::keyClick(first, Qt::Key_Escape);
        EXPECT_TRUE(dqtest::spinUntil([this] { return !menu.menuBar()->isVisible(); }, 2s));
    }
    // Alt alone a second time puts the bar away too.
    for (int press = 0; press < 2; ++press) {
        // The first round brings the bar up and the second hides it again, which leaves it
        // invisible after the loop.
        QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
    }
    EXPECT_FALSE(menu.menuBar()->isVisible());
    // Alt as a modifier of another key is not a request for the bar.
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    // The X between press and release turns Alt into a modifier, so the release that follows must
    // not reveal the bar.
    QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_FALSE(menu.menuBar()->isVisible());
}

TEST_F(DQMainMenuTest, theBarWithAnOpenMenuAsTheUserSeesIt)
{
    attach();
    menu.revealMenuBar();
    QMenu *file = menu.menus().at(1);
    // Making the action active opens its menu, as pointing at it in the bar would.
    menu.menuBar()->setActiveAction(file->menuAction());
    ASSERT_TRUE(dqtest::spinUntil([file] { return file->isVisible(); }, 2s));
    dqtest::spinFor(100ms);

    const QImage bar = menu.menuBar()->grab().toImage();
    const QImage open = file->grab().toImage();
    EXPECT_GT(bar.height(), 10);
    EXPECT_GT(open.height(), 100);
    // The picture is written only when the variable names a folder; otherwise the test ends with
    // the size checks above.
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty()) {
        // A popup is a window of its own with a position on the screen; subtracting the window's
        // origin gives its place within the picture.
        const QPoint at = file->pos() - window.mapToGlobal(QPoint(0, 0));
        // The menu may reach beyond the window. A menu of 300 by 420 at (40, 25) over the 600 by
        // 400 window gives a picture of 600 by 445.
        QImage picture(window.size().expandedTo(QSize(at.x() + open.width(), at.y() + open.height())),
                       QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawImage(0, 0, window.grab().toImage());
        painter.drawImage(at, open);
        // Painting has to be finished before the image is saved.
        painter.end();
        picture.save(QDir(folder).filePath(QStringLiteral("main-menu.png")));
    }
}

} // namespace
