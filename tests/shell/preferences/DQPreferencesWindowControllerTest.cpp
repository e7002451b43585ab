/*
 * Runs the preferences window controller on private settings and checks its tabs, its stored frame
 * and the controls of the General tab. The fixture builds the controller on first use, so a test
 * can write settings first; after a reset, the next use builds a new window from what is stored by
 * then. Tab switches animate the frame, so sizes are compared only after the animation has ended.
 * Results are read from the window, the settings and the environment's recorders.
 */
#include "shell/preferences/DQPreferencesWindowController.h"

#include "shell/preferences/DQDisablingTextField.h"
#include "shell/preferences/DQGeneralTabView.h"
#include "shell/preferences/DQGeometryStrings.h"
#include "shell/preferences/DQPreferencesTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DQPreferencesWindowControllerTest : public ::testing::Test
{
protected:
    DQPreferencesWindowController &controller()
    {
        if (!m_controller) {
            m_controller = std::make_unique<DQPreferencesWindowController>(env.services());
            m_controller->showWindow();
        }
        return *m_controller;
    }
    // Goes through controller(), so merely asking for the window creates and shows it.
    DQPreferencesWindow *window() { return controller().window(); }
    QSize windowSize() { return window()->geometry().size(); }
    // Reads the settings directly and creates no controller, unlike the helpers around it.
    QString storedFrame() const { return env.defaults.stringForKey(DQPreferencesWindowController::WindowFrameKey); }

    // Switches as the toolbar does and lets the animation run out.
    void switchTo(int tag)
    {
        controller().switchTab(tag);
        // On a timeout the assertion leaves only this helper: the failure is recorded and the
        // calling test goes on.
        ASSERT_TRUE(dqtest::spinUntil([this] { return !controller().isAnimatingFrame(); }));
    }

    // The window is the tab's content plus the toolbar, which adds to the height only.
    QSize generalSize()
    {
        return controller().generalTabView()->size() + QSize(0, DQPreferencesWindow::kToolbarHeight);
    }

    // Declared before the controller and so destroyed after it, because the services handed to the
    // controller point into this environment.
    DQPreferencesTestEnvironment env;
    std::unique_ptr<DQPreferencesWindowController> m_controller;
};

TEST_F(DQPreferencesWindowControllerTest, opensOnTheFixedSizeGeneralTab)
{
    EXPECT_EQ(controller().currentTabTag(), DQPreferencesWindowController::kGeneralTag);
    EXPECT_EQ(controller().selectedToolbarItemIdentifier(), QStringLiteral("General"));
    EXPECT_TRUE(controller().generalTabView()->isVisible());
    EXPECT_FALSE(controller().isWindowSizable());
    EXPECT_EQ(windowSize(), generalSize());
    // Equal minimum and maximum sizes are what pin the window to one size.
    EXPECT_EQ(window()->minimumSize(), window()->maximumSize());
    EXPECT_FALSE(controller().dontUpdateFrame());
    // Opening the window must not write a frame by itself.
    EXPECT_TRUE(storedFrame().isEmpty());
}

TEST_F(DQPreferencesWindowControllerTest, remembersOnlySizesTheUserChoseAcrossTabSwitches)
{
    // Taken before the switch, so that the later check shows the window growing downwards from a
    // fixed top edge.
    const int top = window()->geometry().top();
    switchTo(DQPreferencesWindowController::kExcludeTag);
    EXPECT_EQ(controller().selectedToolbarItemIdentifier(), QStringLiteral("Exclude"));
    EXPECT_TRUE(controller().isWindowSizable());
    EXPECT_EQ(window()->minimumSize(), DQPreferencesWindowController::minimumSizableSize());
    EXPECT_EQ(window()->geometry().top(), top) << "the top edge stays in place";
    // With no stored frame the tab starts at its own 640 by 400 plus the toolbar, the same size
    // that the stored frame cases below write as 640 by 456.
    EXPECT_EQ(windowSize(), QSize(640, 400 + DQPreferencesWindow::kToolbarHeight));
    EXPECT_TRUE(storedFrame().isEmpty()) << "the step from General stores nothing";

    // A resize by hand is remembered once the size has settled.
    window()->resize(800, 600);
    ASSERT_TRUE(dqtest::spinUntil([this] { return !storedFrame().isEmpty(); }));
    // Guards the dereference on the next line, which needs a frame that parses.
    ASSERT_TRUE(DQGeometryStrings::rectFromString(storedFrame()).has_value());
    EXPECT_EQ(DQGeometryStrings::rectFromString(storedFrame())->size(), QSize(800, 600));

    // The other resizable tab comes up at the same size: nothing moves.
    switchTo(DQPreferencesWindowController::kAutoselectTag);
    EXPECT_EQ(windowSize(), QSize(800, 600));
    EXPECT_FALSE(controller().dontUpdateFrame());

    switchTo(DQPreferencesWindowController::kGeneralTag);
    EXPECT_EQ(windowSize(), generalSize());
    EXPECT_FALSE(controller().isWindowSizable());
    // Waits past the settle delay, so that a wrongly stored General size would have been written
    // by now. Without the wait the check could pass too early.
    dqtest::spinFor(std::chrono::milliseconds(DQPreferencesWindow::kResizeSettleMilliseconds + 100));
    EXPECT_EQ(DQGeometryStrings::rectFromString(storedFrame())->size(), QSize(800, 600))
        << "the General size is never stored";
    EXPECT_EQ(controller().currentTabTag(), DQPreferencesWindowController::kGeneralTag);
}

TEST_F(DQPreferencesWindowControllerTest, aSwitchBetweenTheResizableTabsStoresTheFrameItEndsWith)
{
    switchTo(DQPreferencesWindowController::kExcludeTag);
    // The Auto-select tab still has its own first size, so the window moves and the end is stored.
    env.defaults.setString(DQPreferencesWindowController::WindowFrameKey, QStringLiteral("{{0, 0}, {720, 520}}"));
    switchTo(DQPreferencesWindowController::kAutoselectTag);
    EXPECT_EQ(windowSize(), QSize(720, 520));
    EXPECT_EQ(DQGeometryStrings::rectFromString(storedFrame())->size(), QSize(720, 520));
    // The stored origin must be the one the window ended at, whatever origin was written above.
    EXPECT_EQ(DQGeometryStrings::rectFromString(storedFrame())->topLeft(), window()->geometry().topLeft());
}

struct StoredFrameCase
{
    const char *stored;
    QSize excludeWindowSize;
};

TEST_F(DQPreferencesWindowControllerTest, aStoredFrameSizesTheResizableTabsAndOneThatDoesNotParseIsIgnored)
{
    // A frame below the minimum is raised to it, and a width of 5000 is cut to 1024 while its
    // height of 900 is kept. Text that does not parse, or a negative width, gives the default of
    // 640 by 456.
    const StoredFrameCase cases[] = {
        {"{{30, 40}, {700, 500}}", QSize(700, 500)},
        {"{{0, 0}, {100, 100}}", DQPreferencesWindowController::minimumSizableSize()},
        {"{{0, 0}, {5000, 900}}", QSize(1024, 900)},
        {"not a frame", QSize(640, 456)},
        {"{{0, 0}, {-700, 500}}", QSize(640, 456)},
    };
    for (const StoredFrameCase &testCase : cases) {
        SCOPED_TRACE(testCase.stored);
        // The order matters: the old controller goes, the frame is stored, and the windowSize()
        // call below builds the new window that reads it.
        m_controller.reset();
        env.defaults.setString(DQPreferencesWindowController::WindowFrameKey, QString::fromUtf8(testCase.stored));
        // General keeps its fixed size whatever frame is stored.
        EXPECT_EQ(windowSize(), generalSize());
        switchTo(DQPreferencesWindowController::kExcludeTag);
        EXPECT_EQ(windowSize(), testCase.excludeWindowSize);
    }
}

TEST_F(DQPreferencesWindowControllerTest, controlOneAndTwoSwitchTabsAndControlThreeDoesNot)
{
    QTest::keyClick(window(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(controller().currentTabTag(), DQPreferencesWindowController::kExcludeTag);
    // The tab changes at once but the frame is still moving. Waiting here means that the refusal
    // of the next key cannot be put down to a running animation.
    ASSERT_TRUE(dqtest::spinUntil([this] { return !controller().isAnimatingFrame(); }));
    QTest::keyClick(window(), Qt::Key_3, Qt::ControlModifier);
    // There are three tabs, but the third has no key, so Exclude stays selected.
    EXPECT_EQ(controller().currentTabTag(), DQPreferencesWindowController::kExcludeTag);
    QTest::keyClick(window(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(controller().currentTabTag(), DQPreferencesWindowController::kGeneralTag);
    EXPECT_EQ(controller().selectedToolbarItemIdentifier(), QStringLiteral("General"));
}

TEST_F(DQPreferencesWindowControllerTest, theToolbarItemsSwitchTabsAndComingToTheFrontIsAScreenView)
{
    controller().toolbarItem(DQPreferencesWindowController::kAutoselectTag)->trigger();
    EXPECT_EQ(controller().currentTabTag(), DQPreferencesWindowController::kAutoselectTag);
    ASSERT_TRUE(dqtest::spinUntil([this] { return !controller().isAnimatingFrame(); }));
    window()->activateWindow();
    // Activation arrives through the event loop, so the screen view is awaited rather than checked
    // at once.
    ASSERT_TRUE(dqtest::spinUntil([this] { return env.views.contains(QStringLiteral("Preferences")); }));

    // Each tab as a person sees it, when asked for.
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty()) {
        const std::pair<int, const char *> tabs[] = {{DQPreferencesWindowController::kGeneralTag, "general"},
                                                     {DQPreferencesWindowController::kExcludeTag, "exclude"},
                                                     {DQPreferencesWindowController::kAutoselectTag, "autoselect"}};
        for (const auto &[tag, name] : tabs) {
            controller().toolbarItem(tag)->trigger();
            ASSERT_TRUE(dqtest::spinUntil([this] { return !controller().isAnimatingFrame(); }));
            dqtest::spinFor(std::chrono::milliseconds(100));
            window()->grab().save(QDir(folder).filePath(QStringLiteral("preferences-%1.png").arg(QLatin1String(name))));
        }
    }
}

struct ReminderCase
{
    quint64 stored;
    int shownIndex;
};

TEST_F(DQPreferencesWindowControllerTest, theReminderMenuShowsTheStoredPeriodAndAChoiceSchedulesIt)
{
    // Stored periods from 0 to 6 are menu positions: 2 shows entry 2. Anything beyond the last
    // entry, such as 7 or 100, shows entry 0.
    const ReminderCase cases[] = {{2, 2}, {6, 6}, {7, 0}, {100, 0}};
    for (const ReminderCase &testCase : cases) {
        SCOPED_TRACE(testCase.stored);
        // The period is set between the reset and the next controller() call, so each new window
        // starts from it.
        m_controller.reset();
        env.preferences->setSchedulePeriod(testCase.stored);
        ASSERT_NE(controller().generalTabView()->scheduleDropdown(), nullptr);
        EXPECT_EQ(controller().generalTabView()->scheduleDropdown()->currentIndex(), testCase.shownIndex);
    }

    QComboBox *menu = controller().generalTabView()->scheduleDropdown();
    EXPECT_EQ(menu->count(), 7);
    EXPECT_EQ(menu->itemText(6), QStringLiteral("Annually"));
    menu->setCurrentIndex(6);
    // Setting the index in code does not emit activated, which Qt keeps for choices by the user,
    // so the test emits it itself.
    Q_EMIT menu->activated(6);
    EXPECT_EQ(env.preferences->schedulePeriod(), 6u);
    // Exactly one entry: neither setting the period directly nor showing it in the menu schedules
    // anything.
    EXPECT_EQ(env.scheduledOptions, QList<quint64>{6});
}

// A click inverts a box, so each expected value is the opposite of the starting one: moving to the
// Trash, updating and tracking begin on, removing empty folders begins off.
TEST_F(DQPreferencesWindowControllerTest, theGeneralSwitchesWriteTheirSettingsAtOnce)
{
    DQGeneralTabView *general = controller().generalTabView();
    EXPECT_TRUE(general->moveToTrashBox()->isChecked());
    general->moveToTrashBox()->click();
    EXPECT_FALSE(env.preferences->moveDuplicatesToTrash());
    general->removeEmptyFoldersBox()->click();
    EXPECT_TRUE(env.preferences->removeEmptyFolders());
    general->checkLibrariesBox()->click();
    EXPECT_FALSE(env.preferences->autoUpdateConfigurationFiles());
    general->sendUsageDataBox()->click();
    EXPECT_FALSE(env.tracking);
}

TEST_F(DQPreferencesWindowControllerTest, theManualMinimumEnablesTheSliderWhichSnapsOnRelease)
{
    DQGeneralTabView *general = controller().generalTabView();
    // Until the box is checked the minimum is automatic: the slider is disabled and the label is
    // drawn at half strength.
    EXPECT_FALSE(general->slider()->isEnabled());
    EXPECT_EQ(general->sizeLabel()->text(), QStringLiteral("Automatic"));
    EXPECT_DOUBLE_EQ(general->sizeLabel()->alphaValue(), 0.5);

    general->overrideMinSizeBox()->click();
    EXPECT_TRUE(env.preferences->overrideMinSizeDefining());
    EXPECT_TRUE(general->slider()->isEnabled());
    EXPECT_DOUBLE_EQ(general->sizeLabel()->alphaValue(), 1.0);
    EXPECT_EQ(general->sizeLabel()->text(), QStringLiteral("50 KB"));

    general->slider()->setValue(310);
    // Snapping happens on release, and setValue does not emit that signal. A value of 310 is close
    // enough to the tick at 300 to move there, which is position 0.3 and a minimum of 470,000
    // bytes.
    Q_EMIT general->slider()->sliderReleased();
    EXPECT_EQ(general->slider()->value(), 300);
    EXPECT_NEAR(env.preferences->minScanSliderPosition(), 0.3, 1e-6);
    EXPECT_EQ(env.preferences->minimumScanSize(), 470000u);
    EXPECT_EQ(general->sizeLabel()->text(), QStringLiteral("470 KB"));

    general->slider()->setValue(320);
    Q_EMIT general->slider()->sliderReleased();
    // Twenty away from the tick is too far, so this value stays where it was released.
    EXPECT_EQ(general->slider()->value(), 320);
}

} // namespace
