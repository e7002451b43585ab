#pragma once

#include <QString>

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

    // Whether folders with this extension are packages ("app", "rtfd", "photolibrary", ...);
    // case-insensitive, without the leading dot.
    static bool isPackageExtension(const QString &extension);
};
