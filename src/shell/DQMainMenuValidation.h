#pragma once

#include "scan-window/DQWindowState.h"

#include <functional>
#include <optional>

class DQScanWindowController;
class QAction;

// Which items of the main menu may be chosen now: the tests the items' tags select, read from the
// scan window (its state, its folder sheet, whether files are marked, whether it is shown) and
// from whether the export panel is open. It keeps no state of its own; without a scan window
// every tagged item is off. Main thread only.
class DQMainMenuValidation
{
public:
    // `scanWindow` answers the scan window controller, or none before there is one.
    explicit DQMainMenuValidation(std::function<const DQScanWindowController *()> scanWindow);

    // Tags 12 and 13: never, and the item is hidden. While the export panel is open: never. Else the
    // tag's test (tags without one: always); tag 62 also gets its Show or Hide title.
    bool validateMenuItem(QAction *item, bool exportPanelIsOpened) const;

    bool validateNewScan() const;            // 21: states 1 to 7, or 10
    bool validateOpenPanel() const;          // 22: the window shown, state 0
    bool validateReScan() const;             // 24: states 3 to 7
    bool validateSearchField() const;        // 31: state 7
    bool validateShowResults() const;        // 51: states 2 and 3
    bool validateBackToScan() const;         // 52: state 7
    bool validateEnterFullscreen() const;    // 53: state 7 and above
    bool validateCellectFilesAtPath() const; // 64: state 7
    bool validateFavoritesItems() const;     // 231 to 237: state 0 with no folder sheet open
    bool validateExportDuplicates() const;   // 251: files are marked

private:
    const DQScanWindowController *controller() const { return m_scanWindow(); }
    std::optional<DQWindowState> windowState() const;

    std::function<const DQScanWindowController *()> m_scanWindow;
};
