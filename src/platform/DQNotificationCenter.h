#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct DQNotification
{
    QString name;
    const void *sender = nullptr; // identity only, never dereferenced
    QVariant object;
    QVariantMap userInfo;
};

// Named notifications between parts of the program that do not know each other.
//
// Names compare exactly (case included). Delivery is synchronous on the posting thread, in the
// order the observers registered, and outside any lock, so a callback may post, add or remove
// observers (itself included). Observers that need another thread hop there themselves.
//
// An observer whose context object has been destroyed is never called again. A removal made on
// one thread while another thread is already delivering the same notification cannot recall a
// call that thread has begun.
class DQNotificationCenter
{
public:
    using DQNotification = ::DQNotification;
    using ObserverId = quint64;
    using Callback = std::function<void(const DQNotification &)>;

    DQNotificationCenter();
    ~DQNotificationCenter();

    DQNotificationCenter(const DQNotificationCenter &) = delete;
    DQNotificationCenter &operator=(const DQNotificationCenter &) = delete;

    static DQNotificationCenter &defaultCenter();

    // An empty name observes every notification, a null sender every sender. Context may be null
    // (the observer then stays until removed). Thread-safe. Answers 0 for an empty callback.
    ObserverId addObserver(const QString &name, const void *sender, QObject *context, Callback callback);
    void removeObserver(ObserverId id);
    void removeObservers(QObject *context);

    void post(const QString &name, const void *sender = nullptr, const QVariant &object = {},
              const QVariantMap &userInfo = {});
    void post(const DQNotification &notification);

private:
    struct Observer;
    void takeObserversLocked(const std::function<bool(const Observer &)> &isGone,
                             std::vector<std::shared_ptr<Observer>> &taken);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers; // registration order
    ObserverId m_nextId = 1;
};
