#pragma once

#include "engine/DQPathComponent.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class DQFile;

// Builds the display path of a member of a duplicate group (DQFile::pathComponents keeps it):
// for a file in a photo library the library, the event and the photo; for a file in a music
// library the library, the artist and album (or the media-type folder) and the track; for any
// other file the folders from the deepest one its group shares down to the file itself.
//
// Runs on whichever thread first asks, without locks of its own: it reads the file, its media
// record and its group's base path, all of which are safe to read from any thread.
class DQPathComponentsBuilder
{
public:
    DQPathComponentsBuilder() = delete;

    // The list for the file, chosen by the type of its enclosing typed folder. *corrupted (when
    // given) tells that the list is provisional and should be built again on the next request: the
    // folder list had to fall back to the plain path components, or a library file's record was
    // not available (the main thread never waits for a library to be read).
    static QList<DQPathComponent> build(const DQFile &file, bool *corrupted);
    // The source of the first entry of the file's list, if it has one, without building a folder
    // list.
    static std::optional<QString> firstComponentSource(const DQFile &file);

    // The file's URL relative to its group's base path (DQGroup::basePathForFiles): resolved
    // against that base it gives the file's URL again. A file outside any group is taken relative
    // to the root.
    static QUrl relativePathURL(const DQFile &file);

    static QList<DQPathComponent> generateRegularPathComponents(const DQFile &file, bool *corrupted);
    static QList<DQPathComponent> generateIPhotoPathComponents(const DQFile &file);
    static QList<DQPathComponent> generateITunesPathComponents(const DQFile &file);

    // The library lists from a library folder, the file's path and its media record.
    static QList<DQPathComponent> iPhotoPathComponents(const QString &libraryPath, const QString &path,
                                                       const QVariantMap &record);
    static QList<DQPathComponent> iTunesPathComponents(const QString &libraryPath, const QString &path,
                                                       const QVariantMap &record);

    // The names the file manager shows for the folders leading to the path, the root first; empty
    // when it cannot show the path (it is not absolute). On Linux these are "/" and the path's
    // components, each byte that is not UTF-8 shown as U+FFFD.
    static QStringList componentsToDisplayForPath(const QString &path);

private:
    // Whether the file lies in a photo or music library, whose lists come from its record.
    static bool inLibrary(const DQFile &file);
    // How many folder entries the file's list has (see generateRegularPathComponents).
    static qsizetype regularComponentsCount(const DQFile &file, const QString &path, bool *corrupted);
};
