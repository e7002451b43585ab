#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Work off the main thread that needs no ordering: the shared thread pool and named threads.
class DQBackground
{
public:
    DQBackground() = delete;

    // Runs fn on a thread of QThreadPool::globalInstance().
    static void runOnGlobalPool(std::function<void()> fn);

    // Starts a thread named `name` that runs fn and ends; nobody joins it.
    static void startDetachedThread(QString name, std::function<void()> fn);

    // Names the calling thread. The system keeps at most 15 bytes; the name is cut there, at a
    // character boundary so that no half UTF-8 sequence is left.
    static void setCurrentThreadName(const QString &name);
    static QByteArray systemThreadName(const QString &name);
};
