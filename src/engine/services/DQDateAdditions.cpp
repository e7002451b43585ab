/*
 * Turns the span between two dates into clock-style text and converts a date to a standard-library
 * time point. The one-argument form supplies the current UTC time to the two-argument form, which
 * does the arithmetic.
 */
#include "engine/services/DQDateAdditions.h"

#include "platform/DQStringFormat.h"

#include <cmath>

QString DQDateAdditions::humanReadableTimeSinceDate(const QDateTime &date)
{
    return humanReadableTimeSinceDate(date, QDateTime::currentDateTimeUtc());
}

QString DQDateAdditions::humanReadableTimeSinceDate(const QDateTime &date, const QDateTime &now)
{
    const double elapsed = qMax(0.0, double(date.msecsTo(now)) / 1000.0);
    // Each field is rounded down: 3725.9 seconds give 1 hour, a rest of 125.9, then 2 minutes and
    // 5 seconds, "1:02:05".
    const auto hours = qint64(std::floor(elapsed / 3600.0));
    const double rest = std::fmod(elapsed, 3600.0);
    const auto minutes = qint64(std::floor(rest / 60.0));
    const auto seconds = qint64(std::floor(std::fmod(rest, 60.0)));
    return DQStringFormat::format(QStringLiteral("%li:%02li:%02li"), {hours, minutes, seconds});
}

std::chrono::system_clock::time_point DQDateAdditions::dispatchTime(const QDateTime &date)
{
    // QDateTime holds milliseconds, so the nanosecond part is exact and nothing finer is lost.
    const std::chrono::milliseconds sinceEpoch(date.toMSecsSinceEpoch());
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}
