#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as the user's locale writes them in its medium forms ("19 Dec 2026, 10:04:31"), which Qt's
// locale lacks: ICU has every locale's patterns. Any thread.
class DQDateFormat
{
public:
    // Medium date and medium time in the local time zone; an empty string for an invalid date.
    static QString mediumDateTime(const QDateTime &dateTime, const QLocale &locale = QLocale());
};
