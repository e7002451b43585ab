#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QXmlStreamReader;

// Reads the track records of one iTunes library XML property list ("iTunes Library.xml").
//
// The file can be hundreds of megabytes, so it is streamed: the reader walks the root dictionary
// to its "Tracks" dictionary by hand, builds one record per track entry from the few keys it
// needs, skips every other value without building it, and stops once "Tracks" is closed (the
// playlists after it are never read). External entities are never fetched; an unresolved entity
// reference is dropped from the text.
class DQiTunesParser
{
public:
    DQiTunesParser() = default;

    DQiTunesParser(const DQiTunesParser &) = delete;
    DQiTunesParser &operator=(const DQiTunesParser &) = delete;

    // Reads the file. No file, no "Tracks" or no property list gives no tracks; a file that breaks
    // off inside "Tracks" keeps the tracks completed before the fault.
    void parseXMLFile(const QString &path);

    // The track records read, in file order (which carries no meaning).
    QList<QVariantMap> getTracksArray() const { return m_tracksArray; }
    // Empty when the last read found no fault.
    QString errorString() const { return m_errorString; }

    // The local path of a track's "Location" URL ("file://localhost/Music/a%20b.mp3" is
    // "/Music/a b.mp3"); empty for any other kind of URL.
    static QString pathOfLocation(const QString &location);

private:
    void readRootDictionary(QXmlStreamReader &xml);
    void readTracks(QXmlStreamReader &xml);
    QVariantMap readTrack(QXmlStreamReader &xml);

    QList<QVariantMap> m_tracksArray;
    QString m_errorString;
};
