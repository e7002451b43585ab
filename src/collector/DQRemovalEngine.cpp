#include "collector/DQRemovalEngine.h"

#include "collector/DQRemovalHost.h"
#include "engine/DQDuplicatesController.h"

#include <utility>

DQRemovalEngine::DQRemovalEngine(std::shared_ptr<DQDuplicatesController> store, DQRemovalHost *host, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_host(host)
{}

DQRemovalEngine::~DQRemovalEngine() = default;

void DQRemovalEngine::start() {}

void DQRemovalEngine::stop() {}

bool DQRemovalEngine::isRunning() const
{
    return false;
}

void DQRemovalEngine::whenIdle(std::function<void()> done)
{
    if (done)
        done();
}

bool DQRemovalEngine::iPhotoWasLaunched() const
{
    return false;
}

bool DQRemovalEngine::iTunesWasLaunched() const
{
    return false;
}

qint64 DQRemovalEngine::errorFilesCount() const
{
    return 0;
}

quint64 DQRemovalEngine::failedSize() const
{
    return 0;
}
