#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QXmlStreamReader;

// Reads the photo records of one iPhoto "AlbumData.xml" file. One parser reads one file.
//
// The file can be hundreds of megabytes, so it is streamed token by token and never held whole.
// The reader walks two lists: first "List of Rolls", collecting the events (RollID, RollName),
// then "Master Image List", where each image's ImagePath, MediaType and Roll make a photo record.
// It reacts to the text between the tags the way an event-driven reader does: a value may come
// in several pieces, and pieces holding a line feed (the layout between elements) never become
// part of a name or a path. External entities are never fetched; an unresolved entity reference
// is dropped from the text.
//
// Photos the program itself moved out of the library are listed in the user default
// "RemovedPhotos". While the library file is unchanged since it was last read, it still lists
// them, so they are left out; once the library application has rewritten the file, that list's
// entries for this library are dropped instead.
class DQiPhotoParser
{
public:
    DQiPhotoParser();
    ~DQiPhotoParser();

    DQiPhotoParser(const DQiPhotoParser &) = delete;
    DQiPhotoParser &operator=(const DQiPhotoParser &) = delete;

    // Reads the file. With checkRemovedFiles the photos listed in "RemovedPhotos" are left out;
    // without it this library's entries are dropped from that list first. A file that breaks off
    // or stops being XML keeps the records completed before the fault.
    void parseXMLFile(const QString &path, bool checkRemovedFiles);

    // The photo records read, in file order.
    QList<QVariantMap> getPhotosArray() const { return m_photosArray; }

    // Drops from "RemovedPhotos" every entry below the folder of this "AlbumData.xml".
    static void refreshRemovedPhotosListForPath(const QString &xmlPath);

    // True when removed photos are being left out and the path is one of them (exact match).
    bool photoContainsInAlreadyRemovedList(const QString &path) const;

    QStringList removedFilesArray() const { return m_removedFilesArray; }
    bool needToCheckRemovedFiles() const { return m_needToCheckRemovedFiles; }
    // The events of "List of Rolls" as {"EventID", "EventName"}, in file order.
    QList<QVariantMap> eventsArray() const { return m_eventsArray; }
    // The library file's "Application Version"; "0.0" when it has none.
    QString appVersion() const { return m_appVersion; }
    // Empty when the last read ran to the end of the document.
    QString errorString() const { return m_errorString; }

private:
    // The element most recently opened, as far as the rules care.
    enum class ElementKind { Key, String, Integer, Container, Other };

    void resetState();
    void readDocument(QXmlStreamReader &xml);
    void startElement(QStringView name);
    void endElement();
    void text(const QString &text, bool holdsLineFeed);
    void completePhotoIfReady();
    void finishDocument();

    QStringList m_removedFilesArray;
    QSet<QString> m_removedFiles; // the same paths, for the per-image check
    bool m_needToCheckRemovedFiles = false;

    bool m_gotToList = false;
    QString m_currentList;
    qint64 m_keyDepth = 0;
    ElementKind m_currentKey = ElementKind::Other;
    bool m_insideValue = false; // the last tag opened a leaf element that has not closed yet

    bool m_gotVersion = false;
    bool m_gotNewRollID = false;
    bool m_gotNewRollName = false;
    bool m_gotMediaType = false;
    bool m_gotNewPhotoEvent = false;
    bool m_gotNewPhotoPath = false;

    QVariantMap m_eventDict;
    QList<QVariantMap> m_eventsArray;
    QHash<QString, QString> m_eventNamesByID; // first event of each id, so an image finds its roll at once
    QList<QVariantMap> m_photosArray;
    QString m_stringValueParts;
    QString m_eventName;
    qint64 m_eventID = 0;
    QString m_appVersion;
    bool m_mediaTypeIsMovie = false;
    bool m_processedMediaType = false;
    QString m_currentImagePath;
    QString m_errorString;
};
