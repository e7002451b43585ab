#pragma once

#include <QObject>

#include <functional>

// Running blocks on the main thread, after a delay, and waiting for asynchronous work.
//
// These serve the worker threads (the scan, marking and removal) that must hand view updates to
// the main thread. The main thread itself is never blocked by them: every "wait" form runs the
// block inline when called there.
class DQMainThreadHelpers
{
public:
    using Block = std::function<void()>;
    // Work that reports its end by calling the completion it is given (from any thread).
    using CompletionBlock = std::function<void(Block completion)>;

    DQMainThreadHelpers() = delete;

    // Runs the block on the main thread and waits for it; inline when already there. Answers false
    // when the block could not run because the application is quitting (or there is none).
    // The sender only identifies the caller; a null sender is logged as a programming error but
    // the block still runs, since dropping a model update would leave the views wrong.
    static bool runOnMainQueueSync(const void *sender, const Block &block);

    // Inline on the main thread, otherwise queued there without waiting. A null sender is logged
    // as above and the block still runs.
    static void runOnMainQueueAsync(const void *sender, const Block &block);

    // Inline on the main thread, otherwise queued there without waiting.
    static void runOnMainDispatchQueue(const Block &block);

    // Calls the block with a completion and blocks the calling thread, without a time limit, until
    // the completion has been called (once is enough; later calls are ignored). The completion may
    // be called before the block returns and from any thread.
    // Never call this on the main thread with work whose completion needs the main thread: the
    // main thread would wait for itself forever.
    static void runAndWaitForCompletion(const CompletionBlock &block);

    // The same, and the wait also ends when "PrivilegedAgentHasInterrupted" is posted (by any
    // sender) on the default notification centre. Whichever comes first ends the wait; the later
    // one is ignored. The same main-thread caution applies.
    static void runAndWaitForCompletionOrAgentInterruption(const CompletionBlock &block);

    // Calls the block on the context's thread after the delay (in seconds; 0 or less means at the
    // next turn of its event loop), unless the context is destroyed first. A null context drops
    // the block, as a message to nobody does.
    static void performBlock(QObject *context, const Block &block, double afterDelay);

    // With wait on the main thread: runs the block at once. With wait elsewhere: runs it on the main
    // thread while the caller blocks (false when it could not run: quitting). Without wait: queues
    // it on the main thread, also when called there, and answers true.
    static bool performBlockOnMainThread(const Block &block, bool waitUntilDone);
};
