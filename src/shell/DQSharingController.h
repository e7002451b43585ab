#pragma once

#include <QtGlobal>

class QObject;

// Opens the maker's share page in the browser with the all-time saved size and the last removal's.
class DQSharingController
{
public:
    static DQSharingController &sharedInstance();

    DQSharingController(const DQSharingController &) = delete;
    DQSharingController &operator=(const DQSharingController &) = delete;

    // The sender is not used.
    void shareRecoveredSpace(QObject *sender, quint64 lastCleanedSize, bool iPhotoWasLaunched, bool iTunesWasLaunched);

private:
    DQSharingController() = default;
};
