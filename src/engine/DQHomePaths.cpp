#include "engine/DQHomePaths.h"

#include "platform/DQUserAccount.h"

namespace {

// Our own bundle identifier, as the container folders name it.
const QLatin1String kOwnBundleIdentifier("com.orvane.Dupliqa");

} // namespace

// The derived paths are joined anew on each call rather than cached: the real home is already
// cached by DQUserAccount, the joins are cheap, and a cache here would keep a stale value when a
// test points the real home elsewhere.

QString DQHomePaths::realHomeDirectory()
{
    return DQUserAccount::realHomeDirectory();
}

bool DQHomePaths::isRunningSandboxed()
{
    static const bool sandboxed = DQUserAccount::processHomeDirectory() != DQUserAccount::realHomeDirectory();
    return sandboxed;
}

QString DQHomePaths::userLibraryPathLowercase()
{
    return (realHomeDirectory() + QStringLiteral("/Library")).toLower();
}

QString DQHomePaths::mailDownloadsPath()
{
    return realHomeDirectory() + QStringLiteral("/Library/Mail Downloads");
}

QString DQHomePaths::containerMailDownloadsPath()
{
    return realHomeDirectory() + QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads");
}

QString DQHomePaths::containerDataPathForBundleIdentifier(const QString &bundleIdentifier)
{
    const QString identifier = bundleIdentifier.isEmpty() ? QString(kOwnBundleIdentifier) : bundleIdentifier;
    return realHomeDirectory() + QStringLiteral("/Library") + QStringLiteral("/Containers") + QLatin1Char('/') +
           identifier + QStringLiteral("/Data");
}
