/*
 * Answers workspace questions by combining platform lookups with fixed text. The folder methods
 * share belowRealHome(), which joins a relative path to the login user's home; no step here tests
 * whether the folder exists. The language list comes from the standard user defaults or, failing
 * that, from the system locale.
 */
#include "engine/services/DQWorkspaceAdditions.h"

#include "platform/DQMachineIdentity.h"
#include "platform/DQPath.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"

#include <QLocale>
#include <QStringList>

namespace {

QString belowRealHome(const QString &relative)
{
    return DQPath::appendingPathComponent(DQUserAccount::realHomeDirectory(), relative);
}

} // namespace

bool DQWorkspaceAdditions::isLocalPath(const QString &path)
{
    return DQMachineIdentity::isLocalPath(path);
}

QString DQWorkspaceAdditions::userApplicationsFolderPath()
{
    return belowRealHome(QStringLiteral("Applications"));
}

QString DQWorkspaceAdditions::userDownloadsFolderPath()
{
    return belowRealHome(QStringLiteral("Downloads"));
}

QString DQWorkspaceAdditions::mailDownloadsFolder()
{
    return belowRealHome(QStringLiteral("Library/Mail Downloads"));
}

QString DQWorkspaceAdditions::mailDownloadsFolderInMailContainer()
{
    return belowRealHome(QStringLiteral("Library/Containers/com.apple.mail/Data/Library/Mail Downloads"));
}

QString DQWorkspaceAdditions::preferredLanguages()
{
    static const QString key = QStringLiteral("AppleLanguages");
    // The presence of the key decides, not its content: a stored but empty list gives an empty
    // text and does not fall back to the locale.
    DQUserDefaults &defaults = DQUserDefaults::standard();
    // Linux keeps no per-user list under that key; the locale's interface languages are its equivalent.
    const QStringList languages =
        defaults.contains(key) ? defaults.stringArrayForKey(key) : QLocale::system().uiLanguages();
    // mid() accepts shorter lists, so two languages give two; "en", "de", "fr", "it" give
    // "en,de,fr".
    return languages.mid(0, 3).join(QLatin1Char(','));
}
