#pragma once

#include <memory>

class DQFile;

// What the selecting controller tells the results browser. The controller calls these on its own
// queue, never on the main thread: the adopter moves any view work to the main thread itself,
// queued (DQMainThread::runAsync) and never waited for, since clearing the delegate on the main
// thread waits for a call in progress.
class DQSelectingControllerDelegate
{
public:
    virtual ~DQSelectingControllerDelegate() = default;

    // Before a group or batch operation runs.
    virtual void selectingDidStarted() = 0;
    // After it has run and its groups have published their counts.
    virtual void selectingDidFinished() = 0;
    // A manual mark was refused because it would leave the file's group without a copy; the
    // adopter may ask the user and call selectItem again with force.
    virtual void selectingDidFailedForItem(const std::shared_ptr<DQFile> &item) = 0;
    // A manual mark was made.
    virtual void selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &item) = 0;
};
