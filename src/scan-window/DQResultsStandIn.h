#pragma once

#include "selection/DQSelectingControllerDisplay.h"

#include <functional>

// The results browser's and the collector's part of the scan window until they are part of the
// program: their commands send their events and bring a minimised window back, as the finished
// ones will, and the marking display takes the selecting controller's reports without showing
// them. The scan side of showing the results and of coming back stays with the controller.
class DQResultsStandIn : public DQSelectingControllerDisplay
{
public:
    // `restoreWindow` brings the minimised scan window back (main thread).
    explicit DQResultsStandIn(std::function<void()> restoreWindow);

    // Commands (main thread).
    void showCollector();
    void autoCollect();
    void autoSelectAll();
    void autoDecollect();
    void putAllFilesBack();
    void putAllFilesBackFromList();
    // The search field's action.
    void filterChanged();

    // DQSelectingControllerDisplay (any thread).
    void shouldIncSelectedSize(qint64 size, qint64 andCount) override;
    void shouldDisplayWarning(const QString &warning, const QString &withDetails) override;
    void shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                               const QString &details) override;

private:
    std::function<void()> m_restoreWindow;
};
