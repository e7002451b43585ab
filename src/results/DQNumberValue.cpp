/*
 * Decides from a variant's stored type alone whether it counts as a number, and only then reads it
 * as a flag.
 */
#include "results/DQNumberValue.h"

#include <algorithm>
#include <array>

bool DQNumberValue::isNumber(const QVariant &value)
{
    static constexpr std::array<int, 14> numberTypes = {
        QMetaType::Bool,     QMetaType::Char,      QMetaType::SChar, QMetaType::UChar, QMetaType::Short,
        QMetaType::UShort,   QMetaType::Int,       QMetaType::UInt,  QMetaType::Long,  QMetaType::ULong,
        QMetaType::LongLong, QMetaType::ULongLong, QMetaType::Float, QMetaType::Double};
    return std::find(numberTypes.begin(), numberTypes.end(), value.typeId()) != numberTypes.end();
}

bool DQNumberValue::boolValue(const QVariant &value)
{
    // The type test comes first because QVariant would turn the text "1" into true.
    return isNumber(value) && value.toBool();
}
