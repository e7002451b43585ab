/*
 * Checks the debug window that lists analytics events as they are announced through the
 * notification center. The tests post hits built by a helper, then compare the controller's own
 * event list with the table model that exists once the window has been shown. Events may be posted
 * from another thread and reach the controller later on the main thread, so the tests spin the
 * event loop before they look. A controller exists only when the debug menu setting is on, so the
 * fixture sets it first.
 */
#include "shell/BRAnalyticsWindowController.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "shell/DupliqaAppDelegate.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Builds the payload of one announcement. The last two keys feed the Property and Postponed
// columns; the postponed flag is shown there as YES or NO.
QVariantMap hit(const QString &action, const QString &gaid, bool postponed = false)
{
    return {{BRAnalyticsHitType, QStringLiteral("event")},
            {BRAnalyticsEventCategory, QStringLiteral("Menu Items")},
            {BRAnalyticsEventAction, action},
            {BRAnalyticsEventLabel, QString()},
            {BRAnalyticsEventValue, 1},
            {QStringLiteral("gaid"), gaid},
            {QStringLiteral("postponed"), postponed}};
}

// Posts on the calling thread, which lets the worker thread below use it as well.
void announce(const QVariantMap &userInfo)
{
    DQNotificationCenter::defaultCenter().post(BRAnalyticsEventNotification, nullptr, {}, userInfo);
}

QStringList column(const QStandardItemModel &model, int column)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.item(row, column)->text());
    return values;
}

class BRAnalyticsWindowControllerTest : public ::testing::Test
{
protected:
    // The setting has to be written before create, which returns null without it.
    std::unique_ptr<BRAnalyticsWindowController> makeController()
    {
        defaults.setBool(DupliqaAppDelegate::ShowDebugMenuKey, true);
        return BRAnalyticsWindowController::create(defaults);
    }

    // Declared before the defaults, whose file lies inside this tree: members are built in this
    // order and destroyed in reverse.
    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};
};

TEST_F(BRAnalyticsWindowControllerTest, thereIsNoWindowUnlessTheDebugMenuWasAskedFor)
{
    // The key has not been written yet, so a missing setting counts the same as false.
    EXPECT_EQ(BRAnalyticsWindowController::create(defaults), nullptr);
    defaults.setBool(DupliqaAppDelegate::ShowDebugMenuKey, false);
    EXPECT_EQ(BRAnalyticsWindowController::create(defaults), nullptr);
    EXPECT_NE(makeController(), nullptr);
}

TEST_F(BRAnalyticsWindowControllerTest, eventsFromAnyThreadAreKeptNewestFirstBeforeAndAfterTheWindowIsOpen)
{
    auto controller = makeController();
    ASSERT_NE(controller, nullptr);
    // Heard while the window was never opened, from another thread: kept on the main thread.
    std::thread worker([] {
        announce(hit(QStringLiteral("First"), QStringLiteral("UA-1")));
        announce(hit(QStringLiteral("Second"), QStringLiteral("UA-1"), true));
    });
    // After the join both posts have been made, but their hops to the main thread may still be
    // queued. Only the spin below lets them run.
    worker.join();
    ASSERT_TRUE(dqtest::spinUntil([&] { return controller->eventsArray().size() == 2; }, 2s));
    EXPECT_EQ(controller->eventsArray().first().value(BRAnalyticsEventAction), QStringLiteral("Second"));
    // The model is made when the window is first shown; until then events gather in the
    // controller's own list, from which the first rows are filled.
    EXPECT_EQ(controller->eventsArrayController(), nullptr);

    controller->showWindow();
    QStandardItemModel *model = controller->eventsArrayController();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(controller->tableView()->model(), model);
    EXPECT_EQ(column(*model, BRAnalyticsWindowController::ActionColumn),
              (QStringList{QStringLiteral("Second"), QStringLiteral("First")}));
    EXPECT_EQ(column(*model, BRAnalyticsWindowController::PostponedColumn),
              (QStringList{QStringLiteral("YES"), QStringLiteral("NO")}));

    // One event sent to two properties: two rows that differ only in the property.
    announce(hit(QStringLiteral("Twice"), QStringLiteral("UA-1")));
    announce(hit(QStringLiteral("Twice"), QStringLiteral("UA-2")));
    // Two rows from before the window was opened plus the two new ones. The model is what the wait
    // watches, so this also proves that an open window is updated live.
    ASSERT_TRUE(dqtest::spinUntil([&] { return model->rowCount() == 4; }, 2s));
    EXPECT_EQ(column(*model, BRAnalyticsWindowController::ActionColumn).mid(0, 2),
              (QStringList{QStringLiteral("Twice"), QStringLiteral("Twice")}));
    // UA-2 was announced last and therefore sits on top.
    EXPECT_EQ(column(*model, BRAnalyticsWindowController::PropertyColumn).mid(0, 2),
              (QStringList{QStringLiteral("UA-2"), QStringLiteral("UA-1")}));
    EXPECT_EQ(controller->eventsArray().size(), 4);
    EXPECT_EQ(controller->eventsArray().first().value(QStringLiteral("gaid")), QStringLiteral("UA-2"));

    EXPECT_EQ(controller->window()->objectName(), QStringLiteral("AnalyticsWindow"));
    EXPECT_TRUE(controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(controller->window()->isVisible());
    // Saves a picture of the window for a look by eye, only when the variable names a folder; no
    // expectation depends on it.
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty())
        controller->window()->grab().save(QDir(folder).filePath(QStringLiteral("analytics-window.png")));
}

TEST_F(BRAnalyticsWindowControllerTest, anAnnouncementAfterTheControllerWentChangesNothing)
{
    auto controller = makeController();
    announce(hit(QStringLiteral("Late"), QStringLiteral("UA-1")));
    controller.reset(); // the hop to the main thread is still queued
    // Gives the queued hop time to run now that its controller is gone. The second announcement
    // then checks that the controller no longer listens.
    dqtest::spinFor(20ms);
    announce(hit(QStringLiteral("After"), QStringLiteral("UA-1")));
    dqtest::spinFor(20ms);
    // There is no value to compare: the test passes when neither announcement touches the
    // destroyed controller and brings the process down.
    SUCCEED();
}

} // namespace
