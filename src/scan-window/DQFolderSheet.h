#pragma once

#include <QStringList>

#include <functional>

class DQMainWindow;

// The sheet of the plus button and the Add Folder command: our own folder chooser on the scan
// window (the desktop's choosers take one folder at a time), several folders at once. A link to a
// folder is answered as the link, so that it is refused like a dropped one: only absolute paths of
// real local folders come back. Main thread only.
class DQFolderSheet
{
public:
    DQFolderSheet() = delete;

    // Opens the sheet on the window; `done` hears, once it has closed, the folders to scan that were
    // added (none after Cancel). False, with `done` never called, while another sheet is up.
    static bool begin(DQMainWindow *window, std::function<void(const QStringList &folders)> done);

    // The answered paths that may be scanned: absolute paths of existing local directories by
    // their own attributes (a symbolic link is not a folder).
    static QStringList scannableFolders(const QStringList &paths);
};
