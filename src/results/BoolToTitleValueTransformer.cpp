/*
 * Chooses between two localization keys with DQNumberValue::boolValue(), then looks the text up on
 * each call, so no title is kept here.
 */
#include "results/BoolToTitleValueTransformer.h"

#include "platform/DQLocalizedStrings.h"
#include "results/DQNumberValue.h"

QVariant BoolToTitleValueTransformer::transformedValue(const QVariant &value) const
{
    return DQLocalizedStrings::localizedString(DQNumberValue::boolValue(value)
                                                   ? QStringLiteral("StringValue_Added")
                                                   : QStringLiteral("StringValue_AddToCollector"));
}
