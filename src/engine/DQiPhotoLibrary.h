#pragma once

#include "engine/DQMediaInfoRecord.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One photo library as read from its "AlbumData.xml": the photo records in file order, found by
// photo path. Shared between the main thread and background lookups (see IndexedLibrary).
class DQiPhotoLibrary : public DQMediaInfoRecord::IndexedLibrary
{
public:
    explicit DQiPhotoLibrary(const QString &libraryPath);

    QList<QVariantMap> photosArray() const { return records(); }
    void setPhotosArray(const QList<QVariantMap> &photosArray) { setRecords(photosArray); }

    // The first record whose "PhotoPath" equals the path exactly; an empty map when none does.
    QVariantMap libraryEventForPath(const QString &path) const { return firstWithValue(path); }
};
