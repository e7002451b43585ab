#pragma once

#include "collector/DQRemovalError.h"

#include <QString>

#include <functional>
#include <optional>

// Takes one scanned item off the disk: to the Trash or deleted, after clearing its immutable flag,
// and its parent folder too when the removal left it empty.
//
// Deleting never follows a symbolic link: a link is removed as a link, and a folder is emptied
// only of what lies inside it on its own device. Paths go to the file system as their native
// bytes. Keeps no state between calls; any thread.
class DQFileRemoval
{
public:
    // Whether a path lies on a local volume; a Trash that fails elsewhere is not a reason to keep
    // the file, since network volumes often have none.
    using LocalVolumeTest = std::function<bool(const QString &path)>;
    // Whether a path names an item the results still show; such an item is never taken away as an
    // emptied parent folder (nor a folder holding one).
    using ShownItemTest = std::function<bool(const QString &path)>;

    explicit DQFileRemoval(LocalVolumeTest isLocal = {}, ShownItemTest isShown = {});

    // Clears the immutable flag, removes the item and, when asked, its emptied parent. True when
    // the item itself went; a failed Trash on a local volume gives no error.
    bool removePhysically(const QString &path, bool toTrash, bool removeEmptyFolders,
                          std::optional<DQRemovalError> *error) const;
    // To the Trash (a failure on a volume that is not local deletes instead) or deleted.
    bool removeItem(const QString &path, bool toTrash, std::optional<DQRemovalError> *error) const;
    // The folder holding the removed path goes when it is empty or holds only ".DS_Store" and its
    // own folder lets it be removed. One level only; the outcome is not reported.
    void removeParentFolderIfEmpty(const QString &removedPath, bool toTrash) const;

    // Failures are ignored: the removal that follows reports whatever still stands in the way.
    static void clearImmutableFlag(const QString &path);
    static bool isImmutable(const QString &path);
    // Deletes without following links (see above).
    static bool deleteItem(const QString &path, std::optional<DQRemovalError> *error);

private:
    enum class TrashOutcome { Trashed, Failed, DeleteInstead };
    // A failed Trash on a volume that is not local asks for a deletion instead.
    TrashOutcome trash(const QString &path) const;

    LocalVolumeTest m_isLocal;
    ShownItemTest m_isShown;
};
