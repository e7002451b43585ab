#include "scan-window/DQScanTracker.h"

#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFilesHierarchy.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"

#include <mutex>
#include <utility>

struct DQScanTracker::Shared
{
    explicit Shared(Handlers allHandlers) : handlers(std::move(allHandlers)) {}

    // The current session when it is the one whose locator sent the report; none otherwise. Any thread.
    Session sessionFor(const void *sender)
    {
        std::lock_guard lock(mutex);
        if (!current || !sender || current->locator().get() != sender)
            return nullptr;
        return current;
    }

    // Runs fn on the main thread (inline when already there), unless the tracker is gone by then.
    template<typename Fn>
    static void onMainThread(const std::shared_ptr<Shared> &shared, Fn fn)
    {
        DQMainThread::runNowOrAsync([shared, fn = std::move(fn)] {
            if (shared->active)
                fn(shared->handlers);
        });
    }

    std::mutex mutex;
    Session current;
    const Handlers handlers;
    // Main thread only: false once the tracker has gone.
    bool active = true;
};

DQScanTracker::DQScanTracker(Handlers handlers) : m_shared(std::make_shared<Shared>(std::move(handlers)))
{
    const std::shared_ptr<Shared> shared = m_shared;
    const auto observe = [this](const QString &name, DQNotificationCenter::Callback callback) {
        m_observers.push_back(DQNotificationCenter::defaultCenter().addObserver(name, nullptr, nullptr, callback));
    };

    // Worker thread: only the store's figures are read here.
    observe(DQDuplicatesLocator::progressUpdatedNotification(), [shared](const DQNotification &notification) {
        const Session session = shared->sessionFor(notification.sender);
        if (!session || session->errored())
            return;
        const double percentage = notification.object.toDouble();
        const DQScanSession::Figures figures = session->figures();
        Shared::onMainThread(shared, [session, percentage, figures](const Handlers &handlers) {
            handlers.progress(session, percentage, figures);
        });
    });
    // Main thread, while the worker waits.
    observe(DQDuplicatesLocator::scanFinishedNotification(), [shared](const DQNotification &notification) {
        if (const Session session = shared->sessionFor(notification.sender))
            Shared::onMainThread(shared, [session](const Handlers &handlers) { handlers.finished(session); });
    });
    // A scan thread: the scan is stopped here and now, so it reports nothing more of substance;
    // everything the window shows follows on the main queue.
    observe(DQFilesHierarchy::errorOccuredWhileScanningNotification(), [shared](const DQNotification &notification) {
        const Session session = shared->sessionFor(notification.sender);
        if (!session || !session->markErrored())
            return;
        session->locator()->setState(DQScanStateIdle);
        Shared::onMainThread(shared, [session](const Handlers &handlers) { handlers.errorOccured(session); });
    });
    for (const bool system : {true, false}) {
        const QString name = system ? DQFilesHierarchy::droppedFilesAreSystemNotification()
                                    : DQFilesHierarchy::droppedFilesAreIgnoredNotification();
        observe(name, [shared, system](const DQNotification &notification) {
            const Session session = shared->sessionFor(notification.sender);
            if (!session || session->errored())
                return;
            Shared::onMainThread(shared, [session, system](const Handlers &handlers) {
                handlers.droppedFilesAreRefused(session, system);
            });
        });
    }
}

DQScanTracker::~DQScanTracker()
{
    for (const DQNotificationCenter::ObserverId id : m_observers)
        DQNotificationCenter::defaultCenter().removeObserver(id);
    setCurrent(nullptr);
    m_shared->active = false;
}

void DQScanTracker::setCurrent(const Session &session)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->current = session;
}
