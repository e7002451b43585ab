#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <mutex>

// The media-library record of a file inside a photo or music library: a plain QVariantMap with
// the keys below. These names are stored and compared as they stand, so they never change.
//
// A photo record holds EventName, EventID (decimal text), PhotoPath, iPhotoVersion and
// PhotoIsMovie (bool). A track record holds TrackType (one of the TrackType codes), NumberOfTags
// and, where the library has them, TrackName, TrackPath, ArtistName and AlbumName (music only),
// PlayCount, PlayDate and Rating with the values the library file stores.
class DQMediaInfoRecord
{
public:
    DQMediaInfoRecord() = delete;

    // Photo records.
    static inline const QString EventName = QStringLiteral("EventName");
    static inline const QString EventID = QStringLiteral("EventID");
    static inline const QString PhotoPath = QStringLiteral("PhotoPath");
    static inline const QString iPhotoVersion = QStringLiteral("iPhotoVersion");
    static inline const QString PhotoIsMovie = QStringLiteral("PhotoIsMovie");

    // Track records.
    static inline const QString TrackType = QStringLiteral("TrackType");
    static inline const QString TrackName = QStringLiteral("TrackName");
    static inline const QString TrackPath = QStringLiteral("TrackPath");
    static inline const QString ArtistName = QStringLiteral("ArtistName");
    static inline const QString AlbumName = QStringLiteral("AlbumName");
    static inline const QString PlayCount = QStringLiteral("PlayCount");
    static inline const QString PlayDate = QStringLiteral("PlayDate");
    static inline const QString Rating = QStringLiteral("Rating");
    static inline const QString NumberOfTags = QStringLiteral("NumberOfTags");

    // The name a photo gets when no event (roll) of the library claims it. Auto-selection treats
    // every photo with this name as one event.
    static inline const QString UnknownEventName = QStringLiteral("Unknown");

    // TrackType codes.
    enum TrackTypeCode : int {
        TrackTypeMusic = 0,
        TrackTypeMovie = 1,
        TrackTypeBook = 2,
        TrackTypeAudiobook = 3,
        TrackTypePodcast = 4,
    };

    // What both library objects hold: the XML file's path, a version note, and the records with
    // an index from one key's text value (a path) to the first record holding it, so a lookup
    // among a hundred thousand tracks costs one hash probe. Records without the key are not
    // indexed; a later record with the same value never shadows the first. Everything is read and
    // written under the object's lock, so a library shared between threads is always seen whole.
    class IndexedLibrary
    {
    public:
        IndexedLibrary(const IndexedLibrary &) = delete;
        IndexedLibrary &operator=(const IndexedLibrary &) = delete;

        // The XML file's path, fixed at creation.
        QString libraryPath() const { return m_libraryPath; }
        // Kept for callers that want to note a version; the readers never fill it.
        QString libraryVersion() const
        {
            std::lock_guard lock(m_mutex);
            return m_libraryVersion;
        }
        void setLibraryVersion(const QString &libraryVersion)
        {
            std::lock_guard lock(m_mutex);
            m_libraryVersion = libraryVersion;
        }

    protected:
        IndexedLibrary(const QString &libraryPath, const QString &key) : m_libraryPath(libraryPath), m_key(key) {}
        ~IndexedLibrary() = default;

        QList<QVariantMap> records() const
        {
            std::lock_guard lock(m_mutex);
            return m_records;
        }

        void setRecords(const QList<QVariantMap> &records)
        {
            // Built before taking the lock, so lookups never wait for it.
            QHash<QString, qsizetype> index;
            index.reserve(records.size());
            for (qsizetype i = 0; i < records.size(); ++i) {
                const auto value = records.at(i).constFind(m_key);
                if (value == records.at(i).constEnd())
                    continue;
                const QString text = value->toString();
                if (!index.contains(text))
                    index.insert(text, i);
            }
            std::lock_guard lock(m_mutex);
            m_records = records;
            m_index = std::move(index);
        }

        // The first record whose key equals the value exactly; an empty map when none does.
        QVariantMap firstWithValue(const QString &value) const
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_index.constFind(value);
            return found == m_index.constEnd() ? QVariantMap() : m_records.at(*found);
        }

    private:
        const QString m_libraryPath;
        const QString m_key;
        mutable std::mutex m_mutex;
        QString m_libraryVersion;
        QList<QVariantMap> m_records;
        QHash<QString, qsizetype> m_index;
    };
};
