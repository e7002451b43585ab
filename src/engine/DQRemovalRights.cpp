#include "engine/DQRemovalRights.h"

#include "engine/DQFile.h"
#include "platform/DQPath.h"

#include <cstdint>
#include <cstring>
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

DQRemovalRights::Right DQRemovalRights::rightOfFolder(const QString &folder)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto known = m_folders.constFind(folder); known != m_folders.cend())
            return known.value();
    }
    // Asked outside the lock; two threads asking at once about one folder get the same answer.
    const Right right = rightIn(folder);
    std::lock_guard lock(m_mutex);
    return *m_folders.insert(folder, right);
}

bool DQRemovalRights::isDeletable(const QString &path)
{
    return allows(rightOfFolder(folderOf(path)), path);
}

DQRemovalRights::WalkedShard &DQRemovalRights::shardOf(const void *folder)
{
    // Folder paths' blocks lie one after another: mixed, their addresses spread over the shards.
    const auto address = quint64(reinterpret_cast<std::uintptr_t>(folder));
    return m_walkedFolders[size_t(((address >> 4) * 0x9E3779B97F4A7C15ULL) >> 40) % walkedShardCount];
}

bool DQRemovalRights::isDeletable(const DQFile &entry)
{
    // The path of an entry filed beside its folder is that folder's path, a slash and the name: the
    // folder it names is that of every other plain name filed there. A name holding a slash (or
    // none at all) would name another folder.
    const DQFolderPath *folder = entry.folderPath();
    DQNode::NativeBytes name;
    if (folder && !folder->isNull())
        entry.nativeName(name);
    if (!folder || folder->isNull() || *name.bytes() == '\0' || std::strchr(name.bytes(), '/'))
        return isDeletable(entry.path());
    Right right;
    const void *key = folder->identity();
    WalkedShard &shard = shardOf(key);
    bool known = false;
    {
        std::lock_guard lock(shard.mutex);
        if (const auto found = shard.folders.constFind(key); found != shard.folders.cend()) {
            right = found->right;
            known = true;
        }
    }
    if (!known) {
        const Right asked = rightOfFolder(folderOf(entry.path()));
        std::lock_guard lock(shard.mutex);
        auto found = shard.folders.find(key); // another reader may have put it in meanwhile
        if (found == shard.folders.end())
            found = shard.folders.insert(key, WalkedFolder{*folder, asked});
        right = found->right;
    }
    return right == Right::OwnerOnly ? allows(right, entry.path()) : right == Right::Granted;
}
