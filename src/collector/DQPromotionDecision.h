#pragma once

#include <QUrl>
#include <QtGlobal>

// Whether the clean-up summary advertises the maker's other product, and where its link goes.
class DQPromotionDecision
{
public:
    // The rules in their order; `userTotalSize` is the bytes saved over all removals, this one included.
    static bool shouldAdvertise(quint64 userTotalSize);
    // The advertisement's tracking link.
    static QUrl promotionLink();
};
