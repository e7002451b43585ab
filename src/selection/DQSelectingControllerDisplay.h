#pragma once

#include <QString>
#include <QtGlobal>

// What the selecting controller tells the window that shows the marked totals. Called on the
// controller's queue, never on the main thread: the adopter moves its view work to the main thread,
// queued and never waited for (clearing the display on the main thread waits for a call in
// progress).
class DQSelectingControllerDisplay
{
public:
    virtual ~DQSelectingControllerDisplay() = default;

    // Adds the deltas to the shown totals of marked copies; negative deltas lower them. The deltas
    // are net changes, so the totals the adopter keeps stay equal to what is marked.
    virtual void shouldIncSelectedSize(qint64 size, qint64 andCount) = 0;
    // Shows the warning with its details, or only the details line when the warning is null.
    virtual void shouldDisplayWarning(const QString &warning, const QString &withDetails) = 0;
    // Both of the above, in that order.
    virtual void shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                                       const QString &details) = 0;
};
