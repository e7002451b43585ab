/*
 * Reads the stored array, adds the path and writes the whole array back, with one process-wide
 * mutex held throughout.
 */
#include "collector/DQRemovedPhotos.h"

#include "platform/DQUserDefaults.h"

#include <QVariantList>

#include <mutex>

void DQRemovedPhotos::append(DQUserDefaults &defaults, const QString &path)
{
    static std::mutex appending;
    std::lock_guard lock(appending);
    QVariantList paths = defaults.arrayForKey(Key);
    paths.append(path);
    defaults.setObject(Key, paths);
}
