/*
 * Checks the elapsed time text in hours, minutes and seconds, and the conversion of a QDateTime to
 * a system_clock time point. Fixed moments give exact results; the one test that uses the real
 * clock leaves the seconds open.
 */
#include "engine/services/DQDateAdditions.h"

#include <gtest/gtest.h>

namespace {

struct ElapsedCase
{
    qint64 milliseconds;
    const char *text;
};

// Worked example: 90061000 ms are 90061 s, which is 25 * 3600 + 1 * 60 + 1 and so reads
// "25:01:01".
const ElapsedCase elapsedCases[] = {
    {90061000, "25:01:01"},                       // hours are not wrapped at 24
    {0, "0:00:00"},           {59900, "0:00:59"}, // fractions are cut, not rounded
    {3599999, "0:59:59"},     {3600000, "1:00:00"},
    {360000000, "100:00:00"}, {-5000, "0:00:00"}, // a clock set back gives no negative fields
};

} // namespace

TEST(DQDateAdditions, elapsedTimeReadsAsHoursMinutesSeconds)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    for (const ElapsedCase &c : elapsedCases) {
        EXPECT_EQ(DQDateAdditions::humanReadableTimeSinceDate(now.addMSecs(-c.milliseconds), now),
                  QString::fromLatin1(c.text))
            << c.milliseconds;
    }
}

TEST(DQDateAdditions, elapsedTimeUntilNowCountsWholeSeconds)
{
    const QDateTime twoHoursAgo = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600 - 5 * 60);
    // Time passes between taking the date and this call, so the seconds are not compared; the test
    // has nearly a minute before "2:05:" would turn into "2:06:".
    EXPECT_TRUE(DQDateAdditions::humanReadableTimeSinceDate(twoHoursAgo).startsWith(QStringLiteral("2:05:")));
}

TEST(DQDateAdditions, dispatchTimeKeepsTheMomentSince1970)
{
    using namespace std::chrono;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    const system_clock::time_point point = DQDateAdditions::dispatchTime(date);
    EXPECT_EQ(duration_cast<seconds>(point.time_since_epoch()).count(), 1700000000);
    // The fraction is checked apart from the whole seconds: 123 ms are 123000000 ns, and a
    // conversion through whole seconds would leave 0.
    EXPECT_EQ(duration_cast<nanoseconds>(point.time_since_epoch()).count() % 1000000000, 123000000);
}
