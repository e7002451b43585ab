/*
 * Reduces a loosely typed value to one byte count and passes it to the shared size formatter.
 * Missing values and empty strings return early with no text, while other unsupported types fall
 * through with the count still at 0.
 */
#include "engine/SizeToStringValueTransformer.h"

#include "engine/DQSizeText.h"

#include <QVariantList>

#include <limits>

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QString SizeToStringValueTransformer::transformedValue(const QVariant &value) const
{
    constexpr quint64 unknownSize = std::numeric_limits<quint64>::max();
    quint64 bytes = 0;
    if (!value.isValid() || value.isNull()) {
        return QString();
    } else if (isNumber(value)) {
        bytes = value.toULongLong();
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &element : value.toList()) {
            const quint64 elementBytes = element.toULongLong();
            // The largest quint64 marks an unknown size. Adding it would wrap the sum around: 10
            // plus that marker gives 9.
            if (elementBytes != unknownSize)
                bytes += elementBytes;
        }
    } else if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) {
        return QString();
    }
    return DQSizeText::stringWithSize(bytes);
}
