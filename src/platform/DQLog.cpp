/*
 * Passes a line to the sink if one is set, otherwise to stderr and then syslog. The sink runs with
 * the mutex held, so it must not call write or setSinkForTesting itself.
 */
#include "platform/DQLog.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <syslog.h>

namespace {
QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}
DQLog::Sink &sink()
{
    static DQLog::Sink s;
    return s;
}
} // namespace

void DQLog::write(const QString &line)
{
    {
        QMutexLocker lock(&sinkMutex());
        if (sink()) {
            sink()(line);
            return;
        }
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    // The static's initializer runs once, even with several threads, so openlog precedes the first
    // syslog.
    static const bool opened = [] {
        openlog("dupliqa", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    syslog(LOG_NOTICE, "%s", bytes.constData());
}

void DQLog::setSinkForTesting(Sink newSink)
{
    QMutexLocker lock(&sinkMutex());
    sink() = std::move(newSink);
}
