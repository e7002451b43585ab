#include "results/NegativeToBoolTransformer.h"

#include "results/DQNumberValue.h"

namespace {

bool isNegative(const QVariant &value)
{
    if (!DQNumberValue::isNumber(value))
        return false;
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
        // The whole part, cut towards zero; a NaN compares false.
        return value.toDouble() <= -1.0;
    case QMetaType::Bool:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Read as signed, the top half of an unsigned 64-bit value would pass for negative.
        return false;
    default:
        return value.toLongLong() < 0;
    }
}

} // namespace

QVariant NegativeToBoolTransformer::transformedValue(const QVariant &value) const
{
    return QVariant(isNegative(value));
}
