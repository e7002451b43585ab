/*
 * Answers, for one menu item at a time, whether it may be chosen now. The item's tag picks a test,
 * and the tests read the scan window through the function given at construction, which is asked
 * afresh at each call, so an answer holds only for that moment. Most tests compare the window's
 * state with one value or with a range of values, so they depend on the numeric order of
 * DQWindowState. Two kinds of item are also changed on the way: some are hidden and one gets a new
 * title.
 */
#include "shell/DQMainMenuValidation.h"

#include "platform/DQLocalizedStrings.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowController.h"
#include "shell/DQMainMenu.h"

#include <QAction>

DQMainMenuValidation::DQMainMenuValidation(std::function<const DQScanWindowController *()> scanWindow)
    : m_scanWindow(std::move(scanWindow))
{}

std::optional<DQWindowState> DQMainMenuValidation::windowState() const
{
    const DQScanWindowController *scanWindow = controller();
    // An empty optional equals no state, so callers that compare with == get false without a check
    // of their own; those that dereference it test it first.
    if (!scanWindow)
        return std::nullopt;
    return scanWindow->windowState();
}

bool DQMainMenuValidation::validateMenuItem(QAction *item, bool exportPanelIsOpened) const
{
    const int tag = DQMainMenu::tag(item);
    // Tested before the export panel, so these items are hidden even while it is open. Nothing
    // here shows them again.
    if (tag == DQMainMenu::TagHiddenFirst || tag == DQMainMenu::TagHiddenSecond) {
        item->setVisible(false);
        return false;
    }
    // Leaving here also skips the title change below, so the collector item keeps its last title
    // while the panel is open.
    if (exportPanelIsOpened)
        return false;
    if (tag >= DQMainMenu::TagFavoritesFirst && tag <= DQMainMenu::TagFavoritesLast)
        return validateFavoritesItems();
    const DQScanWindowController *scanWindow = controller();
    switch (tag) {
    case DQMainMenu::TagNewScan:
        return validateNewScan();
    case DQMainMenu::TagOpenPanel:
        return validateOpenPanel();
    case DQMainMenu::TagRescan:
        return validateReScan();
    case DQMainMenu::TagSearchField:
        return validateSearchField();
    case DQMainMenu::TagShowResults:
        return validateShowResults();
    case DQMainMenu::TagBackToScan:
        return validateBackToScan();
    case DQMainMenu::TagEnterFullscreen:
        return validateEnterFullscreen();
    case DQMainMenu::TagAutoCollect:
    case DQMainMenu::TagKeepOldest:
    case DQMainMenu::TagKeepMostRecent:
        return scanWindow && scanWindow->validateAutoCollectItem();
    case DQMainMenu::TagShowCollector: {
        const std::optional<DQWindowState> state = windowState();
        // Without a scan window both comparisons are false and the title is the Show one. The
        // title is set even when the item turns out to be off.
        const bool hides = state == DQWindowStateCollectorOpen || state == DQWindowStateCleanupComplete;
        item->setText(
            DQLocalizedStrings::localizedString(hides ? QStringLiteral("MenuItemTitle_HideSelectedDuplicates")
                                                      : QStringLiteral("MenuItemTitle_ShowSelectedDuplicates")));
        return scanWindow && scanWindow->validateShowCollectorItem();
    }
    case DQMainMenu::TagPutAllBack:
        return scanWindow && scanWindow->validatePutAllBackItem();
    case DQMainMenu::TagCollectFilesAtPath:
        return validateCellectFilesAtPath();
    case DQMainMenu::TagExportDuplicates:
        return validateExportDuplicates();
    default:
        return true;
    }
}

bool DQMainMenuValidation::validateNewScan() const
{
    const std::optional<DQWindowState> state = windowState();
    // The range covers 1 to 7: state 8 fails both parts, while 10 passes by the second.
    return state && ((*state >= DQWindowStateScanStarted && *state <= DQWindowStateResultsShown) ||
                     *state == DQWindowStateCleanupComplete);
}

bool DQMainMenuValidation::validateOpenPanel() const
{
    const DQMainWindow *window = controller() ? controller()->window() : nullptr;
    return window && window->isVisible() && windowState() == DQWindowStateDropZone;
}

bool DQMainMenuValidation::validateReScan() const
{
    const std::optional<DQWindowState> state = windowState();
    return state && *state >= DQWindowStateDuplicatesFound && *state <= DQWindowStateResultsShown;
}

bool DQMainMenuValidation::validateSearchField() const
{
    return windowState() == DQWindowStateResultsShown;
}

bool DQMainMenuValidation::validateShowResults() const
{
    const std::optional<DQWindowState> state = windowState();
    return state == DQWindowStateScanningWithFound || state == DQWindowStateDuplicatesFound;
}

bool DQMainMenuValidation::validateBackToScan() const
{
    return windowState() == DQWindowStateResultsShown;
}

bool DQMainMenuValidation::validateEnterFullscreen() const
{
    const std::optional<DQWindowState> state = windowState();
    return state && *state >= DQWindowStateResultsShown;
}

bool DQMainMenuValidation::validateCellectFilesAtPath() const
{
    return windowState() == DQWindowStateResultsShown;
}

bool DQMainMenuValidation::validateFavoritesItems() const
{
    // The state test must come first: it is true only when there is a controller, which makes the
    // dereference after it valid.
    return windowState() == DQWindowStateDropZone && !controller()->openPanelIsShown();
}

bool DQMainMenuValidation::validateExportDuplicates() const
{
    return controller() && controller()->collectorNotEmpty();
}
