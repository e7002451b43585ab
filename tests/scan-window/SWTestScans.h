#pragma once

#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "platform/DQNotificationCenter.h"

#include <QDir>
#include <QString>
#include <QVariant>

#include <memory>
#include <thread>

// What the scan window tests script a scan with.
namespace swtest {

// A store holding one group of `members` identical files of `sizeOnDisk` bytes each.
inline std::shared_ptr<DQDuplicatesController> storeWithGroup(const QString &folder, int members, quint64 sizeOnDisk)
{
    std::shared_ptr<DQGroup> group;
    for (int i = 0; i < members; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("copy%1.jpg").arg(i));
        auto file = DQFile::create(path, QString(), sizeOnDisk, sizeOnDisk);
        if (group)
            group->addFile(file);
        else
            group = DQGroup::create(file);
    }
    auto store = std::make_shared<DQDuplicatesController>();
    store->addGroup(group);
    return store;
}

// Posts a notification from another thread, as the scan's threads do, and returns once it is posted.
inline void postFromWorker(const QString &name, const void *sender, const QVariant &object = QVariant())
{
    std::thread([&] { DQNotificationCenter::defaultCenter().post(name, sender, object); }).join();
}

} // namespace swtest
