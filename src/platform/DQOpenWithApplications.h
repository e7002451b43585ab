#pragma once

#include "platform/DQDesktopEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The applications that open a file, the way the desktop finds them: the file's MIME type with the
// types it derives from, the desktop entries of the XDG application folders that list the type, and
// the associations of the mimeapps.list files (added, removed and default applications), read in
// the XDG order: $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications, then each
// $XDG_DATA_DIRS/applications, each folder's desktop-specific list before its plain one. An entry
// shadows those of the same desktop id further down; a hidden entry hides it; entries marked
// NoDisplay still open files.
//
// Reads the folders afresh at each call (they are small); callable from any thread.
class DQOpenWithApplications
{
public:
    struct Applications
    {
        // The application the desktop would open the file with, when there is any.
        std::optional<DQDesktopEntry> defaultApplication;
        // Every application for the file, most preferred first (the default among them).
        QList<DQDesktopEntry> applications;
    };

    static Applications applicationsForFile(const QString &path);
    // The same for a MIME type name and the types it derives from.
    static Applications applicationsForMimeType(const QString &mimeType);

    // The installed application of that desktop id ("org.example.Viewer.desktop"), if any.
    static std::optional<DQDesktopEntry> applicationWithDesktopId(const QString &desktopId);

    // The mimeapps.list files in the order they count, most important first.
    static QStringList mimeAppsListPaths();
};
