#pragma once

#include "engine/DQFolderPath.h"

#include <QHash>
#include <QString>

#include <array>
#include <mutex>

class DQFile;

// Whether this user may remove a scanned entry, as the file system answers: the folder holding it
// grants writing and searching, and a sticky folder also ownership (of the entry or of the
// folder), or the user is the super-user.
//
// The members of the groups of one scan are asked about by the ten thousand, a few dozen of them
// in each folder: each folder is asked once for the whole scan, and only an entry of a sticky
// folder that the user does not own needs a question of its own. Safe from any thread.
class DQRemovalRights
{
public:
    bool isDeletable(const QString &path);
    // The same answer for a scanned entry; an entry the walk filed beside its folder's path finds
    // its folder's answer by that folder, without its path being put together.
    bool isDeletable(const DQFile &entry);

    // Asks the file system every time.
    static bool pathIsDeletable(const QString &path);

private:
    enum class Right { Granted, Denied, OwnerOnly };

    static Right rightIn(const QString &folder);
    static bool allows(Right right, const QString &path);
    Right rightOfFolder(const QString &folder);

    struct WalkedFolder
    {
        DQFolderPath folder; // keeps the key's address from being reused while it is a key
        Right right;
    };

    // The walked folders by DQFolderPath::identity(), split by it: the readers of a scan ask about
    // their members all at once.
    struct WalkedShard
    {
        std::mutex mutex;
        QHash<const void *, WalkedFolder> folders; // open addressing: a lookup touches one place
    };
    static constexpr size_t walkedShardCount = 32;
    WalkedShard &shardOf(const void *folder);

    std::mutex m_mutex;
    QHash<QString, Right> m_folders;
    std::array<WalkedShard, walkedShardCount> m_walkedFolders;
};
