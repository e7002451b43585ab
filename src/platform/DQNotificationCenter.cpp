#include "platform/DQNotificationCenter.h"

#include <QPointer>

#include <algorithm>
#include <atomic>

struct DQNotificationCenter::Observer
{
    ObserverId id = 0;
    QString name;
    const void *sender = nullptr;
    const QObject *contextKey = nullptr; // for removeObservers, which may name a context already gone
    QPointer<QObject> context;
    Callback callback;
    std::atomic<bool> removed{false};

    bool isLive() const { return !removed.load() && (!contextKey || !context.isNull()); }

    bool matches(const DQNotification &notification) const
    {
        return (name.isEmpty() || name == notification.name) && (!sender || sender == notification.sender);
    }
};

DQNotificationCenter::DQNotificationCenter() = default;

DQNotificationCenter::~DQNotificationCenter() = default;

DQNotificationCenter &DQNotificationCenter::defaultCenter()
{
    // Never destroyed: detached threads may still post while static objects are torn down.
    static auto *center = new DQNotificationCenter;
    return *center;
}

DQNotificationCenter::ObserverId DQNotificationCenter::addObserver(const QString &name, const void *sender,
                                                                   QObject *context, Callback callback)
{
    if (!callback)
        return 0;
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->sender = sender;
    observer->contextKey = context;
    observer->context = context;
    observer->callback = std::move(callback);

    std::vector<std::shared_ptr<Observer>> dead; // released after the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    takeObserversLocked([](const Observer &o) { return !o.isLive(); }, dead);
    observer->id = m_nextId++;
    m_observers.push_back(observer);
    return observer->id;
}

void DQNotificationCenter::removeObserver(ObserverId id)
{
    std::vector<std::shared_ptr<Observer>> gone; // callbacks and their captures die after the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    takeObserversLocked([id](const Observer &observer) { return observer.id == id; }, gone);
}

void DQNotificationCenter::removeObservers(QObject *context)
{
    if (!context)
        return;
    std::vector<std::shared_ptr<Observer>> gone;
    std::lock_guard<std::mutex> lock(m_mutex);
    takeObserversLocked([context](const Observer &observer) { return observer.contextKey == context; }, gone);
}

void DQNotificationCenter::post(const QString &name, const void *sender, const QVariant &object,
                                const QVariantMap &userInfo)
{
    post(DQNotification{name, sender, object, userInfo});
}

void DQNotificationCenter::post(const DQNotification &notification)
{
    std::vector<std::shared_ptr<Observer>> dead;
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        takeObserversLocked([](const Observer &o) { return !o.isLive(); }, dead);
        for (const auto &observer : m_observers) {
            if (observer->matches(notification))
                targets.push_back(observer);
        }
    }
    for (const auto &observer : targets) {
        // Checked again per call: an earlier callback may have removed this one or deleted its context.
        if (observer->isLive())
            observer->callback(notification);
    }
}

void DQNotificationCenter::takeObserversLocked(const std::function<bool(const Observer &)> &isGone,
                                               std::vector<std::shared_ptr<Observer>> &taken)
{
    // Moved out rather than destroyed here: a callback's captures may call back into the center.
    // Marked removed so that a delivery already holding a copy of the list skips them.
    const auto firstGone = std::stable_partition(m_observers.begin(), m_observers.end(),
                                                 [&isGone](const std::shared_ptr<Observer> &o) { return !isGone(*o); });
    for (auto it = firstGone; it != m_observers.end(); ++it) {
        (*it)->removed.store(true);
        taken.push_back(std::move(*it));
    }
    m_observers.erase(firstGone, m_observers.end());
}
