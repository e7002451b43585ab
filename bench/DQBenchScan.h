#pragma once

#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFilesHierarchy.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQPath.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>

// The headless scan the benchmark programs run.
namespace dqbench {

// A root given on the command line, as the bytes it was given in, made absolute and clean the way
// QDir would: a name that is not UTF-8 still names the folder meant.
inline QString rootArgument(const char *argument)
{
    QByteArray root(argument);
    if (!root.startsWith('/')) {
        const std::unique_ptr<char, decltype(&std::free)> workingFolder(::getcwd(nullptr, 0), &std::free);
        if (workingFolder)
            root = QByteArray(workingFolder.get()) + '/' + root;
    }
    return DQPath::standardized(DQPath::fromNative(root));
}

// Calls finished on the main thread once the scan ended well. A refused or failed scan sets
// status to 1, says why and quits the application instead.
inline void whenScanEnds(const std::shared_ptr<DQDuplicatesLocator> &locator, QCoreApplication &application,
                         int &status, std::function<void()> finished)
{
    DQNotificationCenter &center = DQNotificationCenter::defaultCenter();
    const void *sender = static_cast<const void *>(locator.get());
    center.addObserver(DQDuplicatesLocator::scanFinishedNotification(), sender, &application,
                       [finished = std::move(finished)](const DQNotification &) { finished(); });
    // The refusals and the error are posted on the worker: the ending is handed to the main thread.
    for (const QString &failure :
         {DQFilesHierarchy::droppedFilesAreSystemNotification(), DQFilesHierarchy::droppedFilesAreIgnoredNotification(),
          DQFilesHierarchy::errorOccuredWhileScanningNotification()}) {
        center.addObserver(failure, sender, &application, [&application, &status, failure](const DQNotification &) {
            DQMainThread::runAsync([&application, &status, failure] {
                std::fprintf(stderr, "scan ended: %s\n", qPrintable(failure));
                status = 1;
                application.quit();
            });
        });
    }
}

} // namespace dqbench
