#include "platform/DQFrameworkVersion.h"

#include <QString>
#include <QtGlobal>

double DQFrameworkVersion::appKitVersionNumber()
{
    // Read on each call so a test can switch branches; the callers ask rarely.
    bool ok = false;
    const double version = qEnvironmentVariable("DUPLIQA_APPKIT_VERSION").toDouble(&ok);
    return ok ? version : kDefaultAppKitVersion;
}
