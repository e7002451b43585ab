#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

enum class DQChangePhase { WillChange, DidChange };

// Change notices for model objects (file-tree nodes, groups, the result store), in the manner of
// key-value observing: a change of an announced value is wrapped in a will-change and a did-change
// notice for its key, and the objects' observers (views) hear both.
//
// Model objects are changed on worker threads while views must only be touched on the main thread,
// so the changer announces with the ...OnMainThread calls: the notice is delivered on the main
// thread and the changer waits for it. A scan changes millions of objects that nobody observes;
// for those a notice costs one atomic load and no hop, and an object without observers carries no
// more than a counter and a null pointer.
//
// Meant as a base (no QObject) of objects held in std::shared_ptr; never deleted through a
// DQObservable pointer. Copying an object does not copy its observers.
class DQObservable
{
public:
    using DQChangePhase = ::DQChangePhase;
    using ObservationId = quint64;
    using Callback = std::function<void(DQChangePhase phase, const QString &key)>;

    DQObservable() = default;
    DQObservable(const DQObservable &) noexcept;
    DQObservable &operator=(const DQObservable &) noexcept;
    ~DQObservable();

    // Deliver to this object's observers of the key on the calling thread.
    void willChangeValueForKey(const QString &key);
    void didChangeValueForKey(const QString &key);

    // Deliver on the main thread while the caller waits; inline on the main thread. Nothing at all
    // happens for an object without observers of the key. Once quitting began a worker's notice
    // is dropped rather than left waiting (see DQMainThread::runSync).
    void willChangeValueForKeyOnMainThread(const QString &key);
    void didChangeValueForKeyOnMainThread(const QString &key);

    bool hasObservers() const;

    // Thread-safe. The callback runs on the thread that delivers the notice. The observation ends
    // with removeObserver or when context (if not null) is destroyed; a callback is never called
    // after its context was destroyed on the delivering thread. Answers 0 for an empty callback.
    ObservationId addObserver(const QString &key, QObject *context, Callback callback);
    void removeObserver(ObservationId id);

private:
    struct Storage;
    struct Observer;

    void deliver(DQChangePhase phase, const QString &key);
    void deliverOnMainThread(DQChangePhase phase, const QString &key);
    bool hasLiveObserver(const QString *key) const; // of that key, or of any key when null
    Storage &storage();

    // Live observations, kept under the storage's lock; read without it as the cheap gate.
    mutable std::atomic<quint32> m_observerCount{0};
    // Made on the first addObserver and kept until destruction.
    std::atomic<Storage *> m_storage{nullptr};
};
