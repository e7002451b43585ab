/*
 * Picks the date by the variant's exact type, so a string that reads like a date is not parsed; a
 * QDate becomes the start of its day.
 */
#include "results/DQDateFormatter.h"

#include "platform/DQDateFormat.h"

#include <QDateTime>

QVariant DQDateFormatter::transformedValue(const QVariant &value) const
{
    QDateTime date;
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        date = value.toDateTime();
    else if (value.metaType() == QMetaType::fromType<QDate>())
        date = value.toDate().startOfDay();
    return DQDateFormat::mediumDateTime(date);
}
