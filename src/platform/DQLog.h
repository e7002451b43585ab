#pragma once

#include <QString>

#include <functional>

// Plain-line logging: every line goes to stderr and to syslog, without levels,
// the way the rest of the program words its log lines.
class DQLog
{
public:
    // Writes one line. Safe from any thread.
    static void write(const QString &line);

    // Formats with the program's printf-like formatter (%@, %d, %lu, ...) and writes.
    template<typename... Args>
    static void format(const QString &format, Args &&...args);

    // Tests capture lines instead of printing them; pass nullptr to restore.
    using Sink = std::function<void(const QString &line)>;
    static void setSinkForTesting(Sink sink);
};

#include "platform/DQStringFormat.h"

template<typename... Args>
void DQLog::format(const QString &format, Args &&...args)
{
    write(DQStringFormat::format(format, {QVariant::fromValue(std::forward<Args>(args))...}));
}
