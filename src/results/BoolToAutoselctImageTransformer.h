#pragma once

#include <QVariant>

// The auto-collect icon from a flag: the icon while the flag is off (no value and anything that is
// not a number count as off), an empty icon once it is on. One way only; holds nothing. The
// icon is a QIcon: GUI thread only.
class BoolToAutoselctImageTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return false; }

    // Always a QIcon; a null one for a flag that is on.
    QVariant transformedValue(const QVariant &value) const;
};
