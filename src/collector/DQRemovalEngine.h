#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class DQDuplicatesController;
class DQFile;
class DQRemovalHost;

// Removes the files marked for removal in one result store, one run at a time, on a worker thread
// of its own. Every screen effect goes through the host on the main thread.
//
// start, stop, whenIdle and the accessors are main-thread calls.
class DQRemovalEngine : public QObject
{
    Q_OBJECT

public:
    DQRemovalEngine(std::shared_ptr<DQDuplicatesController> store, DQRemovalHost *host, QObject *parent = nullptr);
    // Stops a run and waits for its worker to finish the file in hand.
    ~DQRemovalEngine() override;

    // Starts a run over the files still marked; nothing when one is going on.
    void start();
    // Asks the running loop to stop before its next file.
    void stop();
    // True from start until the run's end has been handed to the host.
    bool isRunning() const;
    // Calls `done` on the main thread once no run is going on (at once when none is).
    void whenIdle(std::function<void()> done);

    // The last run's flags and failure totals.
    bool iPhotoWasLaunched() const;
    bool iTunesWasLaunched() const;
    qint64 errorFilesCount() const;
    quint64 failedSize() const;

private:
    std::shared_ptr<DQDuplicatesController> m_store;
    DQRemovalHost *m_host = nullptr;
};
