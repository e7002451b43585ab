#pragma once

#include <QString>

#include <sys/stat.h>

// What the desktop's launch services would say about a file or folder: its four-character file
// type code and whether it is a package (a folder shown and handled as one item).
//
// Linux keeps neither type codes nor the package bit, so both come from the item itself: the
// extension of a folder, and for the photo applications' old libraries the folder's name and
// contents. A symbolic link is described as itself, never as its target.
class DQItemInfo
{
public:
    struct Info
    {
        bool ok = false;  // false when nothing exists at the path
        QString fileType; // "APPL" (application), "iPlb" (iPhoto library), "PBLb" (Photo Booth library) or empty
        bool isPackage = false;
    };

    // Safe from any thread; touches the disk with an lstat and, for a folder named like an
    // iPhoto library, one more.
    static Info itemInfo(const QString &path);
    // The same for an item whose status, links not followed, the caller already took (a walk
    // has it for every entry): it spares the lstat.
    static Info itemInfo(const QString &path, const struct stat &status);

    // Whether folders with this extension are packages ("app", "rtfd", "photolibrary", ...);
    // case-insensitive, without the leading dot.
    static bool isPackageExtension(const QString &extension);
};
