#pragma once

#include "engine/DQMediaInfoRecord.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One music library as read from its XML property list: the track records (in no meaningful
// order), found by track path. Shared between the main thread and background lookups (see
// IndexedLibrary).
class DQiTunesLibrary : public DQMediaInfoRecord::IndexedLibrary
{
public:
    explicit DQiTunesLibrary(const QString &libraryPath);

    QList<QVariantMap> tracksArray() const { return records(); }
    void setTracksArray(const QList<QVariantMap> &tracksArray) { setRecords(tracksArray); }

    // The first record whose "TrackPath" equals the path exactly; an empty map when none does.
    QVariantMap trackInfoAtPath(const QString &path) const { return firstWithValue(path); }
};
