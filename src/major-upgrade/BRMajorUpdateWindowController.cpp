/*
 * Decides whether to offer the new major version, shows the offer, and downloads, unpacks,
 * installs and launches that version. One check runs at a time: runCheck() claims m_running, the
 * gates, the configuration and the start date decide, outdated offer pages are fetched, and
 * showWhenReady() puts up web or native content. Both kinds of download go through
 * startDownload(), unpack() and the unarchiver's delegate calls, told apart by their DownloadType.
 * A check ends in finishUpdateCheck(), which clears m_running, closes the windows and hands over
 * the result once.
 */
#include "major-upgrade/BRMajorUpdateWindowController.h"

#include "engine/services/BRABTester.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "major-upgrade/BRDownloadTrialButton.h"
#include "major-upgrade/BRMajorUpdateArchiveFetch.h"
#include "major-upgrade/BRMajorUpdateContentView.h"
#include "major-upgrade/BRMajorUpdateInterface.h"
#include "major-upgrade/BRMajorUpdateScriptBridge.h"
#include "major-upgrade/BRMajorUpdateWindow.h"
#include "major-upgrade/BRURLTrackingButton.h"
#include "major-upgrade/BRUpgradeButton.h"
#include "major-upgrade/BRWebContentIgnoreView.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQStandardFolders.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQWebPage.h"
#include "platform/ui/DQWebView.h"
#include "shell/kit/DQWindowAdditions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWebEngineLoadingInfo>

#include <cmath>

// The address the cached offer pages came from. It is stored only after they were unpacked, so an
// empty value means there are no pages to show.
const QString BRMajorUpdateWindowController::UpgradeViewCacheURLKey = QStringLiteral("UpgradeViewCacheURL");
const QString BRMajorUpdateWindowController::UpdateWindowShowCountKey = QStringLiteral("UpdateWindowShowCount");
// Set by endShowing() when a showing is over, not when the window appears.
const QString BRMajorUpdateWindowController::BRS3UpdateWindowShownKey = QStringLiteral("BRS3UpdateWindowShown");
// Carries the DownloadType in an unarchiver's user info, so the delegate calls can tell the offer
// pages from the new version.
const QString BRMajorUpdateWindowController::UnarchiveInfoKey = QStringLiteral("kBRMajorUpdateUnarchiveInfoKey");
const QStringList BRMajorUpdateWindowController::NewVersionIdentifiers = {QStringLiteral("com.orvane.Dupliqa2"),
                                                                          QStringLiteral("com.orvane.site.Dupliqa2")};
const QString BRMajorUpdateWindowController::PageArchiveFileName = QStringLiteral("UpgradeView.zip");
const QString BRMajorUpdateWindowController::NewVersionArchiveFileName = QStringLiteral("Dupliqa 2.zip");
const QString BRMajorUpdateWindowController::NativeScreenName = QStringLiteral("Upgrade Screen A3 Trial");
const QString BRMajorUpdateWindowController::ScriptObjectName = QStringLiteral("controller");
const QString BRMajorUpdateWindowController::DefaultCampaign = QStringLiteral("Upgrade");

namespace {

using Config = BRRemoteConfiguration;

// QProgressBar counts in whole numbers, so a fraction is shown in thousandths.
constexpr int progressSteps = 1000;

QString localized(const QString &key)
{
    return DQLocalizedStrings::localizedString(key);
}

} // namespace

BRMajorUpdateWindowController &BRMajorUpdateWindowController::sharedController()
{
    // Made on the main thread at start-up and kept for the process's life, as its windows are.
    static auto *controller = new BRMajorUpdateWindowController;
    return *controller;
}

void BRMajorUpdateWindowController::checkForMajorUpdate(const std::function<void(int result)> &completion)
{
    sharedController().runCheck(completion);
}

BRMajorUpdateWindowController::BRMajorUpdateWindowController() : BRMajorUpdateWindowController(Environment{}) {}

// m_cache and m_installer are built from m_environment, so the class has to declare it ahead of
// them: members are initialised in the order of their declaration. An empty applications folder
// stands for the standard one.
BRMajorUpdateWindowController::BRMajorUpdateWindowController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(environment.completed())
    , m_cache(m_environment.cacheFolder)
    , m_installer(m_environment.applicationsFolder.isEmpty() ? DQStandardFolders::applications()
                                                             : m_environment.applicationsFolder)
    , m_network(new QNetworkAccessManager(this))
    , m_bridge(new BRMajorUpdateScriptBridge(this, this))
{}

BRMajorUpdateWindowController::~BRMajorUpdateWindowController()
{
    // An unpacking still under way reports to nobody.
    if (m_unarchiver)
        m_unarchiver->setDelegate(nullptr);
    // The bridge is a child of this object and is deleted with it, so the page has to let go of it
    // first.
    if (m_interface)
        m_interface->webWelcomeContentView()->setScriptObject(QString(), nullptr);
    if (m_alert)
        m_alert->deleteLater();
}

DQUserDefaults &BRMajorUpdateWindowController::defaults() const
{
    return *m_environment.defaults;
}

QString BRMajorUpdateWindowController::defaultsString(const QString &key) const
{
    return defaults().stringForKey(key);
}

// --- The check -------------------------------------------------------------------------------

void BRMajorUpdateWindowController::runCheck(const std::function<void(int result)> &completion)
{
    bool idle = false;
    // Claims the check in one atomic step, so two callers cannot both start one. The second gets
    // AlreadyRunning at once, and the first caller's completion handler stays in place.
    if (!m_running.compare_exchange_strong(idle, true)) {
        if (completion)
            completion(AlreadyRunning);
        return;
    }
    m_completionHandler = completion;
    // The gates ask the file system; they run away from the main thread and hand back their answer.
    const auto appKitVersion = m_environment.appKitVersion;
    // The worker gets copies of all it needs and does not touch the controller; self is looked at
    // only back on the main thread, as the controller may be gone by then.
    const auto isInstalled = m_environment.isApplicationInstalled;
    const QString installed = installedApplicationPath();
    const QPointer<BRMajorUpdateWindowController> self(this);
    QThreadPool::globalInstance()->start([self, appKitVersion, isInstalled, installed] {
        std::optional<int> result;
        // The fraction is dropped so that later builds of the last refused version are refused
        // too: with a limit of 1200, 1200.7 becomes 1200 and ends the check, while 1201 goes on.
        if (std::floor(appKitVersion()) <= LastTooOldVersion) {
            result = SystemTooOld;
        } else {
            bool present = QFileInfo(installed).isDir();
            // The folder at the install path or one of the identifiers is enough; after the first
            // hit the rest are not asked for.
            for (const QString &identifier : NewVersionIdentifiers)
                present = present || isInstalled(identifier);
            if (present)
                result = AlreadyInstalled;
        }
        DQMainThread::runAsync([self, result] {
            if (self)
                self->passedGates(result);
        });
    });
}

void BRMajorUpdateWindowController::passedGates(std::optional<int> result)
{
    // A value is the final result of the check; no value means that the gates were passed and the
    // configuration decides next.
    if (result) {
        finishUpdateCheck(*result);
        return;
    }
    const QPointer<BRMajorUpdateWindowController> self(this);
    m_environment.fetchConfiguration([self](bool success, const Config::Configuration &configuration) {
        Q_UNUSED(success)
        // A failed fetch goes on with what earlier fetches stored.
        DQMainThread::runAsync([self, configuration] {
            if (self)
                self->configurationArrived(configuration);
        });
    });
}

void BRMajorUpdateWindowController::configurationArrived(const Config::Configuration &configuration)
{
    // The check may have ended while the configuration was under way; a late answer must not bring
    // up a window.
    if (!isRunning())
        return;
    // Has to come before the web content is prepared, because webScreenName() reads the letter of
    // this case back.
    m_environment.abTester->setOption(int(defaults().integerForKey(Config::UpgradeUseViewURLKey)), AbCase);
    // Only the configuration just handed over can force the offer, and only if it also names a
    // page address. Forcing overrides the user's choice not to be asked again, but not the start
    // date below.
    const bool forced = configuration && configuration->value(Config::UpgradeViewForceShowKey).toBool() &&
                        configuration->contains(Config::UpgradeViewURLKey);
    if (!forced && defaults().boolForKey(Config::DontShowDQMajorUpdateAlertKey)) {
        finishUpdateCheck(NotShown);
        return;
    }
    // Without a start date, or before it, there is nothing to offer yet; the check must still end.
    const QDateTime offerDate = defaults().dateForKey(Config::UpgradeNotificationDateKey);
    if (!offerDate.isValid() || m_environment.now() < offerDate) {
        finishUpdateCheck(NotShown);
        return;
    }
    // True means that the pages are being downloaded. Showing then waits for cachingFinished,
    // which is sent after success and failure alike, so a failed download delays the offer but
    // does not end it.
    if (cacheWebWelcomeView()) {
        connect(this, &BRMajorUpdateWindowController::cachingFinished, this,
                &BRMajorUpdateWindowController::showWhenReady, Qt::SingleShotConnection);
        return;
    }
    showWhenReady();
}

void BRMajorUpdateWindowController::showWhenReady()
{
    if (!isRunning())
        return;
    prepareWelcomeView(true);
    // The window appears once its page has loaded (or failed and given way to the native content).
    if (isWindowLoading()) {
        // pageLoadingChanged() sees this flag when the load ends and shows the window in place of
        // the call below.
        m_waitingForPage = true;
        return;
    }
    DQMainThread::runAsync([self = QPointer<BRMajorUpdateWindowController>(this)] {
        if (self)
            self->showWindow();
    });
}

void BRMajorUpdateWindowController::showWindow()
{
    if (!isRunning() || !m_interface)
        return;
    // The first showing is reported and stored as 1. The download, dismissal and do-not-show
    // events read the stored number later, so they carry the count of the showing they belong to.
    const qint64 count = defaults().integerForKey(UpdateWindowShowCountKey) + 1;
    sendEvent(QStringLiteral("Dialog Shown"), count);
    defaults().setInteger(UpdateWindowShowCountKey, count);
    BRMajorUpdateWindow *window = m_interface->window();
    QWidget *mainWindow = m_environment.mainWindow();
    if (mainWindow && mainWindow != window && mainWindow->isVisible())
        DQWindowAdditions::centerRelativeToWindow(window, mainWindow);
    m_showing = true;
    window->show();
    window->raise();
    window->activateWindow();
    if (QAbstractButton *first = BRMajorUpdateInterface::firstResponderButton(m_welcomeView))
        first->setFocus();
    Q_EMIT windowShown();
}

void BRMajorUpdateWindowController::endShowing()
{
    // A showing ends once, though the start of a download, the closing of the window and the end
    // of the check all call this; the first of them clears the flag.
    if (!m_showing)
        return;
    m_showing = false;
    defaults().setBool(BRS3UpdateWindowShownKey, true);
}

void BRMajorUpdateWindowController::finishUpdateCheck(int result)
{
    if (!DQMainThread::isMainThread()) {
        DQMainThread::runAsync([self = QPointer<BRMajorUpdateWindowController>(this), result] {
            if (self)
                self->finishUpdateCheck(result);
        });
        return;
    }
    bool running = true;
    // Only the call that turns m_running off goes on, so the completion handler gets one result
    // per check. As the check no longer counts as running from here on, a cancelAction() set off
    // by the closing below does nothing.
    if (!m_running.compare_exchange_strong(running, false))
        return;
    m_waitingForPage = false;
    dropDownload();
    if (isWindowVisible()) {
        // Tells windowWillClose() and eventFilter() that these closes are not the user's, so they
        // are not taken for a dismissal.
        m_closingByUs = true;
        m_interface->window()->close();
        m_interface->downloadProgressPanel()->close();
        m_closingByUs = false;
    }
    endShowing();
    // The handler is taken out before it is called, so a completion that starts the next check can
    // store its own without losing it. A moved-from std::function has no defined content, hence
    // the explicit null.
    const auto completion = std::move(m_completionHandler);
    m_completionHandler = nullptr;
    if (completion)
        completion(result);
    Q_EMIT checkFinished(result);
}

QString BRMajorUpdateWindowController::campaign() const
{
    const QString viewURL = defaultsString(Config::UpgradeViewURLKey);
    // The last part of the address's path without its final suffix names the campaign: a path
    // ending in offers/Spring.v2.zip gives "Spring.v2". A query after the path is not part of it.
    if (defaults().integerForKey(Config::UpgradeUseViewURLKey) != 0 && !viewURL.isEmpty())
        return QFileInfo(QUrl(viewURL).path()).completeBaseName();
    return DefaultCampaign;
}

void BRMajorUpdateWindowController::sendEvent(const QString &action, const QVariant &label)
{
    QVariantMap parameters{
        {BRAnalyticsEventCategory, campaign()}, {BRAnalyticsEventAction, action}, {BRAnalyticsEventValue, 1}};
    // An invalid QVariant means that the event has no label; a count of 0 is valid and is sent.
    if (label.isValid())
        parameters.insert(BRAnalyticsEventLabel, label);
    m_environment.trackEvent(parameters);
}

// With the campaign "Spring" and the letter "B" this gives "Spring Upgrade Screen B3 Trial";
// without a letter it gives "Spring Upgrade Screen Web3 Trial".
QString BRMajorUpdateWindowController::webScreenName() const
{
    QString letter = m_environment.abTester->humanReadableValueForCase(AbCase);
    if (letter.isEmpty())
        letter = QStringLiteral("Web");
    return campaign() + QStringLiteral(" Upgrade Screen ") + letter + QStringLiteral("3 Trial");
}

// --- The page cache --------------------------------------------------------------------------

bool BRMajorUpdateWindowController::cacheWebWelcomeView()
{
    const QString viewURL = defaultsString(Config::UpgradeViewURLKey);
    if (!BRUpgradeViewCache::needsRefresh(defaults().boolForKey(Config::UpgradeUseViewURLKey), viewURL,
                                          defaultsString(UpgradeViewCacheURLKey)))
        return false;
    if (isCachingWebContent())
        return true;
    m_cachingWebContent = true;
    // The address goes before the files and returns only after a complete unpacking. If the
    // refresh breaks off in between, loadWebWelcomeView() finds no address and leaves the offer to
    // the native content.
    defaults().removeObject(UpgradeViewCacheURLKey);
    m_cache.clear();
    // If nothing could be started, false lets the caller show the offer at once, and it will be
    // the native one, as the stored address is gone.
    if (viewURL.isEmpty() || !startDownload(DownloadType::PageArchive, QUrl(viewURL))) {
        m_cachingWebContent = false;
        return false;
    }
    return true;
}

// Sends cachingFinished although there are no pages, because the check waits for that signal to go
// on with the native content.
void BRMajorUpdateWindowController::cachingFailed()
{
    defaults().removeObject(UpgradeViewCacheURLKey);
    m_cachingWebContent = false;
    Q_EMIT cachingFinished();
}

void BRMajorUpdateWindowController::processWebCacheArchiveWithResult(BRUnarchiveResult result)
{
    // Storing the address is what makes the unpacked pages count; after any other result
    // loadWebWelcomeView() goes on refusing them.
    if (result == BRUnarchiveResult::Done)
        defaults().setString(UpgradeViewCacheURLKey, defaultsString(Config::UpgradeViewURLKey));
    else
        DQLog::format(QStringLiteral("The offer pages could not be unpacked: %d"), int(result));
    m_cachingWebContent = false;
    Q_EMIT cachingFinished();
}

// --- The content -----------------------------------------------------------------------------

BRMajorUpdateInterface *BRMajorUpdateWindowController::interface()
{
    // Built and wired at the first use, so the connections below are made once however often this
    // is called.
    if (m_interface)
        return m_interface.get();
    m_interface = std::make_unique<BRMajorUpdateInterface>();
    BRMajorUpdateInterface *ui = m_interface.get();
    connect(ui->downloadButton(), &QPushButton::clicked, this, [this] { downloadAction(); });
    connect(ui->notNowButton(), &QPushButton::clicked, this, [this] { cancelAction(); });
    connect(ui->storeButton(), &QPushButton::clicked, this, [this] { openMAS(); });
    connect(ui->doNotShowCheckBox(), &QCheckBox::toggled, this, [this](bool checked) { doNotShowAction(checked); });
    connect(ui->window(), &BRMajorUpdateWindow::windowWillClose, this, [this] { windowWillClose(); });
    // A borderless window has no close box; Escape dismisses the offer, as Not Now does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), ui->window());
    connect(escape, &QShortcut::activated, this, [this] { cancelAction(); });
    // Closing the panel from outside is its Cancel: the user could not see the download end otherwise.
    ui->downloadProgressPanel()->installEventFilter(this);
    // The shortcut clicks the button instead of calling an action, so it does what the button does
    // at that moment; setPanelButton() changes its key along with the button.
    m_panelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), ui->downloadProgressPanel());
    connect(m_panelShortcut, &QShortcut::activated, ui->launchButton(), &QPushButton::click);
    connect(ui->launchButton(), &QPushButton::clicked, this, [this] {
        if (m_interface->launchButton()->property("launches").toBool())
            launchAction();
        else
            cancelAction();
    });
    DQWebView *web = ui->webWelcomeContentView();
    web->webPage()->addTrustedFolder(m_cache.folder());
    // Page scripts reach the bridge under this name, and through it webDownload(), webOpenMAS()
    // and back().
    web->setScriptObject(ScriptObjectName, m_bridge);
    connect(web->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) { pageLoadingChanged(info); });
    return ui;
}

// The progress panel counts as well: during a download the offer window is hidden, yet the check
// still has a window to close.
bool BRMajorUpdateWindowController::isWindowVisible() const
{
    return m_interface && (m_interface->window()->isVisible() || m_interface->downloadProgressPanel()->isVisible());
}

bool BRMajorUpdateWindowController::isWindowLoading() const
{
    // A load matters only while the web content is the one in the window; once the native content
    // has taken its place, nothing waits for the page.
    return m_interface && m_welcomeView == m_interface->webWelcomeView() && m_webLoading;
}

// Puts the web content into the window, or the native content if the web one is not allowed or
// cannot be loaded. It runs before the first showing, again for back(), and with webAllowed false
// after a failed page load.
void BRMajorUpdateWindowController::prepareWelcomeView(bool webAllowed)
{
    if (!DQMainThread::isMainThread()) {
        // Waits for the main thread, so the content is in place when the caller goes on.
        DQMainThread::runSync([this, webAllowed] { prepareWelcomeView(webAllowed); });
        return;
    }
    // Has to come before the screen is tracked below, and stopDuplicatingViews() after it. The
    // duplicating of events goes on until windowWillClose() stops it for the same campaign.
    m_environment.duplicateEventsForCategory(campaign());
    BRMajorUpdateInterface *ui = interface();
    if (m_welcomeView) {
        // The old content is only taken out of the window, not deleted, as a later call may put it
        // back.
        m_welcomeView->hide();
        m_welcomeView->setParent(nullptr);
    }
    QWidget *content = nullptr;
    // loadWebWelcomeView() comes last in the condition because it does more than answer: it tracks
    // the screen and starts the load.
    if (webAllowed && !defaultsString(Config::UpgradeViewURLKey).isEmpty() && loadWebWelcomeView()) {
        content = ui->webWelcomeView();
    } else {
        content = ui->trialWelcomeView();
        // A page that is still loading must no longer hold the window back.
        m_webLoading = false;
        m_environment.trackModalView(NativeScreenName);
    }
    m_environment.stopDuplicatingViews();
    m_welcomeView = content;

    BRMajorUpdateWindow *window = ui->window();
    content->setParent(ui->contentView());
    content->move(0, 0);
    // setParent() hides a widget, so show() has to come after it.
    content->show();
    if (QAbstractButton *first = BRMajorUpdateInterface::firstResponderButton(content))
        first->setFocus();
    window->setMovableByWindowBackground(true);
    // The window takes the content's size around the centre it had.
    const QRect old = window->geometry();
    const QSize size = content->size();
    ui->contentView()->setGeometry(QRect(QPoint(), size));
    // For example, a window of 600 by 400 at (100, 100) that takes content of 500 by 300 moves by
    // half the difference, 50 each way, to (150, 150); its centre stays at (400, 300).
    window->setGeometry(
        QRect(old.topLeft() + QPoint((old.width() - size.width()) / 2, (old.height() - size.height()) / 2), size));
    window->update();
}

// Returns true only if a page load was started. With the web offer switched off, no unpacked pages
// or no page found in the cache it returns false, and the caller takes the native content.
bool BRMajorUpdateWindowController::loadWebWelcomeView()
{
    if (!defaults().boolForKey(Config::UpgradeUseViewURLKey) || defaultsString(UpgradeViewCacheURLKey).isEmpty())
        return false;
    BRMajorUpdateInterface *ui = interface();
    ui->webIgnoreView()->setExcludeList(BRWebContentIgnoreView::ExcludeInputElements);
    const QString page = m_cache.pagePath(BRUpgradeViewCache::preferredLocalizations());
    m_environment.trackView(webScreenName());
    if (page.isEmpty())
        return false;
    // Set ahead of loadPage() because pageLoadingChanged() clears it; the other way round, a load
    // that ended early would leave it set and the window would wait for good.
    m_webLoading = true;
    ui->webWelcomeContentView()->loadPage(QUrl::fromLocalFile(page));
    return true;
}

// However a load ends, the code after the switch releases a window that waits for it; a failed
// load first swaps in the native content, so the window does not come up with a broken page.
void BRMajorUpdateWindowController::pageLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    // A stopped load is logged but keeps the web content, unlike a failed one.
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        DQLog::format(QStringLiteral("Failed to load web view: %@"), info.errorString());
        DQLog::format(QStringLiteral("Ignoring user cancelled error: %@"), info.errorString());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        DQLog::format(QStringLiteral("Failed to load web view: %@"), info.errorString());
        m_webLoading = false;
        // If the native content is already in the window, a late failure of the page changes
        // nothing.
        if (m_welcomeView == m_interface->webWelcomeView())
            prepareWelcomeView(false);
        break;
    }
    m_webLoading = false;
    // Cleared before the window is shown, so a later load, such as the one back() starts, does not
    // show it again and add to the show count.
    if (m_waitingForPage) {
        m_waitingForPage = false;
        DQMainThread::runAsync([self = QPointer<BRMajorUpdateWindowController>(this)] {
            if (self)
                self->showWindow();
        });
    }
}

// Loads the page anew in the window that is already up. m_waitingForPage stays unset, so the end
// of this load does not count as another showing.
void BRMajorUpdateWindowController::back()
{
    prepareWelcomeView(true);
    sendEvent(QStringLiteral("Click Back"), QVariant());
}

bool BRMajorUpdateWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The event still goes on to the panel, which closes as usual. m_closingByUs leaves out the
    // close() in finishUpdateCheck(), which is no cancel.
    if (event->type() == QEvent::Close && m_interface && watched == m_interface->downloadProgressPanel() &&
        !m_closingByUs)
        cancelAction();
    return QObject::eventFilter(watched, event);
}

void BRMajorUpdateWindowController::windowWillClose()
{
    // Runs whoever closed the window: the showing and its tracking end in either case, and only
    // the cancel below depends on who did it.
    endShowing();
    m_environment.stopDuplicatingEventsForCategory(campaign());
    m_environment.stopTrackingModalView();
    // Closed from outside (the window manager) while the offer was up: the user dismissed it.
    if (!m_closingByUs && isRunning() && !m_downloadConnection && !m_unarchiver)
        cancelAction();
}

// --- Actions ---------------------------------------------------------------------------------

void BRMajorUpdateWindowController::downloadAction()
{
    const QString address = defaultsString(Config::UpgradeDownloadURLKey);
    // Not while an archive is unpacked either: a new download would rewrite the file that was checked.
    if (address.isEmpty() || !isRunning() || m_downloadConnection || m_unarchiver)
        return;
    // The window is only hidden for the download, which does not send windowWillClose, so the
    // showing has to be ended here.
    endShowing();
    // A download that never began leaves no panel to report in, so the user gets an alert and the
    // check ends with Failed.
    if (!startDownload(DownloadType::NewVersion, QUrl(address))) {
        DQLog::format(QStringLiteral("The download of %@ could not start."), address);
        failNewVersion(localized(QStringLiteral("MajorUpdate_DownloadNotStarted")), address);
        return;
    }
    sendEvent(QStringLiteral("Click Download"), defaults().integerForKey(UpdateWindowShowCountKey));
}

void BRMajorUpdateWindowController::launchAction()
{
    const QString program = m_installer.programPath();
    if (!m_environment.launch(program, QStringList(), installedApplicationPath())) {
        DQLog::format(QStringLiteral("Failed to launch %@"), program);
        failNewVersion(localized(QStringLiteral("MajorUpdate_LaunchFailed")), program);
        return;
    }
    // The check ends before the application does, so the completion handler and the receivers of
    // checkFinished still run. If the launch fails, neither happens and the application stays
    // open.
    finishUpdateCheck(Launched);
    m_environment.terminate();
}

// Shared by Not Now, Escape, the panel's Cancel and a close from outside. These can follow on each
// other, so a check that has already ended is neither reported nor finished again.
void BRMajorUpdateWindowController::cancelAction()
{
    if (!isRunning())
        return;
    sendEvent(QStringLiteral("Dialog Dismissed"), defaults().integerForKey(UpdateWindowShowCountKey));
    finishUpdateCheck(NotShown);
}

void BRMajorUpdateWindowController::doNotShowAction(bool checked)
{
    if (checked)
        sendEvent(QStringLiteral("Click Do Not Show Again"), defaults().integerForKey(UpdateWindowShowCountKey));
    // Written for both states, so clearing the box takes the choice back; only ticking it is
    // reported.
    defaults().setBool(Config::DontShowDQMajorUpdateAlertKey, checked);
}

void BRMajorUpdateWindowController::openMAS()
{
    const QUrl link = m_environment.storeLink();
    if (!m_environment.openUrl(link))
        DQLog::format(QStringLiteral("Could not open %@"), link.toString(QUrl::FullyEncoded));
    sendEvent(QStringLiteral("Click Buy"), QStringLiteral("Mac App Store"));
    finishUpdateCheck(StoreOpened);
}

// --- Downloads -------------------------------------------------------------------------------

BRMajorUpdateWindowController::DownloadType BRMajorUpdateWindowController::downloadType(const QUrl &url) const
{
    const QString address = url.toString();
    const QString viewURL = defaultsString(Config::UpgradeViewURLKey);
    const QString downloadURL = defaultsString(Config::UpgradeDownloadURLKey);
    // An empty setting is left out because each address starts with the empty string and would
    // match it.
    if (!viewURL.isEmpty() && address.startsWith(viewURL))
        return DownloadType::PageArchive;
    if (!downloadURL.isEmpty() && address.startsWith(downloadURL))
        return DownloadType::NewVersion;
    return DownloadType::Neither;
}

// Made when first needed and used again by later downloads. QTemporaryDir puts random letters in
// place of the X's and removes the folder with its files when it is destroyed.
QString BRMajorUpdateWindowController::temporaryFolder()
{
    // Private to the user (0700) and ours alone, so nobody can swap a file between its download,
    // its check and its unpacking.
    if (!m_temporaryFolder || !m_temporaryFolder->isValid())
        m_temporaryFolder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dupliqa-upgrade-XXXXXX"));
    // Empty if the folder could not be made; startDownload() then returns false.
    return m_temporaryFolder->isValid() ? m_temporaryFolder->path() : QString();
}

QString BRMajorUpdateWindowController::installedApplicationPath() const
{
    return m_installer.installedPath();
}

bool BRMajorUpdateWindowController::startDownload(DownloadType type, const QUrl &url)
{
    // One download at a time, whichever its kind, since m_downloadConnection is the only handle on
    // it.
    if (m_downloadConnection)
        return false;
    const QString folder = temporaryFolder();
    if (folder.isEmpty())
        return false;
    const QString file =
        QDir(folder).filePath(type == DownloadType::PageArchive ? PageArchiveFileName : NewVersionArchiveFileName);
    auto *fetch = new BRMajorUpdateArchiveFetch(m_network, m_environment.isAllowedAddress,
                                                m_environment.verifySignature, url, file, this);
    connect(fetch, &BRMajorUpdateArchiveFetch::began, this, [this, type] { downloadBegan(type); });
    connect(fetch, &BRMajorUpdateArchiveFetch::receivedResponse, this,
            [this, type](qint64 length) { downloadReceivedResponse(type, length); });
    connect(fetch, &BRMajorUpdateArchiveFetch::receivedData, this,
            [this, type](qint64 length) { downloadReceivedData(type, length); });
    connect(
        fetch, &BRMajorUpdateArchiveFetch::failed, this,
        [this, type](const QString &description, const QUrl &failing) { downloadFailed(type, description, failing); });
    // A refused archive is never unpacked. For the new version the user is told and the check
    // ends; for the pages the check goes on with the native content.
    connect(fetch, &BRMajorUpdateArchiveFetch::refused, this, [this, type](const QString &why) {
        dropDownload();
        DQLog::format(QStringLiteral("The downloaded archive is not signed by its maker: %@"), why);
        if (type == DownloadType::NewVersion)
            failNewVersion(localized(QStringLiteral("MajorUpdate_SignatureInvalid")), why);
        else
            cachingFailed();
    });
    connect(fetch, &BRMajorUpdateArchiveFetch::verified, this, [this, type](const QString &archive) {
        // The fetch is let go before the unpacking starts; from then on m_unarchiver is what keeps
        // downloadAction() from starting another download.
        dropDownload();
        unpack(type, archive);
    });
    // Set before start(), so a handler that is called from inside start() already finds the fetch
    // it may have to drop.
    m_downloadConnection = fetch;
    if (!fetch->start()) {
        m_downloadConnection = nullptr;
        fetch->deleteLater();
        return false;
    }
    return true;
}

void BRMajorUpdateWindowController::dropDownload()
{
    if (!m_downloadConnection)
        return;
    // Disconnected before it is cancelled, so that the cancelling cannot come back as a failed
    // download.
    m_downloadConnection->disconnect(this);
    m_downloadConnection->cancel();
    // Deleted later because the fetch's own signals lead here; deleting it at once would destroy
    // the sender in the middle of its signal.
    m_downloadConnection->deleteLater();
    m_downloadConnection = nullptr;
}

void BRMajorUpdateWindowController::downloadBegan(DownloadType type)
{
    if (type == DownloadType::PageArchive) {
        m_cachingWebContent = true;
        return;
    }
    if (type != DownloadType::NewVersion)
        return;
    BRMajorUpdateInterface *ui = interface();
    // -1 stands for an unknown length and keeps the bar indeterminate until a response names a
    // size.
    m_expectedLength = -1;
    m_receivedLength = 0;
    ui->statusTextField()->setText(localized(QStringLiteral("MajorUpdate_Downloading")));
    setProgressIndeterminate();
    setPanelButton(localized(QStringLiteral("Cancel")), false);
    m_closingByUs = true;
    // Hidden, not closed: closing would run windowWillClose(). The hidden window keeps its place,
    // so the panel can be centred on it.
    ui->window()->hide();
    m_closingByUs = false;
    QWidget *panel = ui->downloadProgressPanel();
    DQWindowAdditions::centerRelativeToWindow(panel, ui->window());
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void BRMajorUpdateWindowController::downloadReceivedResponse(DownloadType type, qint64 expectedLength)
{
    // A length of 0 or less cannot be divided by, so it counts as unknown.
    if (type == DownloadType::NewVersion)
        m_expectedLength = expectedLength > 0 ? expectedLength : -1;
}

void BRMajorUpdateWindowController::downloadReceivedData(DownloadType type, qint64 length)
{
    if (type != DownloadType::NewVersion || m_expectedLength <= 0)
        return;
    // The length is that of the new piece, not the total. With 2000 expected, pieces of 500 and
    // 300 add up to 800, a fraction of 0.4, and the bar stands at 400 of 1000.
    m_receivedLength += length;
    setProgressFraction(double(m_receivedLength) / double(m_expectedLength));
}

void BRMajorUpdateWindowController::downloadFailed(DownloadType type, const QString &description, const QUrl &url)
{
    DQLog::format(QStringLiteral("Download failed! Error - %@ %@"), description, url.toString());
    // Dropped before cachingFailed() lets the offer go on, because downloadAction() refuses to
    // start while a connection is left.
    dropDownload();
    if (type == DownloadType::NewVersion)
        failNewVersion(localized(QStringLiteral("MajorUpdate_DownloadFailed")), description);
    else if (type == DownloadType::PageArchive)
        cachingFailed();
}

// --- Unpacking, installing, launching ----------------------------------------------------------

void BRMajorUpdateWindowController::unpack(DownloadType type, const QString &archive)
{
    QString destination;
    if (type == DownloadType::PageArchive) {
        destination = m_cache.folder();
    } else {
        BRMajorUpdateInterface *ui = interface();
        ui->statusTextField()->setText(localized(QStringLiteral("Unarchiving…")));
        setProgressIndeterminate();
        // The new version is unpacked into a staging folder and reaches its final place only
        // through install(), so a broken archive does not touch the installed path. An empty path
        // means that the folder could not be prepared.
        destination = m_installer.prepareStaging();
        if (destination.isEmpty()) {
            failNewVersion(localized(QStringLiteral("MajorUpdate_InstallFailed")), m_installer.applicationsFolder());
            return;
        }
    }
    m_unarchiver = m_environment.makeUnarchiver(archive, destination);
    // The delegate calls bring only the unarchiver, so it has to carry its DownloadType itself.
    // Both this and the delegate are set before the start, so no call can miss them.
    m_unarchiver->setUserInfo({{UnarchiveInfoKey, int(type)}});
    m_unarchiver->setDelegate(this);
    m_environment.startUnarchiver(m_unarchiver);
}

void BRMajorUpdateWindowController::downloadUnarchiver(BRDownloadUnarchiver *unarchiver, double didUpdateProgress)
{
    // Pages are unpacked without a panel, and after a cancel the unpacking may go on unseen;
    // neither may move the bar.
    if (unarchiver->userInfo().value(UnarchiveInfoKey).toInt() == int(DownloadType::NewVersion) && isRunning())
        setProgressFraction(didUpdateProgress);
}

void BRMajorUpdateWindowController::downloadUnarchiver(BRDownloadUnarchiver *unarchiver,
                                                       BRUnarchiveResult didCompleteWithResult)
{
    const int type = unarchiver->userInfo().value(UnarchiveInfoKey).toInt();
    // Keep it alive through the handling below; it goes afterwards whatever the kind.
    const std::shared_ptr<BRDownloadUnarchiver> held = m_unarchiver;
    if (type == int(DownloadType::PageArchive))
        processWebCacheArchiveWithResult(didCompleteWithResult);
    else if (type == int(DownloadType::NewVersion))
        processNewVersionArchiveWithResult(didCompleteWithResult);
    // If the handling above has put another unarchiver in its place, that one stays.
    if (m_unarchiver.get() == unarchiver)
        m_unarchiver.reset();
}

void BRMajorUpdateWindowController::processNewVersionArchiveWithResult(BRUnarchiveResult result)
{
    // Cancelling ends the check but does not stop an unpacking, so its result can arrive
    // afterwards; what it unpacked is thrown away instead of installed.
    if (!isRunning()) {
        m_installer.dropStaging();
        return;
    }
    if (result != BRUnarchiveResult::Done) {
        m_installer.dropStaging();
        failNewVersion(localized(QStringLiteral("MajorUpdate_UnarchiveFailed")), QStringLiteral("%1").arg(int(result)));
        return;
    }
    QString why;
    if (!m_installer.install(&why)) {
        DQLog::format(QStringLiteral("Installing the new version failed: %@"), why);
        failNewVersion(localized(QStringLiteral("MajorUpdate_InstallFailed")), why);
        return;
    }
    m_interface->statusTextField()->setText(localized(QStringLiteral("Click Launch to run Dupliqa 2.")));
    setProgressFraction(1.0);
    // The check goes on running after the installation. It ends when the user launches the new
    // version or closes the panel.
    setPanelButton(localized(QStringLiteral("Launch")), true);
    Q_EMIT newVersionInstalled();
}

void BRMajorUpdateWindowController::failNewVersion(const QString &message, const QString &details)
{
    // Hidden, not closed: a close would pass through eventFilter() as the user's cancel and end
    // the check with NotShown before Failed can be reported.
    if (m_interface)
        m_interface->downloadProgressPanel()->hide();
    showAlert(message, details);
    finishUpdateCheck(Failed);
}

void BRMajorUpdateWindowController::showAlert(const QString &message, const QString &details)
{
    if (m_alert)
        m_alert->deleteLater();
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Dupliqa"), message, QMessageBox::Ok);
    alert->setInformativeText(details);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    // open() returns at once, unlike exec(), so failNewVersion() can finish the check while the
    // alert is still on the screen.
    alert->open();
}

// One button serves as Cancel and later as Launch. The click handler made in interface() reads the
// "launches" property to choose, so the title, the property and the shortcut key have to change
// together; with the key left as it was, Escape would launch the new version.
void BRMajorUpdateWindowController::setPanelButton(const QString &title, bool launches)
{
    QPushButton *button = interface()->launchButton();
    button->setEnabled(true);
    button->setText(title);
    button->setProperty("launches", launches);
    button->setDefault(launches);
    // Escape cancels the download; Return launches the installed version.
    m_panelShortcut->setKey(QKeySequence(launches ? Qt::Key_Return : Qt::Key_Escape));
}

void BRMajorUpdateWindowController::setProgressIndeterminate()
{
    QProgressBar *indicator = interface()->downloadProgressIndicator();
    // An empty range from 0 to 0 makes QProgressBar show a busy bar without a percentage;
    // setProgressFraction() ends that by setting a real range.
    indicator->setRange(0, 0);
    indicator->setValue(0);
}

void BRMajorUpdateWindowController::setProgressFraction(double fraction)
{
    QProgressBar *indicator = interface()->downloadProgressIndicator();
    indicator->setRange(0, progressSteps);
    // 0.25 gives 250, and 1.3 is cut to 1.0 and gives 1000. The conversion rounds down, so 0.9999
    // gives 999 and the bar is full only when the work is done.
    indicator->setValue(int(std::clamp(fraction, 0.0, 1.0) * progressSteps));
}
