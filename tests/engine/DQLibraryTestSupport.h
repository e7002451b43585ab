#pragma once

#include "engine/DQiMediaManager.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <future>
#include <utility>

// Shared by the tests of the photo and music library readers.
namespace dqlibrarytest {

inline const QString kRemovedPhotosKey = QStringLiteral("RemovedPhotos");
inline const QString kHashesKey = QStringLiteral("iPhotoLibraryHashes");
// The library folder the photo fixture was written for; tests move it into a private folder.
inline const QString kFixtureLibraryFolder = QStringLiteral("/Users/anna/Pictures/iPhoto Library/");

inline QString fixture(const QString &relative)
{
    return dqtest::fixturePath(QStringLiteral("engine/fixtures/libraries/") + relative);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Every test starts and ends with no library cached and no stored library state.
inline void resetLibraryState()
{
    DQiMediaManager::sharedInstance().setParseHookForTesting({});
    DQiMediaManager::sharedInstance().rescan();
    DQUserDefaults::standard().removeObject(kRemovedPhotosKey);
    DQUserDefaults::standard().removeObject(kHashesKey);
}

// The photo fixture as a library at `<tree>/iPhoto Library/AlbumData.xml`, its image paths
// pointing into that folder. Answers the XML path; *folder gets the library folder with "/".
inline QString writePhotoLibrary(dqtest::TempTree &tree, QString *folder)
{
    *folder = tree.filePath(QStringLiteral("iPhoto Library/"));
    QByteArray xml = readFile(fixture(QStringLiteral("iPhoto Library/AlbumData.xml")));
    xml.replace(kFixtureLibraryFolder.toUtf8(), folder->toUtf8());
    return tree.write(QStringLiteral("iPhoto Library/AlbumData.xml"), xml);
}

inline bool setModificationTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// The first record whose `key` holds `value`; empty when none does.
inline QVariantMap recordWith(const QList<QVariantMap> &records, const QString &key, const QString &value)
{
    for (const QVariantMap &record : records) {
        if (record.value(key).toString() == value)
            return record;
    }
    return QVariantMap();
}

// Runs fn on a thread of its own and answers its result: library lookups read files only off
// the main thread.
template<typename Fn>
auto offMainThread(Fn &&fn)
{
    return std::async(std::launch::async, std::forward<Fn>(fn)).get();
}

} // namespace dqlibrarytest
