/*
 * Tells an item's type code and whether it is a package, measures what a path holds, and removes
 * items or a folder's contents. Measuring and tree removal walk the disk with fts and do not
 * follow links they meet. Both public removals go through removeNativePath, which has removeItem
 * choose between unlink and a tree walk, and counts an item already gone as removed. The removal
 * helpers below it report failure as an errno value, 0 meaning success.
 */
#include "engine/DQFileManagerAdditions.h"

#include "platform/DQFileSystem.h"
#include "platform/DQItemInfo.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr quint64 finderBlock = 4000;
constexpr qint64 pkgInfoReadLimit = 64;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString quoted(const QString &code)
{
    return QLatin1Char('\'') + code + QLatin1Char('\'');
}

// The sum of the sizes of the entry's extended attributes, read without following a link.
// Problems are reported and count as no (further) attributes.
quint64 extendedAttributesSize(const char *path)
{
    const ssize_t listSize = ::llistxattr(path, nullptr, 0);
    if (listSize < 0) {
        // Many file systems keep no attributes at all; that is no error worth a line per file.
        if (errno != ENOTSUP && errno != ENODATA)
            DQLog::format(QStringLiteral("listxattr: %s"), errorText(errno));
        return 0;
    }
    if (listSize == 0)
        return 0;
    std::unique_ptr<char[]> names(new (std::nothrow) char[size_t(listSize)]);
    if (!names) {
        DQLog::write(QStringLiteral("malloc error, unable to get file information"));
        return 0;
    }
    const ssize_t namesLength = ::llistxattr(path, names.get(), size_t(listSize));
    if (namesLength < 0) {
        DQLog::format(QStringLiteral("listxattr: %s"), errorText(errno));
        return 0;
    }
    quint64 total = 0;
    // Names lie end to end, each closed by a zero byte: "user.a" and "user.bc" start at 0 and 7,
    // and the loop ends at 15.
    for (ssize_t offset = 0; offset < namesLength;) {
        const char *name = names.get() + offset;
        const ssize_t valueSize = ::lgetxattr(path, name, nullptr, 0);
        if (valueSize < 0) {
            DQLog::format(QStringLiteral("getxattr: %s"), errorText(errno));
            break;
        }
        total += quint64(valueSize);
        offset += ssize_t(std::strlen(name)) + 1;
    }
    return total;
}

// Goes up to the next multiple even from an exact one: 0 and 3999 bytes give 4000, 4000 gives
// 8000, 9000 gives 12000.
quint64 roundedToFinderBlocks(quint64 bytes)
{
    return bytes < finderBlock ? finderBlock : bytes / finderBlock * finderBlock + finderBlock;
}

bool isMissing(int error)
{
    return error == ENOENT;
}

bool isPermissionDenied(int error)
{
    return error == EACCES || error == EPERM;
}

// Removes a folder and everything below it, deepest first. The walk is physical (a link inside is
// unlinked, never entered) and stays on the folder's volume: a volume mounted inside fails to go
// (busy) instead of being emptied. Answers the first failure's errno, 0 when all went.
int removeTree(const QByteArray &nativePath)
{
    QByteArray root = nativePath;
    char *roots[] = {root.data(), nullptr};
    FTS *walk = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, nullptr);
    if (!walk)
        return errno;
    int firstError = 0;
    const auto note = [&firstError](int error) {
        if (firstError == 0 && !isMissing(error))
            firstError = error;
    };
    while (const FTSENT *entry = ::fts_read(walk)) {
        switch (entry->fts_info) {
        case FTS_D:
            break;
        case FTS_DNR: // its content cannot be listed; it still goes when it happens to be empty
        case FTS_DP:
            // A folder that could not be listed may fail here as not empty, which would hide the
            // cause, so the listing's own error is noted instead.
            if (::rmdir(entry->fts_accpath) != 0)
                note(entry->fts_info == FTS_DNR && errno == ENOTEMPTY ? entry->fts_errno : errno);
            break;
        case FTS_ERR:
        case FTS_NS:
        case FTS_DC:
            // A noted 0 would leave firstError at success, so an entry that failed without an
            // error number is given EIO.
            note(entry->fts_errno ? entry->fts_errno : EIO);
            break;
        default:
            if (::unlink(entry->fts_accpath) != 0)
                note(errno);
            break;
        }
    }
    // fts_read returns null both at the end, with errno 0, and when the walk breaks off; only
    // errno tells them apart.
    if (errno != 0 && firstError == 0)
        note(errno);
    ::fts_close(walk);
    return firstError;
}

// errno of the failure, 0 when the item is gone.
int removeItem(const QByteArray &nativePath)
{
    // lstat sees a link to a folder as a link, so the link is unlinked and the folder it leads to
    // stays.
    struct stat status;
    if (::lstat(nativePath.constData(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return removeTree(nativePath);
    return ::unlink(nativePath.constData()) == 0 ? 0 : errno;
}

bool removeNativePath(const QByteArray &nativePath, QString *error)
{
    const int failure = removeItem(nativePath);
    if (failure == 0 || isMissing(failure))
        return true;
    // A refusal for lack of permission is not logged, only handed back through error, which stays
    // untouched on success.
    if (!isPermissionDenied(failure))
        DQLog::format(QStringLiteral("An error occured while removing file at path (%@): %@"),
                      DQPath::fromNative(nativePath), errorText(failure));
    if (error)
        *error = errorText(failure);
    return false;
}

} // namespace

QString DQFileManagerAdditions::typeOfFile(const QString &path)
{
    const std::optional<struct stat> status = DQFileSystem::status(path, DQFileSystem::Links::DoNotFollow);
    if (!status)
        return QString();
    if (S_ISLNK(status->st_mode))
        return QStringLiteral("'alis'"); // the nearest thing Linux has to an alias file
    const bool isFolder = S_ISDIR(status->st_mode);

    const DQItemInfo::Info info = DQItemInfo::itemInfo(path);
    if (!info.ok)
        return QStringLiteral("");
    if (info.fileType == QLatin1String("APPL"))
        return quoted(info.fileType);

    QString type;
    if (!info.fileType.isEmpty())
        type = quoted(info.fileType);

    if (type.isEmpty() && isFolder && info.isPackage) {
        QFile pkgInfo;
        if (DQFileSystem::openForReading(pkgInfo,
                                         DQPath::appendingPathComponent(path, QStringLiteral("Contents/PkgInfo")))) {
            const QString code = quoted(QString::fromUtf8(pkgInfo.read(pkgInfoReadLimit)).left(4));
            if (code == QLatin1String("'APPL'"))
                return code;
            // BNDL and an empty PkgInfo leave type empty, so the folder is answered as 'fold'
            // below.
            if (code != QLatin1String("'BNDL'") && code != QLatin1String("''"))
                type = code;
        }
    }
    if (type.isEmpty() && isFolder)
        type = QStringLiteral("'fold'");
    if (!type.isEmpty())
        return type;
    // Folders have been answered by now, so only other items fall back to the extension, which
    // gets no quotes, unlike the codes.
    const QString extension = DQPath::pathExtension(path);
    return extension.isEmpty() ? QStringLiteral("") : extension;
}

// Each entry that is not a folder is rounded up by itself: files of 10 and 5000 bytes without
// attributes give 4000 + 8000 = 12000 and a count of 2. Unlike removeTree, the walk also enters
// volumes mounted below the path.
quint64 DQFileManagerAdditions::sizeAtPath(const QString &path, quint32 *count)
{
    quint32 entries = 0;
    QByteArray nativePath = DQPath::toNative(path);
    char *roots[] = {nativePath.data(), nullptr};
    FTS *walk = path.isEmpty() ? nullptr : ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!walk) {
        DQLog::write(QStringLiteral("sizeAndCountOfFile2 error in fts_open"));
        if (count)
            *count = 0;
        return 0;
    }
    quint64 total = 0;
    while (const FTSENT *entry = ::fts_read(walk)) {
        switch (entry->fts_info) {
        case FTS_D:
        case FTS_DP:
        case FTS_DNR:
        case FTS_DC:
            continue;
        case FTS_ERR:
        case FTS_NS:
        case FTS_NSOK:
            DQLog::format(QStringLiteral("%s: %s"), DQPath::fromNative(entry->fts_path, qsizetype(entry->fts_pathlen)),
                          errorText(entry->fts_errno));
            continue;
        default:
            break;
        }
        // Attributes are added before rounding and can tip an entry into the next block: 3990 + 20
        // bytes make 4010 and count as 8000. A negative size is raised to 0, since the unsigned
        // cast would make it huge.
        const quint64 bytes =
            quint64(qMax<off_t>(entry->fts_statp->st_size, 0)) + extendedAttributesSize(entry->fts_accpath);
        total += roundedToFinderBlocks(bytes);
        ++entries;
    }
    ::fts_close(walk);
    // A walk that met nothing to count, such as one of an empty folder, still reports 1; 0 is kept
    // for a walk that could not be opened.
    if (count)
        *count = entries == 0 ? 1 : entries;
    return total;
}

bool DQFileManagerAdditions::filePathIsBundle(const QString &path)
{
    const DQItemInfo::Info info = DQItemInfo::itemInfo(path);
    return info.ok && info.isPackage;
}

bool DQFileManagerAdditions::removeFileAtPath(const QString &path, QString *error)
{
    // Without this check lstat would fail on the empty path with ENOENT, and removeNativePath
    // would take that for an item already gone and answer true.
    if (path.isEmpty()) {
        if (error)
            *error = errorText(EINVAL);
        return false;
    }
    return removeNativePath(DQPath::toNative(path), error);
}

bool DQFileManagerAdditions::removeContentsOfDirectoryAtPath(const QString &path)
{
    const QByteArray nativePath = DQPath::toNative(path);
    // The folder itself is opened without following a link, so a link planted in its place cannot
    // send the removal somewhere else.
    const int folder = ::open(nativePath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // On success the listing owns the descriptor and closedir closes it; it is closed by hand only
    // when fdopendir failed, after errno is saved, because close may change it.
    DIR *listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (!listing) {
        const int failure = errno;
        if (folder >= 0)
            ::close(folder);
        DQLog::format(QStringLiteral("Error: failed to get contents of directory %@ with error %@"), path,
                      errorText(failure));
        return false;
    }
    // Names stay bytes, so an item whose name is not valid in the locale's encoding still goes.
    QList<QByteArray> names;
    // readdir returns null at the end and on an error alike, so errno must be 0 beforehand for the
    // test after the loop.
    errno = 0;
    while (const dirent *item = ::readdir(listing)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            names.append(QByteArray(item->d_name));
    }
    const int listingError = errno;
    ::closedir(listing);
    // A listing cut short removes nothing, since the names are gathered in full before the first
    // removal.
    if (listingError != 0) {
        DQLog::format(QStringLiteral("Error: failed to get contents of directory %@ with error %@"), path,
                      errorText(listingError));
        return false;
    }

    bool allRemoved = true;
    const QByteArray prefix = nativePath.endsWith('/') ? nativePath : nativePath + '/';
    // The call stands left of && so that one failure does not keep the remaining items from being
    // tried.
    for (const QByteArray &name : names)
        allRemoved = removeNativePath(prefix + name, nullptr) && allRemoved;
    return allRemoved;
}
