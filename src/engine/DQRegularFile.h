#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class DQFile;
class DQFolderHandles;
struct DQFileIdentity;

// A read-only handle on one regular file, for the content comparison.
//
// The scan only ever reads plain files: a FIFO, socket or device found in a scanned folder must
// never block the worker or trigger a device's side effects, and a symbolic link must never lead
// the comparison to bytes outside the scanned tree. The walk only files what it found to be a
// regular file; what may have taken its place since is caught at opening: the file is opened
// without following a link in its last component and without blocking, and anything that is not
// a regular file (fstat on the open descriptor) is refused before a byte is read. Paths are passed
// to the system as their native bytes (DQPath::toNative), never interpreted.
//
// Reads are positioned (pread), so one handle serves any order of offsets; a read that cannot
// deliver every byte asked for (the file shrank) is a failure. A read first takes only what the
// system holds in memory; when that is not all, it is counted as one that waited for the disk and
// goes on as an ordinary read (readCounts).
class DQRegularFile
{
public:
    DQRegularFile() = default;
    ~DQRegularFile();
    DQRegularFile(const DQRegularFile &) = delete;
    DQRegularFile &operator=(const DQRegularFile &) = delete;
    DQRegularFile(DQRegularFile &&other) noexcept;
    DQRegularFile &operator=(DQRegularFile &&other) noexcept;

    // Opens path; false (and closed) when it is missing, unreadable, a symbolic link or not a
    // regular file.
    bool open(const QString &path);
    // Opens the walked file node stands for, by its name in its folder's descriptor when folders
    // holds one, by its path otherwise (folders may be null); false (and closed) as open() is, and
    // also when the file is not the one the walk recorded for the node (device and inode): a name
    // that leads to another file since is never read in place of the walked one.
    bool open(const DQFile &node, DQFolderHandles *folders);
    // Opens folderPath/relativePath without following a symbolic link anywhere below the folder:
    // every intermediate component must be a real folder and the last a regular file. Used for
    // files inside a package, which must not lead outside it.
    bool openBelow(const QString &folderPath, const QString &relativePath);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // The size the file has now (fstat); none when closed or fstat fails.
    std::optional<quint64> currentSize() const;
    // The size the opening fstat found, without asking again; 0 when closed.
    quint64 sizeWhenOpened() const { return m_openedSize; }

    // Reads exactly count bytes from offset into buffer; false on any error or when the file ends
    // before count bytes (a shrunk file).
    bool readAt(quint64 offset, char *buffer, quint64 count) const;

    // Streaming reads go through buffers of chunkLength bytes that each thread allocates once and
    // keeps (slot 0 and 1: one per side of a comparison), so memory stays bounded whatever the
    // file size and a scan of a million small files does not allocate per file.
    static constexpr quint64 chunkLength = 256 * 1024;
    static char *threadChunkBuffer(int slot);

    // The readAt calls of the whole process so far, and how many of them waited for the disk: the
    // reading pool widens on their ratio. The count of calls lags behind by up to readsCountedTogether
    // per thread, which keeps the threads from sharing one counter's cache line on every read.
    struct ReadCounts
    {
        quint64 reads = 0;
        quint64 waited = 0;
    };
    static ReadCounts readCounts();
    static constexpr unsigned readsCountedTogether = 16;

    // Tests count how often the content is touched: the observer sees every path an open is
    // attempted on, on the opening thread. Pass an empty function to remove it.
    static void setOpenObserverForTesting(std::function<void(const QString &path)> observer);

private:
    bool adopt(int fd, const DQFileIdentity &walked);

    int m_fd = -1;
    quint64 m_openedSize = 0;
    // Cleared when the file system cannot read from memory alone: later reads just wait.
    mutable bool m_triesMemoryFirst = true;
};
