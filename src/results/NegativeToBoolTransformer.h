#pragma once

#include <QMetaType>
#include <QVariant>

// A flag from a number: set when the number's whole part is below zero. One way only; holds nothing.
class NegativeToBoolTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return false; }
    static QMetaType transformedValueClass() { return QMetaType::fromType<bool>(); }

    // Always a bool. A fraction counts by its whole part (-0.5 is not negative, -1.5 is), an
    // unsigned number is never negative, and anything that is not a number gives false.
    QVariant transformedValue(const QVariant &value) const;
};
