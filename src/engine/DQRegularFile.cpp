#include "engine/DQRegularFile.h"

#include "engine/DQFile.h"
#include "engine/DQFolderHandles.h"
#include "platform/DQPath.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// O_NONBLOCK: opening a FIFO without a writer (or a device) must return at once; it has no effect
// on reading a regular file, which is all that is ever read.
constexpr int fileFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<quint64> s_reads{0};
std::atomic<quint64> s_readsThatWaited{0};

// Reads of this thread not yet added to s_reads.
thread_local unsigned t_uncountedReads = 0;

void countRead(bool waited)
{
    if (waited)
        s_readsThatWaited.fetch_add(1, std::memory_order_relaxed);
    if (++t_uncountedReads == DQRegularFile::readsCountedTogether) {
        s_reads.fetch_add(t_uncountedReads, std::memory_order_relaxed);
        t_uncountedReads = 0;
    }
}

std::atomic<bool> s_hasObserver{false};
std::mutex s_observerMutex;
std::function<void(const QString &)> s_observer;

bool observed()
{
    // A single atomic load in a real scan, where nobody observes.
    return s_hasObserver.load(std::memory_order_acquire);
}

void notifyObserver(const QString &path)
{
    if (!observed())
        return;
    std::function<void(const QString &)> observer;
    {
        std::lock_guard lock(s_observerMutex);
        observer = s_observer;
    }
    if (observer)
        observer(path);
}

int openRetrying(int dirFd, const char *name, int flags)
{
    int fd;
    do {
        fd = dirFd >= 0 ? ::openat(dirFd, name, flags) : ::open(name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openRetrying(int dirFd, const QByteArray &name, int flags)
{
    return openRetrying(dirFd, name.constData(), flags);
}

void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd); // Read-only: nothing to lose on close, and EINTR must not be retried on Linux.
}

} // namespace

DQRegularFile::~DQRegularFile()
{
    close();
}

DQRegularFile::DQRegularFile(DQRegularFile &&other) noexcept
    : m_fd(other.m_fd)
    , m_openedSize(other.m_openedSize)
    , m_triesMemoryFirst(other.m_triesMemoryFirst)
{
    other.m_fd = -1;
    other.close();
}

DQRegularFile &DQRegularFile::operator=(DQRegularFile &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_openedSize = other.m_openedSize;
        m_triesMemoryFirst = other.m_triesMemoryFirst;
        other.m_fd = -1;
        other.close();
    }
    return *this;
}

bool DQRegularFile::open(const QString &path)
{
    close();
    notifyObserver(path);
    if (path.isEmpty())
        return false;
    // The walk saw a regular file here; should a device have taken its place since, the
    // non-blocking open returns at once and the fstat refuses it.
    return adopt(openRetrying(-1, DQPath::toNative(path), fileFlags), DQFileIdentity());
}

bool DQRegularFile::open(const DQFile &node, DQFolderHandles *folders)
{
    close();
    if (observed())
        notifyObserver(node.path());
    const DQFileIdentity walked = node.fileIdentity();
    // Beside its folder only a file whose identity the walk recorded: the folder may have moved
    // since, and only that identity tells the file found there is still the walked one.
    // The name's or the path's bytes are made on the stack: opening a file allocates nothing.
    DQNode::NativeBytes bytes;
    if (folders && walked.isValid()) {
        node.nativeName(bytes);
        if (const std::optional<int> fd = folders->openBeside(node, bytes.bytes(), fileFlags))
            return adopt(*fd, walked);
    }
    node.nativePath(bytes);
    if (*bytes.bytes() == '\0')
        return false;
    return adopt(openRetrying(-1, bytes.bytes(), fileFlags), walked);
}

bool DQRegularFile::openBelow(const QString &folderPath, const QString &relativePath)
{
    close();
    const QString fullPath = folderPath + QLatin1Char('/') + relativePath;
    notifyObserver(fullPath);
    const QStringList components = relativePath.split(QLatin1Char('/'));
    if (folderPath.isEmpty() || components.isEmpty())
        return false;
    for (const QString &component : components) {
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
            return false;
    }
    int dirFd = openRetrying(-1, DQPath::toNative(folderPath), folderFlags);
    for (qsizetype i = 0; dirFd >= 0 && i + 1 < components.size(); ++i) {
        const int next = openRetrying(dirFd, DQPath::toNative(components.at(i)), folderFlags);
        closeQuietly(dirFd);
        dirFd = next;
    }
    if (dirFd < 0)
        return false;
    const int fd = openRetrying(dirFd, DQPath::toNative(components.last()), fileFlags);
    closeQuietly(dirFd);
    return adopt(fd, DQFileIdentity());
}

bool DQRegularFile::adopt(int fd, const DQFileIdentity &walked)
{
    if (fd < 0)
        return false;
    struct stat status;
    // An identity the walk never filled (a node made by hand) asks for a regular file only.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        (walked.isValid() && (quint64(status.st_dev) != walked.device || quint64(status.st_ino) != walked.inode))) {
        closeQuietly(fd);
        return false;
    }
    m_fd = fd;
    m_openedSize = status.st_size > 0 ? quint64(status.st_size) : 0;
    return true;
}

void DQRegularFile::close()
{
    closeQuietly(m_fd);
    m_fd = -1;
    m_openedSize = 0;
    m_triesMemoryFirst = true;
}

std::optional<quint64> DQRegularFile::currentSize() const
{
    struct stat status;
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || status.st_size < 0)
        return std::nullopt;
    return static_cast<quint64>(status.st_size);
}

bool DQRegularFile::readAt(quint64 offset, char *buffer, quint64 count) const
{
    if (m_fd < 0)
        return false;
    // RWF_NOWAIT hands out only bytes already in memory, and fails with EAGAIN when there are none
    // yet, having started reading them in. Only then is the read made to wait; it costs no call
    // while the files come from memory.
    bool waited = false;
    bool plain = !m_triesMemoryFirst;
    while (count > 0) {
        if (offset > static_cast<quint64>(std::numeric_limits<off_t>::max()))
            return false;
        // One call never asks for more than the system hands out per read anyway.
        const size_t ask = static_cast<size_t>(std::min<quint64>(count, quint64(1) << 30));
        if (!plain) {
            struct iovec into = {buffer, ask};
            const ssize_t got = ::preadv2(m_fd, &into, 1, static_cast<off_t>(offset), RWF_NOWAIT);
            if (got > 0) {
                buffer += got;
                offset += static_cast<quint64>(got);
                count -= static_cast<quint64>(got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            // The end of the file (which only the ordinary read below may tell), bytes still on
            // the disk, or a file system that cannot read from memory alone.
            plain = true;
            if (got < 0 && errno == EAGAIN)
                waited = true;
            else if (got < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS))
                m_triesMemoryFirst = false;
            continue;
        }
        const ssize_t got = ::pread(m_fd, buffer, ask, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (got == 0)
            break; // The file ends before the size recorded for it: it shrank.
        buffer += got;
        offset += static_cast<quint64>(got);
        count -= static_cast<quint64>(got);
    }
    countRead(waited);
    return count == 0;
}

DQRegularFile::ReadCounts DQRegularFile::readCounts()
{
    return {s_reads.load(std::memory_order_relaxed), s_readsThatWaited.load(std::memory_order_relaxed)};
}

char *DQRegularFile::threadChunkBuffer(int slot)
{
    thread_local std::unique_ptr<char[]> buffers[2];
    std::unique_ptr<char[]> &buffer = buffers[slot == 0 ? 0 : 1];
    if (!buffer)
        buffer = std::make_unique<char[]>(chunkLength);
    return buffer.get();
}

void DQRegularFile::setOpenObserverForTesting(std::function<void(const QString &path)> observer)
{
    std::lock_guard lock(s_observerMutex);
    s_hasObserver.store(static_cast<bool>(observer), std::memory_order_release);
    s_observer = std::move(observer);
}
