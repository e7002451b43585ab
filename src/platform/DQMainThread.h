#pragma once

#include <QObject>

#include <functional>

// Running work on the main (GUI) thread from anywhere.
//
// The main thread is the thread of the QCoreApplication. Without an application (command-line
// tools, benchmarks) it is the process's initial thread: blocks asked for there run inline, and
// blocks for it from other threads are refused, since nothing would ever serve them.
//
// Workers may wait for the main thread (runSync); the main thread never waits for a worker.
// At quit (beginQuitting, called by the application and on QCoreApplication::aboutToQuit) the
// main thread stops being a reliable server, so runSync refuses instead of hanging.
class DQMainThread
{
public:
    DQMainThread() = delete;

    static bool isMainThread();

    // Queued on the main thread, also when called there (the block runs after the caller returns).
    // Dropped, with a log line, when no application exists.
    static void runAsync(std::function<void()> fn);

    // Inline on the main thread, queued otherwise.
    static void runNowOrAsync(std::function<void()> fn);

    // Runs fn on the main thread and answers once it has run: inline when the caller is the main
    // thread (also while quitting: nobody waits then), otherwise posted while the caller blocks.
    // Answers false, with fn not run, off the main thread when no application exists, when quitting
    // has begun before fn started, or when the posted block is discarded unrun (the event queue was
    // torn down). A block that has started on the main thread is always waited for. A block the
    // caller gave up on never runs later.
    static bool runSync(std::function<void()> fn);

    // Calls fn on the main thread after the delay, unless context is destroyed first. Context is
    // normally a main-thread object; a null context drops the call. Callable from any thread.
    static void runAfter(QObject *context, int milliseconds, std::function<void()> fn);

    // Process-wide and one-way (except for tests): from now on runSync off the main thread refuses.
    static void beginQuitting();
    static bool isQuitting();
    static void resetQuittingForTesting();
};
