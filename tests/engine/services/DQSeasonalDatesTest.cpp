/*
 * Checks the calendar rules for seasonal promotions against dates chosen by the tests. The tests
 * put a clock function into DQSeasonalDates, ask its static questions and compare the answers.
 * That clock is shared state, so the fixture clears it after a test and a date set in one cannot
 * leak into the next.
 */
#include "engine/services/DQSeasonalDates.h"

#include <gtest/gtest.h>

namespace {

class DQSeasonalDatesTest : public ::testing::Test
{
protected:
    void TearDown() override { DQSeasonalDates::setCurrentDateTimeForTesting({}); }

    static void setToday(int year, int month, int day)
    {
        // Noon keeps the date well away from midnight on either side. The lambda copies the value
        // because it is called after this function has returned.
        const QDateTime noon(QDate(year, month, day), QTime(12, 0));
        DQSeasonalDates::setCurrentDateTimeForTesting([noon] { return noon; });
    }
};

struct DateCase
{
    int year;
    int month;
    int day;
    bool cyberMonday;
    bool easter;
};

// The false rows sit next to a true one: the day before or after, or the same day in another month
// or year. So 2014-12-2 fails on the year alone and 2013-11-2 on the month alone.
const DateCase dateCases[] = {
    {2013, 12, 2, true, false},  {2013, 12, 1, false, false}, {2013, 12, 3, false, false}, {2014, 12, 2, false, false},
    {2012, 12, 2, false, false}, {2013, 11, 2, false, false}, {2014, 4, 20, false, true},  {2014, 4, 21, false, true},
    {2014, 4, 19, false, false}, {2014, 4, 22, false, false}, {2015, 4, 20, false, false}, {2013, 4, 21, false, false},
    {2014, 5, 20, false, false},
};

} // namespace

TEST_F(DQSeasonalDatesTest, onlyTheExactDaysArePromotionPeriods)
{
    for (const DateCase &date : dateCases) {
        setToday(date.year, date.month, date.day);
        const QString day = QDate(date.year, date.month, date.day).toString(Qt::ISODate);
        EXPECT_EQ(DQSeasonalDates::isCyberMondayPeriodNow(), date.cyberMonday) << day.toStdString();
        EXPECT_EQ(DQSeasonalDates::isEasterPeriodNow(), date.easter) << day.toStdString();
    }
}

// 2 December 2013 does count as the Cyber Monday period in the table above, yet the promotion
// question must still answer no.
TEST_F(DQSeasonalDatesTest, retiredPromotionsAnswerNoEvenOnTheirDays)
{
    setToday(2013, 12, 2);
    EXPECT_FALSE(DQSeasonalDates::shouldShowCyberMonPromos());
    setToday(2013, 10, 31);
    EXPECT_FALSE(DQSeasonalDates::isHalloweenPeriodNow());
}

TEST_F(DQSeasonalDatesTest, theDayIsTakenInLocalTime)
{
    // The same moment seen from UTC may fall on another calendar day; the user's own day counts.
    const QDateTime localMidday(QDate(2014, 4, 21), QTime(12, 0));
    // toUTC keeps the moment and changes only how it is expressed, so the date has to be taken
    // after converting back to local time.
    const QDateTime utc = localMidday.toUTC();
    DQSeasonalDates::setCurrentDateTimeForTesting([utc] { return utc; });
    EXPECT_TRUE(DQSeasonalDates::isEasterPeriodNow());
}
