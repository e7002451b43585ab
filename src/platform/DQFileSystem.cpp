/*
 * Asks the system about paths through their native bytes: status, opening, link resolution and the
 * volume that holds a path. The yes-or-no questions all rest on status(). volumeOf() resolves the
 * path first, then picks the deepest mount point above it from the mount table.
 */
#include "platform/DQFileSystem.h"

#include "platform/DQPath.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mntent.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether the folder is the path or lies above it, on whole components.
bool holds(const QByteArray &folder, const QByteArray &path)
{
    // The root needs its own case: it already ends with the slash that the test below expects
    // after the folder.
    if (folder == "/")
        return path.startsWith('/');
    // "/mnt/a" holds "/mnt/a/b" but not "/mnt/ab". Comparing sizes first keeps at() within the
    // path.
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == '/');
}

} // namespace

std::optional<struct stat> DQFileSystem::status(const QString &path, Links links)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = DQPath::toNative(path);
    struct stat result;
    const int outcome =
        links == Links::Follow ? ::stat(native.constData(), &result) : ::lstat(native.constData(), &result);
    // Every failure ends here, so a path that may not be searched looks the same as a missing one.
    if (outcome != 0)
        return std::nullopt;
    return result;
}

bool DQFileSystem::exists(const QString &path, Links links)
{
    return status(path, links).has_value();
}

bool DQFileSystem::isDirectory(const QString &path, Links links)
{
    const std::optional<struct stat> found = status(path, links);
    // With DoNotFollow a link to a folder is a link, not a folder.
    return found && S_ISDIR(found->st_mode);
}

bool DQFileSystem::isRegularFile(const QString &path, Links links)
{
    const std::optional<struct stat> found = status(path, links);
    return found && S_ISREG(found->st_mode);
}

bool DQFileSystem::openForReading(QFile &file, const QString &path, QString *error)
{
    const QByteArray native = DQPath::toNative(path);
    int fd = -1;
    // Gives an empty path a proper reason, as the loop below then never calls open().
    errno = ENOENT;
    // Tries again when a signal interrupted the call. O_CLOEXEC keeps the descriptor out of
    // programs started later.
    while (!native.isEmpty() && (fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // From here the QFile closes the descriptor. When open() fails it has not taken it over, so it
    // is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QString> DQFileSystem::resolvedPath(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Given a null buffer, realpath() allocates the result with malloc, hence the release with
    // free().
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(DQPath::toNative(path).constData(), nullptr),
                                                               &std::free);
    if (!resolved)
        return std::nullopt;
    return DQPath::fromNative(QByteArray(resolved.get()));
}

QList<DQFileSystem::Volume> DQFileSystem::mountedVolumes()
{
    QList<Volume> volumes;
    // Lists the mounts as this process sees them; "e" closes the file on exec. When it cannot be
    // read, the list is empty and volumeOf() finds nothing.
    FILE *table = ::setmntent("/proc/self/mounts", "re");
    if (!table)
        return volumes;
    // Overlay mounts list long options; a line longer than the buffer loses only its tail, and the
    // folder and type come first.
    std::vector<char> buffer(16 * 1024);
    // Its strings point into the buffer and are overwritten by the next line, so each volume takes
    // copies.
    mntent entry{};
    while (::getmntent_r(table, &entry, buffer.data(), int(buffer.size())))
        volumes.append(Volume{DQPath::fromNative(QByteArray(entry.mnt_dir)), QByteArray(entry.mnt_type)});
    ::endmntent(table);
    return volumes;
}

std::optional<DQFileSystem::Volume> DQFileSystem::volumeOf(const QString &path)
{
    // Reads the mount table anew on each call.
    return volumeOf(path, mountedVolumes());
}

std::optional<DQFileSystem::Volume> DQFileSystem::volumeOf(const QString &path, const QList<Volume> &volumes)
{
    // Links go first, since a link may lead to another volume than the one it lies on.
    const std::optional<QString> resolved = resolvedPath(path);
    if (!resolved)
        return std::nullopt;
    const QByteArray target = DQPath::toNative(*resolved);

    const Volume *deepest = nullptr;
    // Starts below any length so that the first match wins. For "/home/x", "/" matches with 1 and
    // "/home" then replaces it with 5.
    qsizetype deepestLength = -1;
    for (const Volume &volume : volumes) {
        const QByteArray folder = DQPath::toNative(volume.mountPoint);
        // Of two mounts on one folder the later covers the earlier, hence ">=".
        if (holds(folder, target) && folder.size() >= deepestLength) {
            deepest = &volume;
            deepestLength = folder.size();
        }
    }
    if (!deepest)
        return std::nullopt;
    return *deepest;
}
