#include "engine/DQRemovalRights.h"

#include "platform/DQPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString folderOf(const QString &path)
{
    const QString folder = DQPath::deletingLastPathComponent(path);
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

} // namespace

DQRemovalRights::Right DQRemovalRights::rightIn(const QString &folder)
{
    const QByteArray folderName = DQPath::toNative(folder);
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return Right::Denied;
    struct stat folderStatus;
    if (::stat(folderName.constData(), &folderStatus) != 0)
        return Right::Denied;
    if (!(folderStatus.st_mode & S_ISVTX))
        return Right::Granted;
    // In a sticky folder (such as /tmp) only the owner of the file or of the folder may remove it.
    const uid_t user = ::geteuid();
    if (user == 0 || folderStatus.st_uid == user)
        return Right::Granted;
    return Right::OwnerOnly;
}

bool DQRemovalRights::allows(Right right, const QString &path)
{
    if (right != Right::OwnerOnly)
        return right == Right::Granted;
    struct stat fileStatus;
    return ::lstat(DQPath::toNative(path).constData(), &fileStatus) == 0 && fileStatus.st_uid == ::geteuid();
}

bool DQRemovalRights::pathIsDeletable(const QString &path)
{
    return allows(rightIn(folderOf(path)), path);
}

bool DQRemovalRights::isDeletable(const QString &path)
{
    const QString folder = folderOf(path);
    {
        std::lock_guard lock(m_mutex);
        if (const auto known = m_folders.constFind(folder); known != m_folders.cend())
            return allows(known.value(), path);
    }
    // Asked outside the lock; two threads asking at once about one folder get the same answer.
    const Right right = rightIn(folder);
    {
        std::lock_guard lock(m_mutex);
        m_folders.insert(folder, right);
    }
    return allows(right, path);
}
