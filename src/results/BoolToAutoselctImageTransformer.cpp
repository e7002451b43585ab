/*
 * Reads the flag through DQNumberValue::boolValue() and inverts it: true gives the null icon,
 * false the named image.
 */
#include "results/BoolToAutoselctImageTransformer.h"

#include "platform/ui/DQNamedImages.h"
#include "results/DQNumberValue.h"

#include <QIcon>

QVariant BoolToAutoselctImageTransformer::transformedValue(const QVariant &value) const
{
    if (DQNumberValue::boolValue(value))
        return QVariant::fromValue(QIcon());
    return QVariant::fromValue(DQNamedImages::icon(QStringLiteral("AutoCollectIcon")));
}
