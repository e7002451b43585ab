#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

class DQUserDefaults;
class QObject;

// What the collector asks of the program around it. standard() answers with the program's own
// services; tests give their own. Every hook may be empty: the collector then does without it.
// All hooks are called on the main thread.
struct DQCollectorServices
{
    // "LaunchCount": how many times the program has been started, this start included.
    std::function<quint64()> launchCount;
    // The desktop notification of a finished clean-up.
    std::function<void(quint64 size)> postCleanCompleteNotification;
    // Statistics: a removal run ended, not stopped.
    std::function<void(quint64 size, qint64 removedFiles)> removalFinished;
    std::function<void(QObject *sender, quint64 lastCleanedSize, bool iPhotoWasLaunched, bool iTunesWasLaunched)> share;
    std::function<void()> scheduleCleanReminder;
    std::function<void(const QString &path)> revealInFileManager;
    std::function<void(const QUrl &url)> openUrl;
    // Whether the summary advertises the other product, given the bytes saved over all runs.
    std::function<bool(quint64 userTotalSize)> shouldAdvertise;
    // The bytes saved over all runs from which the advertisement may show.
    std::function<quint64()> advertisementMinSize;
    // The falling shreds need a window over the screen that ignores the mouse, which the window
    // system must allow (not under Wayland).
    std::function<bool()> junkWindowPossible;
    // Starts (true) or stops (false) the removal run that the Remove button asks for. Empty: the
    // removal engine over the shown results. Tests that play the engine's part give a hook that
    // does nothing, so no run of their own removes files behind their back.
    std::function<void(bool start)> runRemoval;
    // The settings store ("RemoveHardAnimations", "DontShowAdvertAgain").
    DQUserDefaults *defaults = nullptr;

    static DQCollectorServices standard();
};
