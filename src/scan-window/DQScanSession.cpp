#include "scan-window/DQScanSession.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQMetaGroup.h"

#include <utility>

DQScanSession::DQScanSession() : m_locator(DQDuplicatesLocator::create()) {}

DQScanSession::~DQScanSession() = default;

std::shared_ptr<DQDuplicatesController> DQScanSession::duplicatesController() const
{
    return m_locator->duplicatesController();
}

bool DQScanSession::scanPaths(const QStringList &paths, std::function<void()> workerEnded)
{
    m_workerRunning = m_locator->scanPaths(paths, std::move(workerEnded));
    return m_workerRunning;
}

void DQScanSession::stopScan()
{
    m_locator->stopScan();
}

DQScanSession::Figures DQScanSession::figures() const
{
    return figuresOf(duplicatesController());
}

DQScanSession::Figures DQScanSession::figuresOf(const std::shared_ptr<DQDuplicatesController> &store)
{
    Figures figures;
    if (!store)
        return figures;
    // The all-files category's counters: atomics, cheap to read on every progress step of a scan
    // of any size (the store's own file table would be copied).
    figures.size = store->size();
    if (const std::shared_ptr<DQMetaGroup> all = store->mainMetaGroup()) {
        figures.groups = all->count();
        figures.files = all->filesCount();
    }
    return figures;
}
