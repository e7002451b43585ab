#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

// Date helpers: elapsed-time text for the scan and clean-up reports, and a wall-clock
// time point for timed waits.
class DQDateAdditions
{
public:
    // The time from date until now as "H:MM:SS": whole hours, neither padded nor wrapped at 24.
    static QString humanReadableTimeSinceDate(const QDateTime &date);
    // The same, measured up to the given moment instead of now. A date after that moment
    // reads "0:00:00": a clock set back must not produce negative fields.
    static QString humanReadableTimeSinceDate(const QDateTime &date, const QDateTime &now);

    // The wall-clock moment of the date, as whole seconds and nanoseconds since 1970 (finer
    // fractions are truncated).
    static std::chrono::system_clock::time_point dispatchTime(const QDateTime &date);
};
