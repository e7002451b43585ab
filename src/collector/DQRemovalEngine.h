#pragma once

#include "collector/DQFileRemoval.h"
#include "collector/DQLibraryRemoval.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class DQDuplicatesController;
class DQFile;
class DQPreferences;
class DQRemovalHost;
class DQScriptHost;

// Removes the files marked for removal in one result store, one run at a time, on a worker thread
// of its own. Every screen effect goes through the host on the main thread.
//
// The worker waits for the main thread only where the screen has to keep up (the start, each
// progress step, the library wait notices), and gives up waiting once the engine is being torn
// down or the application quits; the main thread never waits for the worker except in the
// destructor, for the file in hand.
//
// start, stop, whenIdle, setEnvironment and the accessors are main-thread calls.
class DQRemovalEngine : public QObject
{
    Q_OBJECT

public:
    // Where a run finds its settings and the outside world; each empty value means the program's own.
    struct Environment
    {
        DQPreferences *preferences = nullptr;
        DQFileRemoval::LocalVolumeTest isLocal;
        DQLibraryRemoval::Launcher launcher;
        DQScriptHost *scriptHost = nullptr;
        // The sinking list needs time to be seen: progress steps come no faster than this, and the
        // final slide has this long before the summary.
        std::chrono::milliseconds progressInterval{200};
        std::chrono::milliseconds finalPause{500};
    };

    DQRemovalEngine(std::shared_ptr<DQDuplicatesController> store, DQRemovalHost *host, QObject *parent = nullptr);
    // Stops a run and waits for its worker to finish the file in hand.
    ~DQRemovalEngine() override;

    // Used from the next start on.
    void setEnvironment(const Environment &environment);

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
    // When the running loop started; invalid while none runs.
    QDateTime cleanStartDate() const { return m_cleanStartDate; }

private:
    struct Shared;
    struct Totals
    {
        quint64 removedSize = 0;
        quint64 removedCount = 0;
        bool complete = false;
        bool stopped = false;
    };

    static void work(const std::shared_ptr<Shared> &shared);
    static void run(const std::shared_ptr<Shared> &shared, const Environment &environment);
    // Runs the block on the main thread with the engine, while the worker waits; false when the
    // wait was given up (the block then does nothing should it still come).
    static bool waitForMain(const std::shared_ptr<Shared> &shared, std::function<void(DQRemovalEngine &)> block);
    // The same without waiting.
    static void postToMain(const std::shared_ptr<Shared> &shared, std::function<void(DQRemovalEngine &)> block);
    // Sleeps, or less once the engine is being torn down.
    static void pause(const std::shared_ptr<Shared> &shared, std::chrono::steady_clock::duration duration);
    // One file's removal by its library (the checks passed).
    static bool removeFile(const DQFile &file, bool toTrash, bool removeEmptyFolders, const DQFileRemoval &disk,
                           DQLibraryRemoval &library, std::optional<DQRemovalError> *error);

    void fileProcessed(const std::shared_ptr<DQFile> &file, bool removed);
    void finish(const Totals &totals);
    void trackEndOfRun(const Totals &totals);

    std::shared_ptr<DQDuplicatesController> m_store;
    DQRemovalHost *m_host = nullptr;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    Environment m_environment;
    bool m_running = false;
    qint64 m_errorFilesCount = 0;
    quint64 m_failedSize = 0;
    QDateTime m_cleanStartDate;
    std::vector<std::function<void()>> m_whenIdle;
};
