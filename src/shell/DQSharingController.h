#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

class QObject;

// Opens the maker's share page in the browser with the all-time saved size and the last removal's:
// "<site>/index.php?7&action=dqnnewshare&lang=...&totalSize=...&lastCleanSize=...&iPhoto=0|1
// &iTunes=0|1[&ovc=<campaign>]", every value percent-encoded. The site is the settings' https
// address, as for every link to the maker.
//
// Main thread.
class DQSharingController
{
public:
    static const QString SharePath; // "/index.php"

    struct Environment
    {
        // The maker's site, scheme and host. Default: the settings store's.
        std::function<QString()> siteHost;
        // The user's languages, as the site-link arguments give them. Default: the workspace's.
        std::function<QString()> languages;
        // The campaign identifier, null when there is none. Default: the campaign manager's.
        std::function<QString()> campaign;
        // The bytes saved over all time. Default: "TotalSizeSaved" of the standard user defaults.
        std::function<quint64()> totalSizeSaved;
        // Opens the page; answers whether it could. Default: the desktop's browser.
        std::function<bool(const QUrl &url)> openURL;
    };

    static DQSharingController &sharedInstance();
    // A service with its own environment (tests); empty members take the defaults.
    explicit DQSharingController(Environment environment);

    DQSharingController(const DQSharingController &) = delete;
    DQSharingController &operator=(const DQSharingController &) = delete;

    // Shares the stored all-time total with the last removal's size. The sender is not used.
    void shareRecoveredSpace(QObject *sender, quint64 lastCleanedSize, bool iPhotoWasLaunched, bool iTunesWasLaunched);
    void shareViaWEBService(quint64 totalSize, quint64 lastCleanSize, bool iPhoto, bool iTunes);

    // The share page's address; invalid when the site address is not usable.
    static QUrl shareURL(const QString &siteHost, const QString &languages, quint64 totalSize, quint64 lastCleanSize,
                         bool iPhoto, bool iTunes, const QString &campaign);

private:
    Environment m_environment;
};
