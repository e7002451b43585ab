/*
 * Checks that a formatter built under a US English default locale writes dates and times in the
 * medium form, and turns a value that is no valid date into an empty string.
 */
#include "results/DQDateFormatter.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

TEST(DQDateFormatter, writesTheLocalesMediumDateAndTimeAndNothingForWhatIsNoDate)
{
    const QLocale before;
    // Set before the formatter is built, so that it sees this locale whenever it reads the
    // default; the last line restores the old one for later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const DQDateFormatter formatter;
    EXPECT_FALSE(DQDateFormatter::allowsReverseTransformation());

    const QDateTime date(QDate(2026, 12, 19), QTime(10, 4, 31));
    const QString text = formatter.transformedValue(date).toString();
    // The medium forms: the month by its short name, the year in full, the time with seconds.
    EXPECT_TRUE(text.contains(QStringLiteral("Dec 19, 2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10:04:31"))) << text.toStdString();
    EXPECT_EQ(formatter.transformedValue(QDate(2026, 12, 19)).toString().left(12), QStringLiteral("Dec 19, 2026"));

    for (const QVariant &notADate :
         {QVariant(), QVariant(QStringLiteral("2026-12-19")), QVariant(QDateTime()), QVariant(42)}) {
        EXPECT_EQ(formatter.transformedValue(notADate).toString(), QString());
    }
    QLocale::setDefault(before);
}
