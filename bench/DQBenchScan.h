#pragma once

#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFilesHierarchy.h"
#include "engine/DQGroup.h"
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

// The store of a scan that ended well, with the scan's line printed ("scan 1.234 s: N groups, M
// members"); none when the scan left no store, after setting status to 1 and quitting.
inline std::shared_ptr<DQDuplicatesController> finishedStore(const std::shared_ptr<DQDuplicatesLocator> &locator,
                                                             double seconds, QCoreApplication &application, int &status)
{
    std::shared_ptr<DQDuplicatesController> store = locator->duplicatesController();
    if (!store) {
        status = 1;
        DQMainThread::runAsync([&application] { application.quit(); });
        return nullptr;
    }
    quint64 members = 0;
    for (const std::shared_ptr<DQGroup> &group : store->allDuplicatesGroups())
        members += group->childrenCount();
    std::printf("scan %.3f s: %lld groups, %llu members\n", seconds,
                static_cast<long long>(store->allDuplicatesGroups().size()), static_cast<unsigned long long>(members));
    return store;
}

} // namespace dqbench
