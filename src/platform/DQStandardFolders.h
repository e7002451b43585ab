#pragma once

#include <QString>
#include <QStringList>

// The user's standard folders. The named folders follow the XDG user directories
// (user-dirs.dirs, through QStandardPaths) and the XDG base directories, always based on the
// real home folder from the user database: a folder that the environment places under a
// different $HOME is moved to the same place under the real home.
class DQStandardFolders
{
public:
    static QString home();
    static QString desktop();
    static QString documents();
    static QString music();
    static QString movies(); // the XDG videos folder
    static QString pictures();
    static QString downloads();
    static QString applications(); // real home + "/Applications"

    static QString configHome();         // $XDG_CONFIG_HOME, else ~/.config
    static QString dataHome();           // $XDG_DATA_HOME, else ~/.local/share
    static QString cacheHome();          // $XDG_CACHE_HOME, else ~/.cache
    static QString applicationSupport(); // dataHome() + "/Dupliqa"

    // Every folder that serves as a Trash: the home trash (dataHome() + "/Trash") first, then
    // for each mounted volume its ".Trash-<uid>" and ".Trash/<uid>" folders, whether they
    // exist or not (where freedesktop.org Trash places them).
    static QStringList trashFolders();
};
