#include "collector/DQPromotionDecision.h"

bool DQPromotionDecision::shouldAdvertise(quint64)
{
    return false;
}

QUrl DQPromotionDecision::promotionLink()
{
    return {};
}
