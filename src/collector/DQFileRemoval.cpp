#include "collector/DQFileRemoval.h"

#include "engine/DQDuplicatesController.h"
#include "engine/services/DQWorkspaceAdditions.h"
#include "platform/DQPath.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QByteArray kDesktopServicesStore = QByteArrayLiteral(".DS_Store");

DQRemovalError posixError(int code, const QString &path)
{
    return {DQRemovalError::posixErrorDomain,
            code,
            {{DQRemovalError::FilePathKey, path},
             {QStringLiteral("NSLocalizedDescription"), QString::fromLocal8Bit(std::strerror(code))}}};
}

// Closes the descriptor it was given when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // The caller closes it from now on.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The entry names of an open folder, without "." and "..". Takes over the descriptor.
bool listFolder(int folderFd, QList<QByteArray> &names)
{
    DIR *folder = ::fdopendir(folderFd);
    if (!folder) {
        ::close(folderFd);
        return false;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    const bool complete = errno == 0;
    ::closedir(folder);
    return complete;
}

// Deletes the entry `name` of the open folder. A folder is emptied first, entry by entry, each one
// looked at without following links; a folder on another device than the item being deleted (a
// mount inside it) is left alone and fails the deletion.
int deleteEntry(int parentFd, const QByteArray &name, dev_t device)
{
    struct stat status;
    if (::fstatat(parentFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0 ? 0 : errno;
    if (status.st_dev != device)
        return EXDEV;
    Descriptor folder(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return errno;
    struct stat opened;
    // Replaced between the look and the open: not the folder that was looked at.
    if (::fstat(folder.get(), &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)
        return ESTALE;
    const int listing = ::dup(folder.get());
    if (listing < 0)
        return errno;
    QList<QByteArray> names;
    if (!listFolder(listing, names))
        return EIO;
    for (const QByteArray &child : names) {
        if (const int failure = deleteEntry(folder.get(), child, device))
            return failure;
    }
    return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// The folder part and the name of a native path ("/a/b" gives "/a" and "b", "/b" gives "/" and "b").
std::pair<QByteArray, QByteArray> splitNative(const QByteArray &path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), trimmed};
    return {slash == 0 ? QByteArrayLiteral("/") : trimmed.left(slash), trimmed.mid(slash + 1)};
}

// Qt's Trash, checked: when it finds no Trash folder at all it moves the item into "files" below
// the current folder instead, which is no Trash and where nobody would look. Such an item is put
// back where it was, and the move counts as failed.
bool moveToTrash(const QString &path)
{
    QString trashed;
    if (!QFile::moveToTrash(path, &trashed))
        return false;
    if (DQDuplicatesController::isTrashPath(trashed))
        return true;
    const QByteArray stray = QFile::encodeName(trashed);
    ::renameat2(AT_FDCWD, stray.constData(), AT_FDCWD, DQPath::toNative(path).constData(), RENAME_NOREPLACE);
    const auto [filesFolder, name] = splitNative(stray);
    ::unlink((splitNative(filesFolder).first + "/info/" + name + ".trashinfo").constData());
    return false;
}

} // namespace

DQFileRemoval::DQFileRemoval(LocalVolumeTest isLocal, ShownItemTest isShown)
    : m_isLocal(isLocal ? std::move(isLocal) : LocalVolumeTest(&DQWorkspaceAdditions::isLocalPath))
    , m_isShown(std::move(isShown))
{}

bool DQFileRemoval::removePhysically(const QString &path, bool toTrash, bool removeEmptyFolders,
                                     std::optional<DQRemovalError> *error) const
{
    clearImmutableFlag(path);
    std::optional<DQRemovalError> failure;
    const bool removed = removeItem(path, toTrash, &failure);
    // Also after a failure: the folder may have been emptied by an earlier removal.
    if (removeEmptyFolders)
        removeParentFolderIfEmpty(path, toTrash);
    if (error)
        *error = failure;
    return removed && !failure;
}

bool DQFileRemoval::removeItem(const QString &path, bool toTrash, std::optional<DQRemovalError> *error) const
{
    switch (toTrash ? trash(path) : TrashOutcome::DeleteInstead) {
    case TrashOutcome::Trashed:
        return true;
    case TrashOutcome::DeleteInstead:
        return deleteItem(path, error);
    case TrashOutcome::Failed:
        break;
    }
    if (error)
        error->reset();
    return false;
}

DQFileRemoval::TrashOutcome DQFileRemoval::trash(const QString &path) const
{
    // Qt's file classes re-encode a name whose bytes are not UTF-8, and would move some other name
    // or none: such an item is never given to them.
    const bool nameSurvivesQt = QFile::encodeName(path) == DQPath::toNative(path);
    if (nameSurvivesQt && moveToTrash(path))
        return TrashOutcome::Trashed;
    return m_isLocal(path) ? TrashOutcome::Failed : TrashOutcome::DeleteInstead;
}

void DQFileRemoval::removeParentFolderIfEmpty(const QString &removedPath, bool toTrash) const
{
    const QByteArray folder = splitNative(DQPath::toNative(removedPath)).first;
    if (folder == "/" || folder == ".")
        return;
    const QString folderPath = DQPath::fromNative(folder);
    Descriptor opened(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0)
        return;
    QList<QByteArray> names;
    if (!listFolder(opened.release(), names))
        return;
    if (names.size() > 1 || (names.size() == 1 && names.first() != kDesktopServicesStore))
        return;
    if (m_isShown && (m_isShown(folderPath) ||
                      (!names.isEmpty() && m_isShown(DQPath::fromNative(folder + '/' + kDesktopServicesStore)))))
        return;
    // Taking an entry out of a folder needs write and search permission on it.
    if (::access(splitNative(folder).first.constData(), W_OK | X_OK) != 0)
        return;
    if (toTrash && trash(folderPath) != TrashOutcome::DeleteInstead)
        return;
    // Entry by entry, so that anything put into the folder since it was listed keeps it there.
    if (!names.isEmpty())
        ::unlink((folder + '/' + kDesktopServicesStore).constData());
    ::rmdir(folder.constData());
}

void DQFileRemoval::clearImmutableFlag(const QString &path)
{
    const Descriptor fd(::open(DQPath::toNative(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return;
    int flags = 0;
    if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0 || !(flags & FS_IMMUTABLE_FL))
        return;
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags);
}

bool DQFileRemoval::isImmutable(const QString &path)
{
    const Descriptor fd(::open(DQPath::toNative(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    int flags = 0;
    return fd.get() >= 0 && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
}

bool DQFileRemoval::deleteItem(const QString &path, std::optional<DQRemovalError> *error)
{
    const auto [folder, name] = splitNative(DQPath::toNative(path));
    int failure = 0;
    Descriptor parent(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (parent.get() < 0 || name.isEmpty() || name == "." || name == "..")
        failure = parent.get() < 0 ? errno : EINVAL;
    else if (::fstatat(parent.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        failure = errno;
    else
        failure = deleteEntry(parent.get(), name, status.st_dev);
    if (error) {
        if (failure)
            *error = posixError(failure, path);
        else
            error->reset();
    }
    return failure == 0;
}
