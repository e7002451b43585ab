#pragma once

#include <QString>
#include <QVariant>

// Turns a size value bound to a table column into its size text: a byte count as a number, or a
// list of them (summed, unknown sizes left out). One way only; holds nothing, safe from any thread.
class SizeToStringValueTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return false; }

    // A number or a list of numbers: their size text (0 shows the zero text). An empty string and
    // no value at all: the empty string. Anything else counts as 0 bytes.
    QString transformedValue(const QVariant &value) const;
    QString operator()(const QVariant &value) const { return transformedValue(value); }
};
