#pragma once

#include "major-upgrade/BRDownloadUnarchiver.h"
#include "major-upgrade/BRMajorUpdateEnvironment.h"
#include "major-upgrade/BRMajorUpdateInstaller.h"
#include "major-upgrade/BRRemoteConfiguration.h"
#include "major-upgrade/BRUpgradeViewCache.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BRABTester;
class BRMajorUpdateArchiveFetch;
class BRMajorUpdateInterface;
class BRMajorUpdateScriptBridge;
class DQUserDefaults;
class QNetworkAccessManager;
class QShortcut;
class QTemporaryDir;
class QWebEngineLoadingInfo;
class QWidget;

// The offer of the next major version, "Dupliqa 2": once per launch the start-up asks whether to
// offer it. The check gives up on old systems and when the new version is already there, fetches
// the remote configuration, respects the user's "don't show again" unless the configuration
// forces the offer, waits for the offer's start date, refreshes the cache of offer pages and shows
// the offer window, with a cached web page or the native content. From the window the user
// downloads the new version (its signature is checked before anything is unpacked), installs it
// into ~/Applications, launches it, opens its store page, or dismisses the offer.
//
// The gates run on a pool thread; everything after the configuration fetch runs on the main
// thread, event by event: the main thread never waits for the cache, the page or the download, and
// the window is shown without a modal loop. The caller's block hears exactly one result code per
// check, on the main thread (4, "already running", at once on the caller's thread).
class BRMajorUpdateWindowController : public QObject, public BRDownloadUnarchiverDelegate
{
    Q_OBJECT

public:
    enum Result {
        StoreOpened = 0,
        SystemTooOld = 2,
        AlreadyInstalled = 3,
        AlreadyRunning = 4,
        NotShown = 5, // the user chose not to see it, dismissed it, or it is not due yet
        Failed = 6,   // download, signature, unpacking, installation or launch
        Launched = 7,
    };
    enum class DownloadType { Neither = 0, PageArchive = 1, NewVersion = 2 };

    static const QString UpgradeViewCacheURLKey;   // the page archive's address whose pages are cached
    static const QString UpdateWindowShowCountKey; // integer
    static const QString BRS3UpdateWindowShownKey; // bool, set each time the window's showing ends
    static const QString UnarchiveInfoKey;         // "kBRMajorUpdateUnarchiveInfoKey"
    static const QStringList NewVersionIdentifiers;
    static const QString PageArchiveFileName;
    static const QString NewVersionArchiveFileName;
    static const QString NativeScreenName;
    static const QString ScriptObjectName; // "controller"
    static const QString DefaultCampaign;  // "Upgrade"
    static constexpr int AbCase = 1;
    static constexpr double LastTooOldVersion = 1265;

    using Environment = BRMajorUpdateEnvironment;

    // The process's controller, made on first use and kept.
    static BRMajorUpdateWindowController &sharedController();
    // The start-up's entry: a check on the shared controller. Main thread.
    static void checkForMajorUpdate(const std::function<void(int result)> &completion);

    BRMajorUpdateWindowController();
    explicit BRMajorUpdateWindowController(Environment environment, QObject *parent = nullptr);
    ~BRMajorUpdateWindowController() override;

    // A check on this controller: answers 4 at once while one is running.
    void runCheck(const std::function<void(int result)> &completion);
    bool isRunning() const { return m_running.load(); }
    bool isCachingWebContent() const { return m_cachingWebContent.load(); }
    // Ends the check: closes the windows and calls the block with the code, once per check.
    void finishUpdateCheck(int result);

    QString campaign() const;
    QString cachedWebWelcomeViewFolder() const { return m_cache.folder(); }
    const BRUpgradeViewCache &cache() const { return m_cache; }
    // Starts refreshing the page cache when its address changed; true when it started, and
    // cachingFinished() follows.
    bool cacheWebWelcomeView();
    // The web content is on show and its page is still loading. Main thread.
    bool isWindowLoading() const;

    // Builds the window's content, the web page when allowed and cached, else the native content.
    void prepareWelcomeView(bool webAllowed);
    bool loadWebWelcomeView();
    QWidget *welcomeView() const { return m_welcomeView; }
    bool isInterfaceLoaded() const { return m_interface != nullptr; }
    BRMajorUpdateInterface *interface();
    bool isWindowVisible() const;

    // Actions of the window and the panel.
    void downloadAction();
    void launchAction();
    void cancelAction();
    void doNotShowAction(bool checked);
    void openMAS();
    // The page's commands.
    void webDownload() { downloadAction(); }
    void webOpenMAS() { openMAS(); }
    void back();

    DownloadType downloadType(const QUrl &url) const;

    // The alert on show, if any (alerts open without blocking).
    QMessageBox *currentAlert() const { return m_alert; }
    // Where the new version is installed: <applications>/Dupliqa 2.app.
    QString installedApplicationPath() const;
    QString temporaryFolder();

    // Delegate of the unarchivers.
    void downloadUnarchiver(BRDownloadUnarchiver *unarchiver, double didUpdateProgress) override;
    void downloadUnarchiver(BRDownloadUnarchiver *unarchiver, BRUnarchiveResult didCompleteWithResult) override;

Q_SIGNALS:
    void cachingFinished();
    void windowShown();
    void checkFinished(int result);
    void newVersionInstalled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void passedGates(std::optional<int> result);
    void configurationArrived(const BRRemoteConfiguration::Configuration &configuration);
    void showWhenReady();
    void showWindow();
    void endShowing();
    void windowWillClose();
    void pageLoadingChanged(const QWebEngineLoadingInfo &info);

    void sendEvent(const QString &action, const QVariant &label);
    QString webScreenName() const;

    // Downloads: the archive and its signature (BRMajorUpdateArchiveFetch), then unpacking.
    bool startDownload(DownloadType type, const QUrl &url);
    void downloadBegan(DownloadType type);
    void downloadReceivedResponse(DownloadType type, qint64 expectedLength);
    void downloadReceivedData(DownloadType type, qint64 length);
    void downloadFailed(DownloadType type, const QString &description, const QUrl &url);
    void unpack(DownloadType type, const QString &archive);
    void processWebCacheArchiveWithResult(BRUnarchiveResult result);
    void processNewVersionArchiveWithResult(BRUnarchiveResult result);
    void cachingFailed();
    // Closes the panel, shows an alert and ends the check with 6.
    void failNewVersion(const QString &message, const QString &details);
    void showAlert(const QString &message, const QString &details);
    void setPanelButton(const QString &title, bool launches);
    void setProgressFraction(double fraction);
    void setProgressIndeterminate();
    void dropDownload();

    QString defaultsString(const QString &key) const;
    DQUserDefaults &defaults() const;

    Environment m_environment;
    BRUpgradeViewCache m_cache;
    BRMajorUpdateInstaller m_installer;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cachingWebContent{false};
    std::function<void(int)> m_completionHandler;

    QNetworkAccessManager *m_network;
    BRMajorUpdateArchiveFetch *m_downloadConnection = nullptr;
    std::shared_ptr<BRDownloadUnarchiver> m_unarchiver;
    std::unique_ptr<QTemporaryDir> m_temporaryFolder;
    qint64 m_expectedLength = -1;
    qint64 m_receivedLength = 0;

    std::unique_ptr<BRMajorUpdateInterface> m_interface;
    BRMajorUpdateScriptBridge *m_bridge;
    QPointer<QWidget> m_welcomeView;
    QPointer<QMessageBox> m_alert;
    QShortcut *m_panelShortcut = nullptr;
    bool m_webLoading = false;
    bool m_waitingForPage = false;
    bool m_showing = false;
    bool m_closingByUs = false;
};
