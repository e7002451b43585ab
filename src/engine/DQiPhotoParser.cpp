#include "engine/DQiPhotoParser.h"

#include "engine/DQMediaInfoRecord.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"

#include <QFile>
#include <QXmlStreamReader>

#include <limits>

namespace {

const QString kRemovedPhotosKey = QStringLiteral("RemovedPhotos");
const QString kAlbumDataName = QStringLiteral("AlbumData.xml");
const QString kListOfRolls = QStringLiteral("List of Rolls");
const QString kMasterImageList = QStringLiteral("Master Image List");
const QString kApplicationVersion = QStringLiteral("Application Version");
const QString kNoVersion = QStringLiteral("0.0");

// The leading decimal number of a text, as the library application's own number parsing reads
// it: leading blanks skipped, an optional sign, digits up to the first other character; 0 when
// there are none, clamped at the ends of the range.
qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    quint64 magnitude = 0;
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const quint64 digit = quint64(text.at(i).unicode() - u'0');
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

} // namespace

DQiPhotoParser::DQiPhotoParser() = default;
DQiPhotoParser::~DQiPhotoParser() = default;

void DQiPhotoParser::parseXMLFile(const QString &path, bool checkRemovedFiles)
{
    m_removedFilesArray.clear();
    m_removedFiles.clear();
    m_needToCheckRemovedFiles = false;
    if (checkRemovedFiles) {
        const QVariant removed = DQUserDefaults::standard().objectForKey(kRemovedPhotosKey);
        if (removed.isValid()) {
            m_needToCheckRemovedFiles = true;
            const QVariantList entries = removed.toList();
            for (const QVariant &entry : entries) {
                if (entry.typeId() != QMetaType::QString)
                    continue;
                m_removedFilesArray.append(entry.toString());
                m_removedFiles.insert(entry.toString());
            }
        }
    } else {
        refreshRemovedPhotosListForPath(path);
    }

    resetState();
    QFile file;
    if (!DQFileSystem::openForReading(file, path, &m_errorString)) {
        DQLog::format(QStringLiteral("Cannot open the photo library file %@: %@"), path, m_errorString);
        return;
    }
    // No entity resolver is installed, so an entity naming an outside resource stays unresolved.
    QXmlStreamReader xml(&file);
    readDocument(xml);
    if (xml.hasError()) {
        m_errorString = xml.errorString();
        DQLog::format(QStringLiteral("The photo library file %@ breaks off at line %@: %@ (%@ photos read)"), path,
                      xml.lineNumber(), m_errorString, m_photosArray.size());
    }
}

void DQiPhotoParser::resetState()
{
    m_gotToList = false;
    m_currentList = kListOfRolls;
    m_keyDepth = 0;
    m_currentKey = ElementKind::Other;
    m_insideValue = false;
    m_gotVersion = m_gotNewRollID = m_gotNewRollName = false;
    m_gotMediaType = m_gotNewPhotoEvent = m_gotNewPhotoPath = false;
    m_eventDict.clear();
    m_eventsArray.clear();
    m_eventNamesByID.clear();
    m_photosArray.clear();
    m_stringValueParts.clear();
    m_eventName = DQMediaInfoRecord::UnknownEventName;
    m_eventID = 0;
    m_appVersion = kNoVersion;
    m_mediaTypeIsMovie = false;
    m_processedMediaType = false;
    m_currentImagePath.clear();
    m_errorString.clear();
}

void DQiPhotoParser::readDocument(QXmlStreamReader &xml)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(xml.name());
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters: {
            const QString piece = xml.text().toString();
            // Blanks between tags are layout; the library writes them as a line break and tabs.
            // Counting them as a line feed wherever they stand keeps a file laid out with spaces,
            // or with none, from gluing them onto a name or cutting a path short.
            const bool holdsLineFeed = piece.contains(u'\n') || (!m_insideValue && xml.isWhitespace());
            text(piece, holdsLineFeed);
            break;
        }
        case QXmlStreamReader::EndDocument:
            finishDocument();
            break;
        default:
            // Unresolved entity references (an external entity among them) carry no text of
            // ours and are dropped; comments, processing instructions and the DTD mean nothing.
            break;
        }
    }
}

void DQiPhotoParser::startElement(QStringView name)
{
    if (name == u"key")
        m_currentKey = ElementKind::Key;
    else if (name == u"string")
        m_currentKey = ElementKind::String;
    else if (name == u"integer")
        m_currentKey = ElementKind::Integer;
    else if (name == u"dict" || name == u"array" || name == u"plist")
        m_currentKey = ElementKind::Container;
    else
        m_currentKey = ElementKind::Other;
    m_insideValue = m_currentKey != ElementKind::Container;
    if (m_gotToList)
        ++m_keyDepth;
}

void DQiPhotoParser::endElement()
{
    m_insideValue = false;
    if (m_gotToList)
        --m_keyDepth;
}

void DQiPhotoParser::text(const QString &t, bool holdsLineFeed)
{
    const bool inKey = m_currentKey == ElementKind::Key;
    const bool inString = m_currentKey == ElementKind::String;
    const bool inInteger = m_currentKey == ElementKind::Integer;

    // Some rules finish a pending value and then look at the same text afresh; each of them
    // clears its own flag first, so this runs at most a few rounds.
    for (;;) {
        if (!m_gotToList && inKey && t == m_currentList) {
            m_gotToList = true;
            m_keyDepth = m_currentList == kMasterImageList ? 2 : 0;
            return;
        }
        if (t == kApplicationVersion && inKey) {
            m_gotVersion = true;
            return;
        }
        if (m_gotVersion && inString) {
            m_appVersion = t;
            m_gotVersion = false;
            return;
        }
        if (m_gotNewRollID) {
            if (inInteger) {
                m_eventDict = QVariantMap{{DQMediaInfoRecord::EventID, t}};
                m_gotNewRollID = false;
            }
            return;
        }
        if (m_gotNewRollName && !holdsLineFeed) {
            if (inString) {
                m_stringValueParts += t;
                return;
            }
            m_eventDict.insert(DQMediaInfoRecord::EventName, m_stringValueParts);
            m_eventsArray.append(m_eventDict);
            const auto id = m_eventDict.constFind(DQMediaInfoRecord::EventID);
            if (id != m_eventDict.constEnd() && !m_eventNamesByID.contains(id->toString()))
                m_eventNamesByID.insert(id->toString(), m_stringValueParts);
            m_stringValueParts.clear();
            m_gotNewRollName = false;
            continue;
        }
        if (m_gotMediaType) {
            if (inString) {
                m_mediaTypeIsMovie = t == u"Movie";
                m_gotMediaType = false;
                m_processedMediaType = true;
            }
            return;
        }
        if (m_gotNewPhotoEvent) {
            if (inInteger) {
                const auto found = m_eventNamesByID.constFind(t);
                if (found != m_eventNamesByID.constEnd()) {
                    m_eventName = *found;
                    m_eventID = leadingInteger(t);
                }
                m_gotNewPhotoEvent = false;
            }
            return;
        }
        if (m_gotNewPhotoPath && !holdsLineFeed) {
            if (inString) {
                m_stringValueParts += t;
                return;
            }
            m_currentImagePath = m_stringValueParts;
            m_stringValueParts.clear();
            m_gotNewPhotoPath = false;
            continue;
        }

        completePhotoIfReady();
        if (m_gotToList && inKey && !t.isEmpty()) {
            bool *flag = nullptr;
            if (t == u"RollID")
                flag = &m_gotNewRollID;
            else if (t == u"RollName")
                flag = &m_gotNewRollName;
            else if (t == u"MediaType")
                flag = &m_gotMediaType;
            else if (t == u"Roll")
                flag = &m_gotNewPhotoEvent;
            else if (t == u"ImagePath")
                flag = &m_gotNewPhotoPath;
            if (flag) {
                *flag = true;
                return;
            }
        }
        if (inKey && m_gotToList && m_keyDepth == 0) {
            // The list is over at the next key of the outer dictionary. That key may itself be
            // the one we look for next ("Master Image List" right after "List of Rolls") or the
            // version, so it is looked at again instead of being swallowed.
            m_gotToList = false;
            m_currentList = kMasterImageList;
            continue;
        }
        return;
    }
}

void DQiPhotoParser::completePhotoIfReady()
{
    if (m_currentImagePath.isEmpty() || !m_processedMediaType)
        return;
    if (!photoContainsInAlreadyRemovedList(m_currentImagePath)) {
        m_photosArray.append(QVariantMap{
            {DQMediaInfoRecord::EventName, m_eventName},
            {DQMediaInfoRecord::EventID, QString::number(m_eventID)},
            {DQMediaInfoRecord::PhotoPath, m_currentImagePath},
            {DQMediaInfoRecord::iPhotoVersion, m_appVersion},
            {DQMediaInfoRecord::PhotoIsMovie, m_mediaTypeIsMovie},
        });
    }
    m_stringValueParts.clear();
    m_gotNewPhotoPath = false;
    m_eventID = -1;
    m_eventName = DQMediaInfoRecord::UnknownEventName;
    m_currentImagePath.clear();
    m_mediaTypeIsMovie = false;
    m_processedMediaType = false;
}

void DQiPhotoParser::finishDocument()
{
    // An image is normally completed by the text of the key after it. The very last image of a
    // file whose image list closes the document has no such key; complete it here rather than
    // lose it.
    if (m_gotNewPhotoPath && !m_stringValueParts.isEmpty()) {
        m_currentImagePath = m_stringValueParts;
        m_stringValueParts.clear();
        m_gotNewPhotoPath = false;
    }
    completePhotoIfReady();
}

bool DQiPhotoParser::photoContainsInAlreadyRemovedList(const QString &path) const
{
    return m_needToCheckRemovedFiles && m_removedFiles.contains(path);
}

void DQiPhotoParser::refreshRemovedPhotosListForPath(const QString &xmlPath)
{
    // The library's folder with its final "/", so that "/Pictures/Lib/" never claims the photos of
    // "/Pictures/Lib 2/" and the test below is on whole path components.
    QString folder = xmlPath;
    if (folder.endsWith(kAlbumDataName))
        folder.chop(kAlbumDataName.size());
    if (folder.isEmpty())
        return;

    DQUserDefaults &defaults = DQUserDefaults::standard();
    const QVariantList entries = defaults.arrayForKey(kRemovedPhotosKey);
    QVariantList kept;
    kept.reserve(entries.size());
    for (const QVariant &entry : entries) {
        // Only a photo of this library goes: its path starts with the library folder. A folder
        // that merely appears somewhere inside another path ("/b/Lib/...") is not this library.
        if (entry.typeId() == QMetaType::QString && entry.toString().startsWith(folder))
            continue;
        kept.append(entry);
    }
    if (kept.size() != entries.size())
        defaults.setObject(kRemovedPhotosKey, kept);
}
