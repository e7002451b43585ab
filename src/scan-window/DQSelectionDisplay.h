#pragma once

#include "selection/DQSelectingControllerDisplay.h"

#include <memory>

class DQCollectorControl;
class DQCollectorTotals;

// Where one result set's selecting controller reports the marks: each change of marked size and
// count goes into the totals, and each message onto the title bar's collector bar, a warning for
// 4.0 s and a details text for 2.5 s. The reports come from the marking queue; every effect is
// queued to the main thread in the order the reports arrive and never waited for.
//
// Made and destroyed on the main thread. Reports still queued when it goes change nothing, so a
// result set that is dropped never touches the totals of the next one.
class DQSelectionDisplay : public DQSelectingControllerDisplay
{
public:
    static constexpr double kDetailsDelay = 2.5;
    static constexpr double kWarningDelay = 4.0;

    DQSelectionDisplay(DQCollectorTotals *totals, DQCollectorControl *bar);
    ~DQSelectionDisplay() override;

    DQSelectionDisplay(const DQSelectionDisplay &) = delete;
    DQSelectionDisplay &operator=(const DQSelectionDisplay &) = delete;

    // DQSelectingControllerDisplay (any thread).
    void shouldIncSelectedSize(qint64 size, qint64 andCount) override;
    void shouldDisplayWarning(const QString &warning, const QString &withDetails) override;
    void shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                               const QString &details) override;

private:
    struct Targets;

    std::shared_ptr<Targets> m_targets;
};
