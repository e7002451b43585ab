#pragma once

#include <QMetaType>
#include <QVariant>

// A date as text, in the user's locale with its medium date and time forms, for cells that show a
// file's date. One way only.
class DQDateFormatter
{
public:
    static constexpr bool allowsReverseTransformation() { return false; }
    static QMetaType transformedValueClass() { return QMetaType::fromType<QString>(); }

    // A QDateTime (or QDate) as text; anything else, or an invalid date, gives an empty string.
    QVariant transformedValue(const QVariant &value) const;
};
