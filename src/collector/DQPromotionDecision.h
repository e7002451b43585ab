#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include <functional>

// Whether the clean-up summary advertises the maker's other product, and where its link goes.
class DQPromotionDecision
{
public:
    static const QString DontShowAdvertAgainKey; // "DontShowAdvertAgain"
    static const QString LinkPath;               // "/index.php"
    // The other product, in either of its versions.
    static const QStringList OtherProductIdentifiers; // "com.orvane.Brisora2", "com.orvane.Brisora3"

    // What the decision and the link read; empty members take the program's own.
    struct Environment
    {
        // The settings store's advert switch (the remote configuration's word). Default: DQPreferences.
        std::function<bool()> advertisingAllowed;
        // The user turned the advertisement off. Default: "DontShowAdvertAgain" of the standard defaults.
        std::function<bool()> dontShowAdvertAgain;
        // An application of that identifier is installed. Default: its desktop entry is found.
        std::function<bool(const QString &identifier)> applicationInstalled;
        std::function<bool()> shouldShowCyberMonPromos;
        // The least all-time saved size worth advertising to. Default: DQPreferences.
        std::function<quint64()> advertisementMinSize;

        // The maker's site, scheme and host. Default: the settings store's (https).
        std::function<QString()> siteHost;
        // The site-link arguments, encoded. Default: the settings store's.
        std::function<QString()> siteArguments;
        std::function<bool()> isCyberMondayPeriodNow;
    };

    // The rules in their order; `userTotalSize` is the bytes saved over all removals, this one included.
    static bool shouldAdvertise(quint64 userTotalSize);
    static bool shouldAdvertise(quint64 userTotalSize, Environment environment);
    // The advertisement's tracking link: "<site>/index.php?7&action=dupliqabrspromo&<site-link
    // arguments>" (the action "dupliqa_cybmon_congrats" during the Cyber Monday period). Invalid when
    // the site address is not usable.
    static QUrl promotionLink();
    static QUrl promotionLink(Environment environment);

private:
    static Environment completed(Environment environment);
};
