/*
 * Builds the address of the share page and hands it to the browser. The surroundings are reached
 * through a set of replaceable functions, completed with defaults once in the constructor and
 * called anew at each share. A share takes the stored total, collects host, languages and
 * campaign, has the static shareURL assemble them, and opens the result. An unusable address or a
 * failed opening ends in a log line; the caller is not told.
 */
#include "shell/DQSharingController.h"

#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQPreferences.h"
#include "engine/services/DQWorkspaceAdditions.h"
#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"
#include "shell/OVAchievementsController.h"

#include <QDesktopServices>
#include <QUrlQuery>

const QString DQSharingController::SharePath = QStringLiteral("/index.php");

namespace {

// After this all five functions are callable, which the sharing methods rely on, as they call them
// without a check. The defaults look their values up when called, not here, so a changed setting
// counts from the next share on.
DQSharingController::Environment completed(DQSharingController::Environment environment)
{
    if (!environment.siteHost)
        environment.siteHost = [] { return DQPreferences::sharedInstance().siteHost(); };
    if (!environment.languages)
        environment.languages = [] { return DQWorkspaceAdditions::preferredLanguages(); };
    if (!environment.campaign)
        environment.campaign = [] { return BROrvaneCampaignManager::sharedInstance().campaignString(); };
    if (!environment.totalSizeSaved) {
        environment.totalSizeSaved = [] {
            return DQUserDefaults::standard().unsigned64ForKey(OVAchievementsController::TotalSizeSavedKey);
        };
    }
    if (!environment.openURL)
        environment.openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return environment;
}

// A value encoded completely ("+", "&", "=" and "," included), so the site reads back exactly it.
// Never null: a null value would leave its "=" out.
QString encodedValue(const QString &value)
{
    // For example "en,de" becomes "en%2Cde" and "a+b" becomes "a%2Bb". The result is plain ASCII,
    // so reading it as Latin-1 loses nothing.
    const QByteArray encoded = QUrl::toPercentEncoding(value);
    return encoded.isEmpty() ? QStringLiteral("") : QString::fromLatin1(encoded);
}

} // namespace

DQSharingController &DQSharingController::sharedInstance()
{
    static DQSharingController controller(Environment{});
    return controller;
}

DQSharingController::DQSharingController(Environment environment) : m_environment(completed(std::move(environment))) {}

void DQSharingController::shareRecoveredSpace(QObject *, quint64 lastCleanedSize, bool iPhotoWasLaunched,
                                              bool iTunesWasLaunched)
{
    // The last removal's size is not added to the total here: the total includes it only if it was
    // stored before this call.
    shareViaWEBService(m_environment.totalSizeSaved(), lastCleanedSize, iPhotoWasLaunched, iTunesWasLaunched);
}

void DQSharingController::shareViaWEBService(quint64 totalSize, quint64 lastCleanSize, bool iPhoto, bool iTunes)
{
    const QString host = m_environment.siteHost();
    const QUrl url =
        shareURL(host, m_environment.languages(), totalSize, lastCleanSize, iPhoto, iTunes, m_environment.campaign());
    if (!url.isValid()) {
        DQLog::format(QStringLiteral("Failed to create URL object from string %@"), host + SharePath);
        return;
    }
    if (!m_environment.openURL(url))
        DQLog::format(QStringLiteral("Didn't succeed in sharing with this url: %@ "), url.toString(QUrl::FullyEncoded));
}

QUrl DQSharingController::shareURL(const QString &siteHost, const QString &languages, quint64 totalSize,
                                   quint64 lastCleanSize, bool iPhoto, bool iTunes, const QString &campaign)
{
    // Strict parsing rejects a malformed address instead of repairing it. The host test is needed
    // as well: "example.org" without a scheme is a valid relative URL, but its whole text is the
    // path and the host is empty.
    QUrl url(siteHost, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // Replaces whatever path the site address had.
    url.setPath(SharePath);

    // The page's own selector comes first as a bare "7", without a value.
    QUrlQuery query;
    // The null value is what leaves the "=" out, the opposite of what encodedValue ensures for the
    // other items.
    query.addQueryItem(QStringLiteral("7"), QString());
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("dqnnewshare"));
    query.addQueryItem(QStringLiteral("lang"), encodedValue(languages));
    query.addQueryItem(QStringLiteral("totalSize"), QString::number(totalSize));
    query.addQueryItem(QStringLiteral("lastCleanSize"), QString::number(lastCleanSize));
    query.addQueryItem(QStringLiteral("iPhoto"), iPhoto ? QStringLiteral("1") : QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("iTunes"), iTunes ? QStringLiteral("1") : QStringLiteral("0"));
    // Null and empty differ: a null campaign leaves the item out, an empty one is sent as "ovc=".
    if (!campaign.isNull())
        query.addQueryItem(QStringLiteral("ovc"), encodedValue(campaign));
    url.setQuery(query);
    return url;
}
