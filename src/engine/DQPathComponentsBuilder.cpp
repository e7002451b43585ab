/*
 * Turns a file into the elements of its display path, and into a URL relative to the base path of
 * its group. The type of the file's root folder decides the form: files in the listed photo and
 * music libraries get a list made from their media record, all others get one folder element per
 * path level below the base. The folder list and the lookup of its first source share one count,
 * so they must keep walking up the path in the same way to agree.
 */
#include "engine/DQPathComponentsBuilder.h"

#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQMediaInfoRecord.h"
#include "engine/DQNodeType.h"
#include "engine/DQPathComponentKind.h"
#include "engine/DQSandboxIcons.h"
#include "platform/DQPath.h"

#include <algorithm>

namespace {

const QString kRootURL = QStringLiteral("file:///");

// An icon source fills one of its two fields: a named image here, a path in workspaceIcon, with
// the other left empty.
DQIconSource imageIcon(const char *imageName)
{
    return {QString::fromLatin1(imageName), QString()};
}

DQIconSource workspaceIcon(const QString &path)
{
    return {QString(), path};
}

// A record's text for the key, or no title at all when the record lacks the key, so that the
// component falls back to its own default.
std::optional<QString> recordTitle(const QVariantMap &record, const QString &key)
{
    const auto found = record.constFind(key);
    if (found == record.constEnd())
        return std::nullopt;
    // A key that is present with an empty text still counts as a title, and the component then
    // shows that empty text.
    return found->toString();
}

QString basePathOf(const DQFile &file)
{
    const std::shared_ptr<DQGroup> group = file.parentGroup();
    const QString base = group ? group->basePathForFiles() : QString();
    // Without a group, or with a group that has no base, the file system root serves as the base.
    // The result is URL text, not a plain path, so callers must convert it before counting path
    // components.
    return base.isEmpty() ? kRootURL : base;
}

QString rootFolderPath(const DQFile &file)
{
    const std::shared_ptr<DQNode> root = file.rootFolder();
    return root ? root->path() : QString();
}

struct MediaFolderLook
{
    const char *image;
    const char *title;
};

MediaFolderLook mediaFolderLook(int trackType)
{
    switch (trackType) {
    case DQMediaInfoRecord::TrackTypeMovie:
        return {"Movie", "Movies"};
    case DQMediaInfoRecord::TrackTypeBook:
        return {"Book", "Books"};
    case DQMediaInfoRecord::TrackTypeAudiobook:
        return {"Book", "Audiobooks"};
    case DQMediaInfoRecord::TrackTypePodcast:
        return {"Podcast", "Podcasts"};
    // Other track types get an empty title. It is passed on as a given title, so the component
    // keeps it empty and does not show the folder's path.
    default:
        return {"iTunes", ""};
    }
}

} // namespace

// A file without a root folder counts as unknown and so as outside a library. Newer iTunes, Photo
// Booth and Aperture libraries are not in the list either, so their files get plain folder
// elements.
bool DQPathComponentsBuilder::inLibrary(const DQFile &file)
{
    const std::shared_ptr<DQNode> root = file.rootFolder();
    const int rootType = root ? root->type() : DQNodeTypeUnknown;
    return rootType == DQNodeTypeITunesLibrary || rootType == DQNodeTypeCurrentITunesLibrary ||
           rootType == DQNodeTypeIPhotoLibrary || rootType == DQNodeTypeCurrentIPhotoLibrary ||
           rootType == DQNodeTypeNewerIPhotoLibrary;
}

QList<DQPathComponent> DQPathComponentsBuilder::build(const DQFile &file, bool *corrupted)
{
    if (!inLibrary(file))
        return generateRegularPathComponents(file, corrupted);

    // Asked on the main thread before the library was read, the record is empty for now; such a
    // list lacks the event or the artist and album, so it is not kept for good.
    const std::shared_ptr<DQNode> root = file.rootFolder();
    const int rootType = root->type();
    const bool musicLibrary = rootType == DQNodeTypeITunesLibrary || rootType == DQNodeTypeCurrentITunesLibrary;
    const QVariantMap record = file.info();
    if (corrupted)
        *corrupted = record.isEmpty();
    // Once the two music types are ruled out, only the three photo library types accepted by
    // inLibrary remain.
    return musicLibrary ? iTunesPathComponents(root->path(), file.path(), record)
                        : iPhotoPathComponents(root->path(), file.path(), record);
}

std::optional<QString> DQPathComponentsBuilder::firstComponentSource(const DQFile &file)
{
    // Asked of every group's first member as the scan ends: a folder list is not built (nor kept)
    // just for its first entry.
    if (inLibrary(file)) {
        const QList<DQPathComponent> components = file.pathComponents();
        if (components.isEmpty())
            return std::nullopt;
        return components.first().source();
    }
    const QString path = file.path();
    // A null flag is passed because only the count matters here.
    const qsizetype kept = regularComponentsCount(file, path, nullptr);
    if (kept == 0)
        return std::nullopt;
    QString level = path;
    // Starts at 1 because the file itself is the last kept element: with 3 kept, "/a/b/c.txt" is
    // shortened twice to "/a", the source that generateRegularPathComponents would put first.
    for (qsizetype above = 1; above < kept; ++above)
        level = DQPath::deletingLastPathComponent(level);
    return level;
}

QUrl DQPathComponentsBuilder::relativePathURL(const DQFile &file)
{
    const QUrl fileURL = DQPath::fileURL(file.path());
    const QString absolute = fileURL.toString(QUrl::FullyEncoded);
    const QString base = basePathOf(file);

    QString relative = absolute;
    relative.remove(base);
    if (relative == absolute)
        return fileURL; // not below the base: only the whole URL finds the file
    if (base == QStringLiteral("file://localhost/"))
        relative.prepend(QLatin1Char('/'));

    // Set as a path, so that a first folder whose name holds a colon is not read as a scheme.
    QUrl relativeURL;
    // The text still carries percent escapes. Tolerant mode reads "%20" as an escaped space, where
    // decoded mode would take the percent sign literally.
    relativeURL.setPath(relative, QUrl::TolerantMode);
    return relativeURL;
}

// Splits an absolute path into display names, with the root as its own first entry and empty parts
// skipped: "/a//b/" gives "/", "a", "b". A path that is not absolute gives an empty list, which
// regularComponentsCount takes as its signal to fall back.
QStringList DQPathComponentsBuilder::componentsToDisplayForPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    QStringList components{QStringLiteral("/")};
    components += DQPath::displayForm(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return components;
}

// Tells how many trailing levels of the path to show, the file included. The flag, when given, is
// set if the path could not be split for display and its raw components were counted instead.
qsizetype DQPathComponentsBuilder::regularComponentsCount(const DQFile &file, const QString &path, bool *corrupted)
{
    const QStringList pathComponents = DQPath::pathComponents(path);
    const qsizetype displayed = componentsToDisplayForPath(path).size();
    const bool fellBack = displayed == 0;
    if (corrupted)
        *corrupted = fellBack;

    // The entries above the deepest shared folder are the base's own components: leave them out.
    const qsizetype shown = fellBack ? pathComponents.size() : displayed;
    const qsizetype baseLength = DQPath::pathComponents(DQPath::fromFileURL(QUrl(basePathOf(file)))).size();
    // When both splits have the same length, exactly the base's length is dropped: 4 shown, 4 path
    // components and a base of 2 drop 2 and keep 2. A base longer than the path would make the
    // result negative, hence the clamp to 0 below.
    const qsizetype dropped = std::max<qsizetype>(baseLength + shown - pathComponents.size(), 0);
    return std::max<qsizetype>(shown - dropped, 0);
}

QList<DQPathComponent> DQPathComponentsBuilder::generateRegularPathComponents(const DQFile &file, bool *corrupted)
{
    const QString path = file.path();
    const qsizetype kept = regularComponentsCount(file, path, corrupted);
    QList<DQPathComponent> components;
    components.reserve(kept);
    QString level = path;
    for (qsizetype made = 0; made < kept; ++made) {
        // The walk goes from the file upwards, so each level is put in front to leave the list
        // ordered from the top folder down to the file.
        components.prepend(
            DQPathComponent(level, DQPathComponentKindFolder, DQSandboxIcons::iconSourceForFileUnderSandboxing(level)));
        level = DQPath::deletingLastPathComponent(level);
    }
    return components;
}

// Builds the photo form without checking the library type; a file without a root folder gets an
// empty library path.
QList<DQPathComponent> DQPathComponentsBuilder::generateIPhotoPathComponents(const DQFile &file)
{
    return iPhotoPathComponents(rootFolderPath(file), file.path(), file.info());
}

QList<DQPathComponent> DQPathComponentsBuilder::generateITunesPathComponents(const DQFile &file)
{
    return iTunesPathComponents(rootFolderPath(file), file.path(), file.info());
}

QList<DQPathComponent> DQPathComponentsBuilder::iPhotoPathComponents(const QString &libraryPath, const QString &path,
                                                                     const QVariantMap &record)
{
    // The list has three elements whatever the record holds. An event without a name shows its ID,
    // and an empty record gives an event with empty source and title.
    return {
        DQPathComponent(libraryPath, DQPathComponentKindFolder, workspaceIcon(libraryPath)),
        DQPathComponent(record.value(DQMediaInfoRecord::EventID).toString(),
                        recordTitle(record, DQMediaInfoRecord::EventName), DQPathComponentKindPhotoEvent,
                        imageIcon("Event")),
        DQPathComponent(path, DQPathComponentKindFolder, workspaceIcon(path)),
    };
}

QList<DQPathComponent> DQPathComponentsBuilder::iTunesPathComponents(const QString &libraryPath, const QString &path,
                                                                     const QVariantMap &record)
{
    QList<DQPathComponent> components{
        DQPathComponent(libraryPath, DQPathComponentKindFolder, imageIcon("iTunes")),
    };

    // A record without a track type yields 0 here, as an invalid variant converts to that number.
    const int trackType = record.value(DQMediaInfoRecord::TrackType).toInt();
    if (trackType != DQMediaInfoRecord::TrackTypeMusic) {
        // Tracks that are not music lie in a folder of their media type, two levels up.
        const MediaFolderLook look = mediaFolderLook(trackType);
        // For "/L/Movies/Heat/Heat.mp4" this gives "/L/Movies".
        const QString mediaFolder = DQPath::deletingLastPathComponent(DQPath::deletingLastPathComponent(path));
        components.append(DQPathComponent(mediaFolder, QString::fromLatin1(look.title), DQPathComponentKindMusicAlbum,
                                          imageIcon(look.image)));
    } else {
        // Artist and album are added independently and only when the record has them, so a music
        // track's list has two to four elements and callers cannot rely on fixed positions between
        // the library and the track.
        if (record.contains(DQMediaInfoRecord::ArtistName))
            components.append(DQPathComponent(record.value(DQMediaInfoRecord::ArtistName).toString(),
                                              DQPathComponentKindMusicArtist, imageIcon("Artist")));
        if (record.contains(DQMediaInfoRecord::AlbumName))
            components.append(DQPathComponent(record.value(DQMediaInfoRecord::AlbumName).toString(),
                                              DQPathComponentKindMusicAlbum, imageIcon("Album")));
    }

    // The track closes the list in both branches; without a recorded name its title is the full
    // path.
    components.append(DQPathComponent(path, recordTitle(record, DQMediaInfoRecord::TrackName), DQPathComponentKindTrack,
                                      workspaceIcon(path)));
    return components;
}
