#pragma once

#include <QHash>
#include <QString>

#include <mutex>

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

    // Asks the file system every time.
    static bool pathIsDeletable(const QString &path);

private:
    enum class Right { Granted, Denied, OwnerOnly };

    static Right rightIn(const QString &folder);
    static bool allows(Right right, const QString &path);

    std::mutex m_mutex;
    QHash<QString, Right> m_folders;
};
