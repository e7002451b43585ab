#include "major-upgrade/BRDownloadUnarchiver.h"

#include "platform/DQMainThread.h"
#include "platform/DQSerialQueue.h"

// Interface first; the bodies follow.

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
    , m_destinationPath(destinationPath)
    , m_workingQueue(std::move(workingQueue))
    , m_delegateQueue(std::move(delegateQueue))
{}

BRDownloadUnarchiver::~BRDownloadUnarchiver() = default;

QString BRDownloadUnarchiver::destinationPath() const
{
    return m_destinationPath;
}

void BRDownloadUnarchiver::start()
{
    auto self = shared_from_this();
    m_workingQueue->async([self] { self->notifyComplete(self->run()); });
}

BRUnarchiveResult BRDownloadUnarchiver::run()
{
    return BRUnarchiveResult::ExtractorFailed;
}

void BRDownloadUnarchiver::notifyProgress(double) {}

void BRDownloadUnarchiver::notifyComplete(BRUnarchiveResult result)
{
    auto self = shared_from_this();
    m_delegateQueue([self, result] {
        if (BRDownloadUnarchiverDelegate *delegate = self->delegate())
            delegate->downloadUnarchiver(self.get(), result);
    });
}
