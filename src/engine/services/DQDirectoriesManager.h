#pragma once

#include <QString>

// The user's standard folders offered by the scan menu. On Linux they are the XDG user folders
// of the real home (the videos folder stands for "Movies"), whatever $HOME says.
class DQDirectoriesManager
{
public:
    DQDirectoriesManager() = delete;

    static QString homeFolderPath();
    static QString desktopFolderPath();
    static QString documentsFolderPath();
    static QString musicFolderPath();
    static QString moviesFolderPath();
    static QString picturesFolderPath();
    static QString downloadsFolderPath();
};
