#include "engine/DQiTunesParser.h"

#include "engine/DQMediaInfoRecord.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// The text inside the element the reader stands on, up to its end tag. Unresolved entity
// references are dropped; an element nested where text belongs is skipped.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::StartElement:
            xml.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            return text;
        default:
            break;
        }
    }
    return text;
}

// The value of the property-list element the reader stands on, in the form the program's
// property lists use (integer -> qint64, or quint64 above its range; date -> UTC QDateTime).
// Dictionaries and arrays are skipped without being built: no track key we keep holds one.
QVariant readScalar(QXmlStreamReader &xml)
{
    const QStringView name = xml.name();
    if (name == u"string")
        return readText(xml);
    if (name == u"integer") {
        const QString text = readText(xml).trimmed();
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            return value;
        const quint64 large = text.toULongLong(&ok);
        return ok ? QVariant(large) : QVariant(qint64(0));
    }
    if (name == u"real")
        return readText(xml).trimmed().toDouble();
    if (name == u"date")
        return QDateTime::fromString(readText(xml).trimmed(), Qt::ISODate).toUTC();
    if (name == u"data")
        return QByteArray::fromBase64(readText(xml).toLatin1());
    if (name == u"true" || name == u"false") {
        const bool value = name == u"true";
        xml.skipCurrentElement();
        return value;
    }
    xml.skipCurrentElement();
    return QVariant();
}

// Steps through the key/value pairs of the dictionary the reader stands in, calling
// onValue(key) with the reader on each value's start tag; onValue reads or skips the whole value.
// Ends at the dictionary's end tag or at a fault.
template<typename OnValue>
void forEachPair(QXmlStreamReader &xml, OnValue onValue)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != u"key") {
            xml.skipCurrentElement();
            continue;
        }
        const QString key = readText(xml);
        if (!xml.readNextStartElement())
            return; // a key without a value closes the dictionary
        if (!onValue(key))
            return;
    }
}

} // namespace

QString DQiTunesParser::pathOfLocation(const QString &location)
{
    // The library writes "file://localhost/..."; that host is this machine, not a share.
    return DQPath::fromFileURL(QUrl(location));
}

void DQiTunesParser::parseXMLFile(const QString &path)
{
    m_tracksArray.clear();
    m_errorString.clear();
    QFile file;
    if (!DQFileSystem::openForReading(file, path, &m_errorString)) {
        DQLog::format(QStringLiteral("Cannot open the music library file %@: %@"), path, m_errorString);
        return;
    }
    // No entity resolver is installed, so an entity naming an outside resource stays unresolved.
    QXmlStreamReader xml(&file);
    if (xml.readNextStartElement()) {
        // The root dictionary, inside <plist> as the library writes it, or bare.
        bool atValue = true;
        if (xml.name() == u"plist")
            atValue = xml.readNextStartElement();
        if (atValue && xml.name() == u"dict")
            readRootDictionary(xml);
    }
    if (xml.hasError()) {
        m_errorString = xml.errorString();
        DQLog::format(QStringLiteral("The music library file %@ breaks off at line %@: %@ (%@ tracks read)"), path,
                      xml.lineNumber(), m_errorString, m_tracksArray.size());
    }
}

void DQiTunesParser::readRootDictionary(QXmlStreamReader &xml)
{
    forEachPair(xml, [&](const QString &key) {
        if (key == u"Tracks" && xml.name() == u"dict") {
            readTracks(xml);
            return false; // nothing after the tracks is of use
        }
        xml.skipCurrentElement();
        return true;
    });
}

void DQiTunesParser::readTracks(QXmlStreamReader &xml)
{
    forEachPair(xml, [&](const QString &) {
        if (xml.name() != u"dict") {
            xml.skipCurrentElement();
            return true;
        }
        QVariantMap record = readTrack(xml);
        if (xml.hasError())
            return false; // a track cut off by the fault is not a track
        m_tracksArray.append(std::move(record));
        return true;
    });
}

QVariantMap DQiTunesParser::readTrack(QXmlStreamReader &xml)
{
    quint64 numberOfTags = 0;
    bool hasPodcast = false;
    bool hasMovie = false;
    QString trackPath;
    QVariant name, artist, album, playCount, playDate, rating;
    forEachPair(xml, [&](const QString &key) {
        ++numberOfTags;
        QVariant *keep = nullptr;
        if (key == u"Location") {
            const QVariant location = readScalar(xml);
            if (location.typeId() == QMetaType::QString)
                trackPath = pathOfLocation(location.toString());
            return true;
        }
        if (key == u"Podcast")
            hasPodcast = true;
        else if (key == u"Movie")
            hasMovie = true;
        else if (key == u"Name")
            keep = &name;
        else if (key == u"Artist")
            keep = &artist;
        else if (key == u"Album")
            keep = &album;
        else if (key == u"Play Count")
            keep = &playCount;
        else if (key == u"Play Date")
            keep = &playDate;
        else if (key == u"Rating")
            keep = &rating;
        if (keep)
            *keep = readScalar(xml);
        else
            xml.skipCurrentElement();
        return true;
    });

    // Only the presence of "Podcast" and "Movie" counts, whatever their value.
    int type = DQMediaInfoRecord::TrackTypeMusic;
    if (hasPodcast)
        type = DQMediaInfoRecord::TrackTypePodcast;
    else if (trackPath.contains(u"/Audiobooks/"))
        type = DQMediaInfoRecord::TrackTypeAudiobook;
    else if (hasMovie)
        type = DQMediaInfoRecord::TrackTypeMovie;
    else if (trackPath.contains(u"/Books/"))
        type = DQMediaInfoRecord::TrackTypeBook;

    QVariantMap record;
    record.insert(DQMediaInfoRecord::TrackType, type);
    const auto insertIfPresent = [&record](const QString &recordKey, const QVariant &value) {
        if (value.isValid())
            record.insert(recordKey, value);
    };
    insertIfPresent(DQMediaInfoRecord::TrackName, name);
    if (!trackPath.isEmpty())
        record.insert(DQMediaInfoRecord::TrackPath, trackPath);
    if (type == DQMediaInfoRecord::TrackTypeMusic) {
        insertIfPresent(DQMediaInfoRecord::ArtistName, artist);
        insertIfPresent(DQMediaInfoRecord::AlbumName, album);
    }
    insertIfPresent(DQMediaInfoRecord::PlayCount, playCount);
    insertIfPresent(DQMediaInfoRecord::PlayDate, playDate);
    insertIfPresent(DQMediaInfoRecord::Rating, rating);
    record.insert(DQMediaInfoRecord::NumberOfTags, numberOfTags);
    return record;
}
