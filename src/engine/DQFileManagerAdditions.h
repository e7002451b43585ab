#pragma once

#include <QString>

// File helpers of the preferences window and the upgrade offer: a type code for an item, a size
// with extended attributes, the package test and removal.
//
// Removal works only on what the caller names and never through a symbolic link: a link is removed
// as a link, a folder's content is removed without following links inside it and without entering
// another mounted volume. All members are static and safe from any thread.
class DQFileManagerAdditions
{
public:
    DQFileManagerAdditions() = delete;

    // A quoted four-character type code ("'APPL'", "'fold'", "'alis'" for a symbolic link, ...),
    // else the path's extension, else ""; a null string when nothing exists at the path.
    static QString typeOfFile(const QString &path);

    // The bytes of every entry below the path (folders themselves left out), each with its extended
    // attributes and rounded up to the next whole 4000 bytes; *count receives the number of entries
    // weighed, at least 1 (0 when the walk cannot be opened).
    static quint64 sizeAtPath(const QString &path, quint32 *count = nullptr);

    // Whether the item is a package (a folder shown and handled as one item).
    static bool filePathIsBundle(const QString &path);

    // Removes the item (a folder with everything in it). YES when it is gone, also when there was
    // nothing to remove; NO for lack of permission (not logged) or any other failure (logged). On
    // NO, *error receives the reason.
    static bool removeFileAtPath(const QString &path, QString *error = nullptr);

    // Removes every item inside the folder; YES when all of them went (an empty folder too). NO,
    // logged, when the folder cannot be listed or is itself a symbolic link.
    static bool removeContentsOfDirectoryAtPath(const QString &path);
};
