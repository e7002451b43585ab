#include "major-upgrade/BRDownloadUnarchiver.h"

#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQSerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int extractionFlags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

void logFailure(BRUnarchiveResult result, int errorNumber, const QString &description)
{
    DQLog::format(QStringLiteral("Got unarchive error: %d (%d - %@)"), int(result), errorNumber, description);
}

// The archive file as libarchive reads it: in chunks through one buffer, counting what it consumes
// for the progress. Seeking is offered because a zip's central directory, at the end, is what
// carries the entries' kinds and modes.
struct ArchiveSource
{
    int fd = -1;
    quint64 size = 0;
    quint64 consumed = 0;
    double reported = 0;
    std::function<void(double)> progress;
    std::vector<char> buffer = std::vector<char>(BRDownloadUnarchiver::ChunkSize);

    ~ArchiveSource()
    {
        if (fd >= 0)
            ::close(fd);
    }

    static la_ssize_t read(struct archive *archive, void *data, const void **chunk)
    {
        auto *source = static_cast<ArchiveSource *>(data);
        la_ssize_t count;
        do {
            count = ::read(source->fd, source->buffer.data(), source->buffer.size());
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            archive_set_error(archive, errno, "Read failed");
            return -1;
        }
        *chunk = source->buffer.data();
        source->consumed += quint64(count);
        // The central directory is read as well as the entries, so the count can pass the size.
        const double fraction =
            source->size == 0 ? 1.0 : std::min(1.0, double(source->consumed) / double(source->size));
        if (count > 0 && fraction > source->reported) {
            source->reported = fraction;
            source->progress(fraction);
        }
        return count;
    }

    static la_int64_t seek(struct archive *, void *data, la_int64_t offset, int whence)
    {
        const off_t position = ::lseek(static_cast<ArchiveSource *>(data)->fd, off_t(offset), whence);
        return position < 0 ? ARCHIVE_FATAL : la_int64_t(position);
    }

    static la_int64_t skip(struct archive *, void *data, la_int64_t request)
    {
        auto *source = static_cast<ArchiveSource *>(data);
        const off_t here = ::lseek(source->fd, 0, SEEK_CUR);
        if (here < 0 || ::lseek(source->fd, off_t(request), SEEK_CUR) < 0)
            return 0; // libarchive reads over the bytes instead
        return request;
    }
};

// Makes the destination a folder: an item of another kind standing there is removed first.
bool prepareDestination(const QString &path, int *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        return true;
    if (::lstat(native.constData(), &status) == 0 && ::unlink(native.constData()) != 0) {
        *error = errno;
        return false;
    }
    if (!QDir().mkpath(path)) {
        *error = errno ? errno : EIO;
        return false;
    }
    return true;
}

// Entries are written by names relative to the destination, so libarchive's own checks (no "..",
// no absolute names, nothing through a symbolic link) hold them inside it. The working directory is
// made this thread's own first, so the rest of the program never sees it move, and it is put back
// afterwards for the queue's next task.
class DestinationDirectory
{
public:
    bool enter(const QByteArray &path, int *error)
    {
        if (::unshare(CLONE_FS) != 0 || (m_previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0 ||
            ::chdir(path.constData()) != 0) {
            *error = errno;
            return false;
        }
        return true;
    }

    ~DestinationDirectory()
    {
        if (m_previous >= 0) {
            if (::fchdir(m_previous) != 0)
                DQLog::write(QStringLiteral("The unarchiver could not return to its working folder"));
            ::close(m_previous);
        }
    }

private:
    int m_previous = -1;
};

// Takes one component of a path into `place`, the folders below the destination it has reached:
// false when it climbs out of the destination.
bool stepInto(QList<QByteArray> &place, const QByteArray &component)
{
    if (component.isEmpty() || component == ".")
        return true;
    if (component != "..") {
        place.append(component);
        return true;
    }
    if (place.isEmpty())
        return false;
    place.removeLast();
    return true;
}

// Lexically: does the link, sitting at entryName, point at a place inside the destination?
bool linkStaysInside(const QByteArray &entryName, const QByteArray &target)
{
    if (target.isEmpty() || target.startsWith('/'))
        return false;
    QList<QByteArray> place = entryName.split('/');
    place.removeLast(); // the link's own name
    for (const QByteArray &component : target.split('/')) {
        if (!stepInto(place, component))
            return false;
    }
    return true;
}

// On disk: does the link at `name` (relative to the working folder, the destination) lead to a
// place inside the destination, followed through every link on its way as the system would follow
// it? Each target can pass the name check alone and still lead out through another link ("here" ->
// ".", then "up" -> "here/.."), and a folder can be replaced by a link after a link through it was
// checked, so only the finished tree can tell. A name that does not exist (yet) is taken as a
// folder's name.
bool linkLeadsInside(const QByteArray &name)
{
    constexpr int maximumLinks = 40; // the system's own limit before it gives up on a loop
    QList<QByteArray> place;
    QList<QByteArray> pending = name.split('/');
    int linksFollowed = 0;
    while (!pending.isEmpty()) {
        const qsizetype depth = place.size();
        if (!stepInto(place, pending.takeFirst()))
            return false;
        if (place.size() <= depth)
            continue; // nothing new to look at
        const QByteArray path = place.join('/');
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            continue;
        if (++linksFollowed > maximumLinks)
            return false;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return false;
        target.truncate(length);
        if (target.startsWith('/'))
            return false;
        place.removeLast();
        pending = target.split('/') + pending;
    }
    return true;
}

// Why an entry may not be unpacked, or nothing when it may.
QString refusal(struct archive_entry *entry)
{
    const char *name = archive_entry_pathname(entry);
    if (!name || !*name)
        return QStringLiteral("an entry without a name");
    const QByteArray path(name);
    if (path.startsWith('/'))
        return QStringLiteral("an absolute name");
    const QList<QByteArray> components = path.split('/');
    if (components.contains(".."))
        return QStringLiteral("a name with \"..\"");
    if (archive_entry_hardlink(entry))
        return QStringLiteral("a hard link");
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return {};
    case AE_IFLNK: {
        const char *target = archive_entry_symlink(entry);
        if (!target || !linkStaysInside(path, QByteArray(target)))
            return QStringLiteral("a link that points outside the destination");
        return {};
    }
    default:
        return QStringLiteral("an entry that is neither a file, a folder nor a link");
    }
}

// One pass over the archive into the current directory.
class Extraction
{
public:
    explicit Extraction(ArchiveSource &source) : m_source(source) {}

    ~Extraction()
    {
        if (m_reader)
            archive_read_free(m_reader);
        if (m_writer)
            archive_write_free(m_writer);
    }

    BRUnarchiveResult run()
    {
        m_reader = archive_read_new();
        m_writer = archive_write_disk_new();
        if (!m_reader || !m_writer || archive_read_support_format_zip(m_reader) != ARCHIVE_OK ||
            archive_read_support_format_empty(m_reader) != ARCHIVE_OK ||
            archive_write_disk_set_options(m_writer, extractionFlags) != ARCHIVE_OK) {
            m_errorText = QStringLiteral("the extractor could not be set up");
            return BRUnarchiveResult::ExtractorFailed;
        }
        archive_read_set_read_callback(m_reader, &ArchiveSource::read);
        archive_read_set_seek_callback(m_reader, &ArchiveSource::seek);
        archive_read_set_skip_callback(m_reader, &ArchiveSource::skip);
        archive_read_set_callback_data(m_reader, &m_source);
        if (archive_read_open1(m_reader) != ARCHIVE_OK)
            return readerFailed();
        for (;;) {
            struct archive_entry *entry = nullptr;
            const int status = archive_read_next_header(m_reader, &entry);
            if (status == ARCHIVE_EOF)
                break;
            if (status < ARCHIVE_WARN)
                return readerFailed();
            const QString why = refusal(entry);
            if (!why.isEmpty()) {
                m_errorText =
                    QStringLiteral("refused %1: %2").arg(why, QString::fromUtf8(archive_entry_pathname(entry)));
                return BRUnarchiveResult::ArchiveFailed;
            }
            if (archive_entry_filetype(entry) == AE_IFLNK)
                m_links.append(QByteArray(archive_entry_pathname(entry)));
            // Permission bits only: a downloaded file never becomes set-id.
            archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
            if (const BRUnarchiveResult result = writeEntry(entry); result != BRUnarchiveResult::Done)
                return result;
        }
        if (archive_write_close(m_writer) < ARCHIVE_WARN)
            return writerFailed();
        return removeLinksLeadingOut();
    }

    int errorNumber() const { return m_errorNumber; }
    QString errorText() const { return m_errorText; }

private:
    BRUnarchiveResult writeEntry(struct archive_entry *entry)
    {
        const int header = archive_write_header(m_writer, entry);
        if (header < ARCHIVE_WARN) {
            // libarchive's own refusals (a path through a link, say) carry no system error.
            if (archive_errno(m_writer) > 0)
                return writerFailed();
            m_errorText = QString::fromUtf8(archive_error_string(m_writer));
            m_errorNumber = archive_errno(m_writer);
            return BRUnarchiveResult::ArchiveFailed;
        }
        for (;;) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(m_reader, &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                break;
            // A warning here is a damaged entry (a bad checksum), not a detail.
            if (status != ARCHIVE_OK)
                return readerFailed();
            // And a warning here is a write that did not happen.
            if (archive_write_data_block(m_writer, block, size, offset) != ARCHIVE_OK)
                return writerFailed();
        }
        if (archive_write_finish_entry(m_writer) < ARCHIVE_WARN)
            return writerFailed();
        return BRUnarchiveResult::Done;
    }

    // Nothing was written through a link (the writer refuses that), so the links themselves are all
    // that can lead out; those that do are taken away again and refuse the archive.
    BRUnarchiveResult removeLinksLeadingOut()
    {
        QList<QByteArray> leadingOut;
        for (const QByteArray &name : std::as_const(m_links)) {
            struct stat status;
            if (::lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode) && !linkLeadsInside(name))
                leadingOut.append(name);
        }
        for (const QByteArray &name : std::as_const(leadingOut)) {
            if (::unlink(name.constData()) != 0)
                DQLog::format(QStringLiteral("The unarchiver could not remove the link %@"), QString::fromUtf8(name));
        }
        if (leadingOut.isEmpty())
            return BRUnarchiveResult::Done;
        m_errorText = QStringLiteral("refused a link that leads outside the destination: %1")
                          .arg(QString::fromUtf8(leadingOut.first()));
        return BRUnarchiveResult::ArchiveFailed;
    }

    BRUnarchiveResult readerFailed()
    {
        m_errorNumber = archive_errno(m_reader);
        m_errorText = QString::fromUtf8(archive_error_string(m_reader));
        return BRUnarchiveResult::ArchiveFailed;
    }

    BRUnarchiveResult writerFailed()
    {
        m_errorNumber = archive_errno(m_writer);
        m_errorText = QString::fromUtf8(archive_error_string(m_writer));
        return BRUnarchiveResult::WriteFailed;
    }

    ArchiveSource &m_source;
    struct archive *m_reader = nullptr;
    struct archive *m_writer = nullptr;
    int m_errorNumber = 0;
    QString m_errorText;
    QList<QByteArray> m_links; // names of the links written, checked once the tree is complete
};

} // namespace

const QString BRDownloadUnarchiver::QueueName = QStringLiteral("com.orvane.brs2.unarchiver");

std::shared_ptr<BRDownloadUnarchiver> BRDownloadUnarchiver::create(const QString &archivePath,
                                                                   const QString &destinationPath)
{
    return create(archivePath, destinationPath, std::make_shared<DQSerialQueue>(QueueName),
                  [](std::function<void()> block) { DQMainThread::runAsync(std::move(block)); });
}

std::shared_ptr<BRDownloadUnarchiver> BRDownloadUnarchiver::create(const QString &archivePath,
                                                                   const QString &destinationPath,
                                                                   std::shared_ptr<DQSerialQueue> workingQueue,
                                                                   Dispatcher delegateQueue)
{
    return std::shared_ptr<BRDownloadUnarchiver>(
        new BRDownloadUnarchiver(archivePath, destinationPath, std::move(workingQueue), std::move(delegateQueue)));
}

BRDownloadUnarchiver::BRDownloadUnarchiver(const QString &archivePath, const QString &destinationPath,
                                           std::shared_ptr<DQSerialQueue> workingQueue, Dispatcher delegateQueue)
    : m_archivePath(archivePath)
    , m_destinationPath(destinationPath.isEmpty() ? QFileInfo(archivePath).absolutePath() : destinationPath)
    , m_workingQueue(std::move(workingQueue))
    , m_delegateQueue(std::move(delegateQueue))
{}

BRDownloadUnarchiver::~BRDownloadUnarchiver()
{
    // The last owner often lets go on the main thread, after the completion. Destroying the queue
    // there would wait for its thread, so the queue's last share goes to a task of its own instead.
    if (m_workingQueue && m_workingQueue.use_count() == 1 && !m_workingQueue->isCurrent()) {
        DQSerialQueue *queue = m_workingQueue.get();
        queue->async([last = std::move(m_workingQueue)] {});
    }
}

void BRDownloadUnarchiver::start()
{
    auto self = shared_from_this();
    m_workingQueue->async([self] { self->notifyComplete(self->run()); });
}

BRUnarchiveResult BRDownloadUnarchiver::run()
{
    const QByteArray archive = QFile::encodeName(m_archivePath);
    struct stat status;
    if (m_archivePath.isEmpty() || ::stat(archive.constData(), &status) != 0) {
        logFailure(BRUnarchiveResult::SizeUnavailable, errno, QStringLiteral("no size"));
        return BRUnarchiveResult::SizeUnavailable;
    }
    ArchiveSource source;
    source.size = quint64(status.st_size);
    source.fd = S_ISREG(status.st_mode) ? ::open(archive.constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (source.fd < 0) {
        logFailure(BRUnarchiveResult::OpenFailed, S_ISREG(status.st_mode) ? errno : EINVAL,
                   QStringLiteral("not readable"));
        return BRUnarchiveResult::OpenFailed;
    }
    int error = 0;
    if (!prepareDestination(m_destinationPath, &error)) {
        logFailure(BRUnarchiveResult::DestinationFailed, error, QStringLiteral("destination not made"));
        return BRUnarchiveResult::DestinationFailed;
    }
    source.progress = [this](double fraction) { notifyProgress(fraction); };
    DestinationDirectory directory;
    if (!directory.enter(QFile::encodeName(m_destinationPath), &error)) {
        logFailure(BRUnarchiveResult::DestinationFailed, error, QStringLiteral("destination not entered"));
        return BRUnarchiveResult::DestinationFailed;
    }
    Extraction extraction(source);
    const BRUnarchiveResult result = extraction.run();
    if (result != BRUnarchiveResult::Done)
        logFailure(result, extraction.errorNumber(), extraction.errorText());
    else if (source.size > 0 && source.reported < 1.0)
        notifyProgress(1.0);
    return result;
}

void BRDownloadUnarchiver::notifyProgress(double progress)
{
    auto self = shared_from_this();
    m_delegateQueue([self, progress] {
        if (BRDownloadUnarchiverDelegate *delegate = self->delegate())
            delegate->downloadUnarchiver(self.get(), progress);
    });
}

void BRDownloadUnarchiver::notifyComplete(BRUnarchiveResult result)
{
    auto self = shared_from_this();
    m_delegateQueue([self, result] {
        if (BRDownloadUnarchiverDelegate *delegate = self->delegate())
            delegate->downloadUnarchiver(self.get(), result);
    });
}
