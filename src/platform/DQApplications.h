#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Finding applications the way launch services would, on a desktop where applications are known
// by their XDG desktop entries.
//
// An application identifier ("org.gnome.Nautilus") names the desktop entry
// "<identifier>.desktop" in $XDG_DATA_HOME/applications or one of $XDG_DATA_DIRS/applications,
// searched in that order; the first entry found decides, as the desktop entry rules say, so a
// user's hidden entry hides a system one. Apple's applications ("com.apple.*", among them the
// photo and music applications whose libraries the program reads) never exist here.
class DQApplications
{
public:
    // The folders that hold desktop entries, most important first: $XDG_DATA_HOME/applications,
    // then each of $XDG_DATA_DIRS/applications.
    static QStringList applicationFolders();

    // The desktop entry's path, or empty when no such application is installed.
    static QString pathForApplicationWithIdentifier(const QString &bundleId);

    // The application that would open the item. Linux has no application for Apple's libraries,
    // the only items this is asked about, so the answer is always empty (none).
    static QString applicationToOpenPath(const QString &path);

    // "CFBundleVersion" of an application bundle (a folder ending in ".app", read from its
    // "Contents/Info.plist"); empty for a desktop entry, which carries no bundle version, and
    // for anything unreadable.
    static QString bundleVersionOfApplication(const QString &appPath);

    // The keys of a desktop entry's "[Desktop Entry]" group with their raw values (the first
    // occurrence of a key wins); empty when the file cannot be read. Entries are capped at 64 KiB.
    static QHash<QString, QString> desktopEntryValues(const QString &entryPath);
};
