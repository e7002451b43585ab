#pragma once

#include <QVariant>

// The title of a file's collector button from its marked flag: "Added" once it is marked, "Add to
// Collector" otherwise. Only a number counts as a flag; anything else reads as not marked.
// One way only; holds nothing.
class BoolToTitleValueTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return false; }

    // Always a string.
    QVariant transformedValue(const QVariant &value) const;
};
