/*
 * Stamps a node with a stat result and later holds a fresh lstat against that stamp, going down
 * through a folder's children in the model and stopping at the first entry that differs.
 */
#include "engine/DQEntryCheck.h"

#include "engine/DQFolder.h"

namespace {

qint64 nanoseconds(const struct timespec &time)
{
    // The widening to 64 bits comes before the multiplication: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_nsec);
}

bool entryIsAsWalked(const DQFile &entry, const struct stat &status)
{
    const DQFileIdentity identity = entry.fileIdentity();
    if (quint64(status.st_dev) != identity.device || quint64(status.st_ino) != identity.inode)
        return false;
    if (nanoseconds(status.st_mtim) != entry.statMTimeNanoseconds() ||
        nanoseconds(status.st_ctim) != entry.statCTimeNanoseconds())
        return false;
    const auto *folder = dynamic_cast<const DQFolder *>(&entry);
    if (!folder)
        return S_ISREG(status.st_mode) && quint64(status.st_size) == entry.size();
    return S_ISDIR(status.st_mode);
}

} // namespace

void DQEntryCheck::recordWalked(DQFile &entry, const struct stat &status)
{
    entry.setFileIdentity({quint64(status.st_dev), quint64(status.st_ino)});
    entry.setStatTimesNanoseconds(nanoseconds(status.st_ctim), nanoseconds(status.st_mtim));
}

bool DQEntryCheck::isAsWalked(const DQFile &entry)
{
    struct stat status;
    DQNode::NativeBytes path;
    entry.nativePath(path);
    if (::lstat(path.bytes(), &status) != 0 || !entryIsAsWalked(entry, status))
        return false;
    if (!S_ISDIR(status.st_mode))
        return true;
    // Children come from the model, not from the disk; a name added since then shows in the
    // folder's own modification time, compared before this loop.
    for (const std::shared_ptr<DQFile> &child : entry.children()) {
        if (!isAsWalked(*child))
            return false;
    }
    return true;
}
