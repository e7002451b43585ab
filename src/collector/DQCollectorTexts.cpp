/*
 * Turns plain C string keys into a localized button text or an analytics event; the keys are read
 * as Latin-1, so they must not hold other characters.
 */
#include "collector/DQCollectorTexts.h"

#include "platform/DQLocalizedStrings.h"
#include "scan-window/DQScanWindowAnalytics.h"

QString DQCollectorTexts::buttonText(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key), QStringLiteral("Buttons"));
}

void DQCollectorTexts::track(const char *category, const char *action, const QString &label, qint64 value)
{
    DQScanWindowAnalytics::trackEvent(QString::fromLatin1(category), QString::fromLatin1(action), label, value);
}
