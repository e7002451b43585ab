/*
 * Decides whether to advertise and builds the link for it, reading outside state through the
 * functions of an Environment. The overloads without an Environment pass an empty one, and
 * completed fills the gaps with the program's own sources, so a caller can replace single answers
 * and keep the rest. Nothing is cached, so each call asks again.
 */
#include "collector/DQPromotionDecision.h"

#include "engine/services/DQPreferences.h"
#include "engine/services/DQSeasonalDates.h"
#include "platform/DQApplications.h"
#include "platform/DQUserDefaults.h"


const QString DQPromotionDecision::DontShowAdvertAgainKey = QStringLiteral("DontShowAdvertAgain");
const QString DQPromotionDecision::LinkPath = QStringLiteral("/index.php");
const QStringList DQPromotionDecision::OtherProductIdentifiers{QStringLiteral("com.orvane.Brisora2"),
                                                               QStringLiteral("com.orvane.Brisora3")};

// Fills just the empty members and calls none of them; a source is read when the decision or the
// link gets to it.
DQPromotionDecision::Environment DQPromotionDecision::completed(Environment environment)
{
    if (!environment.advertisingAllowed)
        environment.advertisingAllowed = [] { return DQPreferences::sharedInstance().shouldAdvertiseBRS(); };
    if (!environment.dontShowAdvertAgain)
        environment.dontShowAdvertAgain = [] { return DQUserDefaults::standard().boolForKey(DontShowAdvertAgainKey); };
    if (!environment.applicationInstalled) {
        environment.applicationInstalled = [](const QString &identifier) {
            return !DQApplications::pathForApplicationWithIdentifier(identifier).isEmpty();
        };
    }
    if (!environment.shouldShowCyberMonPromos)
        environment.shouldShowCyberMonPromos = [] { return DQSeasonalDates::shouldShowCyberMonPromos(); };
    if (!environment.advertisementMinSize)
        environment.advertisementMinSize = [] { return DQPreferences::sharedInstance().advertisementMinSize(); };
    if (!environment.siteHost)
        environment.siteHost = [] { return DQPreferences::sharedInstance().siteHost(); };
    if (!environment.siteArguments)
        environment.siteArguments = [] { return DQPreferences::sharedInstance().defaultSiteArguments(); };
    if (!environment.isCyberMondayPeriodNow)
        environment.isCyberMondayPeriodNow = [] { return DQSeasonalDates::isCyberMondayPeriodNow(); };
    return environment;
}

bool DQPromotionDecision::shouldAdvertise(quint64 userTotalSize)
{
    return shouldAdvertise(userTotalSize, Environment{});
}

bool DQPromotionDecision::shouldAdvertise(quint64 userTotalSize, Environment environment)
{
    environment = completed(std::move(environment));
    if (!environment.advertisingAllowed())
        return false;
    if (environment.dontShowAdvertAgain())
        return false;
    // One installed version is enough to suppress the advertisement, even during a promotion,
    // because this comes before the promotion check.
    for (const QString &identifier : OtherProductIdentifiers) {
        if (environment.applicationInstalled(identifier))
            return false;
    }
    // A promotion waives the size threshold but not the refusals above. Outside it, a total
    // exactly equal to the minimum already qualifies.
    if (environment.shouldShowCyberMonPromos())
        return true;
    return userTotalSize >= environment.advertisementMinSize();
}

QUrl DQPromotionDecision::promotionLink()
{
    return promotionLink(Environment{});
}

QUrl DQPromotionDecision::promotionLink(Environment environment)
{
    environment = completed(std::move(environment));
    const QString host = environment.siteHost();
    // An address without a scheme, such as "example.org", parses as a path and has an empty host,
    // so the caller gets an invalid link instead of a broken one.
    if (QUrl(host, QUrl::StrictMode).host().isEmpty())
        return {};
    // The tracker's own selector comes first as a bare "7"; the site-link arguments follow as they stand.
    const QString action = environment.isCyberMondayPeriodNow() ? QStringLiteral("dupliqa_cybmon_congrats")
                                                                : QStringLiteral("dupliqabrspromo");
    return DQPreferences::siteLink(host, LinkPath + QStringLiteral("?7&action=") + action + QLatin1Char('&'),
                                   environment.siteArguments());
}
