#pragma once

#include <QVariant>

// What the results' value transformers count as a number: the values a number object could hold
// in a binding (a flag, an integer of any width, a floating-point value). Text is never a number,
// not even "1" or "YES".
class DQNumberValue
{
public:
    DQNumberValue() = delete;

    static bool isNumber(const QVariant &value);
    // A number other than zero; false for anything that is not a number.
    static bool boolValue(const QVariant &value);
};
