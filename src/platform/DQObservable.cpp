#include "platform/DQObservable.h"

#include "platform/DQMainThread.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

struct DQObservable::Observer
{
    ObservationId id = 0;
    QString key;
    bool hasContext = false;
    QPointer<QObject> context;
    Callback callback;
    std::atomic<bool> removed{false};

    bool isLive() const { return !removed.load() && (!hasContext || !context.isNull()); }
};

struct DQObservable::Storage
{
    std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers; // registration order

    // Takes out removed observers and those whose context is gone, keeping the count in step.
    // They are handed to the caller to be released after the lock: their captures may call back.
    void takeDeadLocked(std::atomic<quint32> &count, std::vector<std::shared_ptr<Observer>> &dead)
    {
        const auto firstDead = std::stable_partition(observers.begin(), observers.end(),
                                                     [](const std::shared_ptr<Observer> &o) { return o->isLive(); });
        for (auto it = firstDead; it != observers.end(); ++it) {
            (*it)->removed.store(true);
            dead.push_back(std::move(*it));
        }
        count.fetch_sub(static_cast<quint32>(observers.end() - firstDead));
        observers.erase(firstDead, observers.end());
    }
};

namespace {
std::atomic<quint64> s_nextObservationId{1};
} // namespace

// A node of a million-file scan must stay small.
static_assert(sizeof(DQObservable) <= 2 * sizeof(void *));

DQObservable::DQObservable(const DQObservable &) noexcept : DQObservable() {}

DQObservable &DQObservable::operator=(const DQObservable &) noexcept
{
    return *this; // observers watch an object, not its values
}

DQObservable::~DQObservable()
{
    delete m_storage.load();
}

void DQObservable::willChangeValueForKey(const QString &key)
{
    deliver(DQChangePhase::WillChange, key);
}

void DQObservable::didChangeValueForKey(const QString &key)
{
    deliver(DQChangePhase::DidChange, key);
}

void DQObservable::willChangeValueForKeyOnMainThread(const QString &key)
{
    deliverOnMainThread(DQChangePhase::WillChange, key);
}

void DQObservable::didChangeValueForKeyOnMainThread(const QString &key)
{
    deliverOnMainThread(DQChangePhase::DidChange, key);
}

bool DQObservable::hasObservers() const
{
    return hasLiveObserver(nullptr);
}

DQObservable::ObservationId DQObservable::addObserver(const QString &key, QObject *context, Callback callback)
{
    if (!callback)
        return 0;
    auto observer = std::make_shared<Observer>();
    observer->id = s_nextObservationId.fetch_add(1);
    observer->key = key;
    observer->hasContext = context != nullptr;
    observer->context = context;
    observer->callback = std::move(callback);

    Storage &store = storage();
    std::vector<std::shared_ptr<Observer>> dead;
    std::lock_guard<std::mutex> lock(store.mutex);
    store.takeDeadLocked(m_observerCount, dead);
    store.observers.push_back(observer);
    m_observerCount.fetch_add(1);
    return observer->id;
}

void DQObservable::removeObserver(ObservationId id)
{
    Storage *store = m_storage.load();
    if (!store)
        return;
    std::vector<std::shared_ptr<Observer>> dead;
    std::lock_guard<std::mutex> lock(store->mutex);
    for (const auto &observer : store->observers) {
        if (observer->id == id)
            observer->removed.store(true);
    }
    store->takeDeadLocked(m_observerCount, dead);
}

void DQObservable::deliver(DQChangePhase phase, const QString &key)
{
    if (m_observerCount.load() == 0)
        return;
    Storage *store = m_storage.load();
    if (!store)
        return;
    std::vector<std::shared_ptr<Observer>> dead;
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard<std::mutex> lock(store->mutex);
        store->takeDeadLocked(m_observerCount, dead);
        for (const auto &observer : store->observers) {
            if (observer->key == key)
                targets.push_back(observer);
        }
    }
    // Called outside the lock so that a callback may add or remove observations; each is checked
    // again because an earlier callback may have ended it.
    for (const auto &observer : targets) {
        if (observer->isLive())
            observer->callback(phase, key);
    }
}

void DQObservable::deliverOnMainThread(DQChangePhase phase, const QString &key)
{
    // The whole cost of a notice for an object nobody observes.
    if (m_observerCount.load() == 0)
        return;
    if (DQMainThread::isMainThread()) {
        deliver(phase, key);
        return;
    }
    // Observers of other keys only, or only of destroyed contexts: still no hop.
    if (!hasLiveObserver(&key))
        return;
    // runSync waits for a block that has started, and one it gave up on never runs, so `this`
    // and `key` outlive every use by the block.
    DQMainThread::runSync([this, phase, &key] { deliver(phase, key); });
}

bool DQObservable::hasLiveObserver(const QString *key) const
{
    if (m_observerCount.load() == 0)
        return false;
    Storage *store = m_storage.load();
    if (!store)
        return false;
    std::vector<std::shared_ptr<Observer>> dead;
    std::lock_guard<std::mutex> lock(store->mutex);
    store->takeDeadLocked(m_observerCount, dead);
    if (!key)
        return !store->observers.empty();
    return std::any_of(store->observers.begin(), store->observers.end(),
                       [key](const std::shared_ptr<Observer> &o) { return o->key == *key; });
}

DQObservable::Storage &DQObservable::storage()
{
    Storage *store = m_storage.load();
    if (store)
        return *store;
    auto fresh = std::make_unique<Storage>();
    if (m_storage.compare_exchange_strong(store, fresh.get()))
        return *fresh.release();
    return *store; // another thread made it first
}
