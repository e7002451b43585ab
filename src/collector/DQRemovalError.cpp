/*
 * Flattens an error into one log line, its details as comma-separated "key: value" pairs in the
 * map's key order.
 */
#include "collector/DQRemovalError.h"

#include <QStringList>

QString DQRemovalError::description() const
{
    QStringList details;
    for (auto it = userInfo.constBegin(); it != userInfo.constEnd(); ++it)
        details.append(it.key() + QStringLiteral(": ") + it.value().toString());
    return QStringLiteral("Error Domain=%1 Code=%2 UserInfo={%3}").arg(domain).arg(code).arg(details.join(", "));
}
