#pragma once

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class BRDownloadUnarchiver;
class DQSerialQueue;

// How one unpacking run ended.
enum class BRUnarchiveResult : int {
    Done = 0,              // every entry is on disk
    SizeUnavailable = 1,   // the archive's size could not be read
    OpenFailed = 2,        // the archive could not be opened for reading
    DestinationFailed = 3, // the destination folder could not be made
    ExtractorFailed = 4,   // the extractor could not be set up
    WriteFailed = 5,       // an entry could not be written (full disk, no permission)
    ArchiveFailed = 6,     // a damaged archive, or an entry that would land outside the destination
};

// Hears how a run goes, on the unarchiver's delegate queue (the main thread for create()).
// Both are optional.
class BRDownloadUnarchiverDelegate
{
public:
    virtual ~BRDownloadUnarchiverDelegate() = default;
    // The fraction of the archive read so far: rises, and reaches 1 when the run is done.
    virtual void downloadUnarchiver(BRDownloadUnarchiver *unarchiver, double didUpdateProgress)
    {
        (void)unarchiver;
        (void)didUpdateProgress;
    }
    // Exactly once per run, after the last progress report.
    virtual void downloadUnarchiver(BRDownloadUnarchiver *unarchiver, BRUnarchiveResult didCompleteWithResult)
    {
        (void)unarchiver;
        (void)didCompleteWithResult;
    }
};

// Unpacks a downloaded zip archive into a folder, in-process with libarchive, streaming the file
// in chunks so the archive never sits in memory.
//
// The archive comes from the network, so every entry is screened before it is written: absolute
// names, ".." components, entries through a symbolic link and links that point outside the
// destination refuse the whole archive (result 6), and only files, folders and symbolic links
// inside it are made. Set-id and sticky bits are dropped. A write that fails (full disk, no
// permission) ends the run with result 5; whatever was written stays in the destination.
//
// The run happens on the working queue; the queued run keeps the unarchiver alive until it ends.
// Set the delegate and the user info before start(), from the thread of the delegate queue. The
// delegate is not owned: clear it before it goes away, since reports may still be queued.
class BRDownloadUnarchiver : public std::enable_shared_from_this<BRDownloadUnarchiver>
{
public:
    // Hands a block to the thread the delegate is called on.
    using Dispatcher = std::function<void(std::function<void()>)>;

    static const QString QueueName; // "com.orvane.brs2.unarchiver"
    static constexpr qint64 ChunkSize = 32768;

    // A new serial queue for the work, the main thread for the delegate.
    static std::shared_ptr<BRDownloadUnarchiver> create(const QString &archivePath, const QString &destinationPath);
    static std::shared_ptr<BRDownloadUnarchiver> create(const QString &archivePath, const QString &destinationPath,
                                                        std::shared_ptr<DQSerialQueue> workingQueue,
                                                        Dispatcher delegateQueue);
    ~BRDownloadUnarchiver();

    BRDownloadUnarchiver(const BRDownloadUnarchiver &) = delete;
    BRDownloadUnarchiver &operator=(const BRDownloadUnarchiver &) = delete;

    // Queues one run and returns at once.
    void start();

    QString archivePath() const { return m_archivePath; }
    // An empty destination given means the archive's own folder.
    QString destinationPath() const { return m_destinationPath; }

    BRDownloadUnarchiverDelegate *delegate() const { return m_delegate.load(); }
    void setDelegate(BRDownloadUnarchiverDelegate *delegate) { m_delegate.store(delegate); }

    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap &userInfo) { m_userInfo = userInfo; }

private:
    BRDownloadUnarchiver(const QString &archivePath, const QString &destinationPath,
                         std::shared_ptr<DQSerialQueue> workingQueue, Dispatcher delegateQueue);

    BRUnarchiveResult run();
    void notifyProgress(double progress);
    void notifyComplete(BRUnarchiveResult result);

    const QString m_archivePath;
    const QString m_destinationPath;
    std::shared_ptr<DQSerialQueue> m_workingQueue;
    const Dispatcher m_delegateQueue;
    std::atomic<BRDownloadUnarchiverDelegate *> m_delegate{nullptr};
    QVariantMap m_userInfo;
};
