#include "engine/DQD5LibrariesHasher.h"

#include "platform/DQFileSystem.h"
#include "platform/DQUserDefaults.h"

#include <QDateTime>
#include <QVariantMap>

#include <mutex>

namespace {

const QString kHashesKey = QStringLiteral("iPhotoLibraryHashes");

// Two libraries may be checked at once from different threads; each check rewrites the whole
// dictionary, so they take turns or one would drop the other's stamp.
std::mutex &hashesMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString recordStampLocked(const QString &path, QVariantMap *hashes)
{
    const QString stamp = DQD5LibrariesHasher::stampOfFile(path);
    hashes->insert(path, stamp);
    DQUserDefaults::standard().setObject(kHashesKey, *hashes);
    return stamp;
}

} // namespace

QString DQD5LibrariesHasher::stampOfFile(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const std::optional<struct stat> status = DQFileSystem::status(path, DQFileSystem::Links::Follow);
    if (!status)
        return QString();
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(qint64(status->st_mtim.tv_sec), Qt::UTC);
    // The date description the stamps were always written with: UTC, to the second, with offset.
    return modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString DQD5LibrariesHasher::MD5HashFromFile(const QString &path)
{
    std::lock_guard lock(hashesMutex());
    QVariantMap hashes = DQUserDefaults::standard().dictionaryForKey(kHashesKey);
    return recordStampLocked(path, &hashes);
}

bool DQD5LibrariesHasher::libraryDidChangeFromLastScan(const QString &path)
{
    std::lock_guard lock(hashesMutex());
    const QVariant stored = DQUserDefaults::standard().objectForKey(kHashesKey);
    const bool hadDictionary = stored.isValid() && stored.typeId() == QMetaType::QVariantMap;
    QVariantMap hashes = hadDictionary ? stored.toMap() : QVariantMap();
    const auto previous = hashes.constFind(path);
    const bool hadStamp = previous != hashes.constEnd();
    const QString previousStamp = hadStamp ? previous->toString() : QString();
    const QString current = recordStampLocked(path, &hashes);
    return !hadDictionary || !hadStamp || previousStamp != current;
}
