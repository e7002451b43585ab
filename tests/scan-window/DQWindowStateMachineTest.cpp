// What each window state allows: the menus, the quit question and the icon drops all ask this one
// table, so a state that answers wrongly shows up here before it shows up in a menu.

#include "scan-window/DQWindowStateMachine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The expected answers for one state. The rows are filled in by position, so the fields must keep
// the order of the table's columns.
struct StateRow
{
    DQWindowState state;
    const char *screen;
    // Decides three checks: a scanning state follows the scan and refuses icon drops, any other
    // state does the opposite on both.
    bool scanning;
    // Also gives the expected beforeResults, which must be its exact opposite.
    bool results;
    bool collector;
    bool autoCollect;
    bool showCollector; // with files marked
    bool putAllBack;
};

// clang-format off
const StateRow kRows[] = {
    //  state                           screen              scan   results collect auto   show   putBack
    {DQWindowStateDropZone,           "Add Items",          false, false, false, false, false, false},
    {DQWindowStateScanStarted,        "",                   true,  false, false, false, false, false},
    {DQWindowStateScanningWithFound,  "Scan Progress",      true,  false, false, false, false, false},
    {DQWindowStateDuplicatesFound,    "Scan Complete",      false, false, false, false, false, false},
    {DQWindowStateNothingFound,       "Scan Complete",      false, false, false, false, false, false},
    {DQWindowStateScanError,          "",                   false, false, false, false, false, false},
    {DQWindowStateUnused,             "",                   false, false, false, false, false, false},
    {DQWindowStateResultsShown,       "Detailed Results",   false, true,  false, true,  true,  true},
    {DQWindowStateCollectorOpen,      "Summary",            false, true,  true,  false, true,  true},
    {DQWindowStateRemoving,           "",                   false, true,  true,  false, false, false},
    {DQWindowStateCleanupComplete,    "Cleanup Complete",   false, true,  true,  false, true,  false},
};
// clang-format on

TEST(DQWindowStateMachine, eachStateAnswersFromTheTable)
{
    // The same machine walks through all rows without a reset, so an answer left over from the
    // previous state shows up as a failure.
    DQWindowStateMachine machine;
    for (const StateRow &row : kRows) {
        // Names the state by its number when a check fails, since the checks are shared by all
        // rows.
        SCOPED_TRACE(int(row.state));
        machine.setState(row.state);
        // The screen name and the three checks after it take the state as an argument; the later
        // ones ask the machine, which is why the state is set first.
        EXPECT_EQ(DQWindowStateMachine::screenName(row.state), QString::fromLatin1(row.screen));
        EXPECT_EQ(isScanningWindowState(row.state), row.scanning);
        EXPECT_EQ(isResultsWindowState(row.state), row.results);
        EXPECT_EQ(isCollectorWindowState(row.state), row.collector);
        // Drops depend on scanning alone: DQWindowStateRemoving has results and an open collector,
        // yet still accepts one.
        EXPECT_EQ(machine.acceptsIconDrop(), !row.scanning);
        EXPECT_EQ(machine.followsScan(), row.scanning);
        EXPECT_EQ(machine.beforeResults(), !row.results);
        EXPECT_EQ(machine.validateAutoCollectItem(), row.autoCollect);
        EXPECT_EQ(machine.validateShowCollectorItem(true), row.showCollector);
        // With no files marked the item is off in each state, even where the table's showCollector
        // is true.
        EXPECT_FALSE(machine.validateShowCollectorItem(false));
        EXPECT_EQ(machine.validatePutAllBackItem(), row.putAllBack);
    }
}

TEST(DQWindowStateMachine, everySettingIsAnnouncedEvenWithoutAChange)
{
    DQWindowStateMachine machine;
    // Attached before the first setting, so both settings are counted.
    QSignalSpy changes(&machine, &DQWindowStateMachine::stateChanged);
    machine.setState(DQWindowStateDropZone);
    machine.setState(DQWindowStateScanStarted);
    // Stops here if a signal is missing, because at(1) below needs the second entry.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<DQWindowState>(), DQWindowStateScanStarted);
    EXPECT_EQ(machine.state(), DQWindowStateScanStarted);
}

} // namespace
