#pragma once

// What a second start of the program does, for the tests of the folder service: the hand-over
// call, made on a thread of its own, since it blocks until the running copy (served by the test's
// main thread) has answered.

#include "shell/DQServiceProvider.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace dqtest {

struct HandOver
{
    DQServiceProvider::HandOverResult result = DQServiceProvider::HandOverResult::Failed;
    QString message;
};

inline HandOver handOverFromAnotherStart(const QDBusConnection &connection, const QStringList &paths)
{
    auto outcome = std::make_shared<HandOver>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread caller([connection, paths, outcome, done] {
        outcome->result = DQServiceProvider::handOverToRunningInstance(connection, paths, &outcome->message);
        done->store(true);
    });
    spinUntil([&] { return done->load(); }, std::chrono::seconds(40));
    caller.join();
    return *outcome;
}

} // namespace dqtest
