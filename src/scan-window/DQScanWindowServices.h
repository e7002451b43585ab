#pragma once

#include "scan-window/DQCollectorSet.h"
#include "scan-window/DQResultsSet.h"
#include "scan-window/DQTerminationStatus.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

class DQNotificationPoster;

// What the scan window asks of the application around it, set by the application when it makes
// the window (DQScanWindowController::setServices). Every hook may be left empty: the window then
// does without it (no statistics record, no reminder, and the quit status counts as 0).
//
// All hooks are called on the main thread.
struct DQScanWindowServices
{
    // Statistics: a scan of that many dropped folders starts (a new record).
    std::function<void(qint64 foldersCount)> addScanWithFoldersCount;
    // Statistics: the scan ended with this size in bytes and this many files in duplicate groups
    // (written into the last record). Not called after an error or a stop.
    std::function<void(quint64 size, qint64 foundFiles)> scanFinishedWithSize;
    // Where the desktop notification of a finished scan goes when no poster has registered with the
    // engine yet (DQNotificationPoster::poster() comes first). Empty: no notification then.
    std::function<DQNotificationPoster *()> notificationPoster;
    // Replaces any earlier repeating clean-up reminder by one for the current schedule period.
    // Empty where the system offers no user notifications.
    std::function<void()> scheduleCleanReminder;
    // A screen-view hit for the window state. Empty: the registered analytics tracker, if any.
    std::function<void(const QString &screenName)> trackView;
    // How many times the program has been started, this start included; the scan statistics send
    // their "First Scan" event in the first run. Empty: never the first run.
    std::function<quint64()> applicationLaunchCount;

    // The application delegate's quit status, which the main window's quit-during-scan sheet reads
    // and records.
    std::function<DQTerminationStatus()> terminationStatus;
    std::function<void(DQTerminationStatus status)> setTerminationStatus;
    // Whether the title bar shows the seasonal banner.
    std::function<bool()> shouldShowCyberMonPromos;
    // Opens a web page in the user's browser. Empty: the desktop's own opener.
    std::function<bool(const QUrl &url)> openURL;

    // Builds the results browser of a result store. Empty: Show Results does its scan side (stop,
    // texts, state) and logs that the browser is not available.
    DQResultsSetFactory makeResults;
    // Builds the collector over a result set once its browser is built. Empty: no collector (the
    // collector's commands only log).
    DQCollectorSetFactory makeCollector;
};
