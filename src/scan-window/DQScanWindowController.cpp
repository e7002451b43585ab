/*
 * Runs the scan window from collecting folders through the scan to the results and back. Clicks,
 * commands and scan reports arrive here; the handlers update the views and move the window state,
 * which in turn decides what is accepted next. Each scan is a shared session, and reports from a
 * session other than m_scan are ignored. The results browser is built only once the worker has let
 * go of the result store, and dropped before the next scan starts. Several flags carry an
 * intention across slides, sheets and the worker's end, so the order in which they are set
 * matters.
 */
#include "scan-window/DQScanWindowController.h"

#include "engine/DQDuplicatesLocator.h"
#include "engine/DQNotificationPoster.h"
#include "engine/DQiMediaManager.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "scan-window/DQCollectorControl.h"
#include "scan-window/DQCyberMonView.h"
#include "scan-window/DQCollectorSet.h"
#include "scan-window/DQDropView.h"
#include "scan-window/DQFolderSheet.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQResultsHandOver.h"
#include "scan-window/DQResultsSet.h"
#include "scan-window/DQScanPhrases.h"
#include "scan-window/DQScanTracker.h"
#include "scan-window/DQScanView.h"
#include "scan-window/DQScanWindowAnalytics.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQScanWindowTexts.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/DQWindowStateMachine.h"
#include "scan-window/SWScanItemControl.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <utility>

namespace {

const QSizeF kDefaultMinResultsWindowSize(1050, 476);

// Above this the clean-up reminder is scheduled after a scan.
constexpr double kReminderFrameworkVersion = 1138;
constexpr int kNewScanFromCleanupDelayMs = 400;

// A size in the form "{width, height}", both finite and above 0; none otherwise.
std::optional<QSizeF> parsedSize(const QString &value)
{
    // "{1050, 476}" gives 1050 by 476. "{1e3, 476}" does not match, while "{0, 476}" matches and
    // is refused below, as is a number with so many digits that it overflows a double.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*\\{\\s*([-+]?\\d+(?:\\.\\d+)?)\\s*,\\s*([-+]?\\d+(?:\\.\\d+)?)\\s*\\}\\s*$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    const double width = match.captured(1).toDouble();
    const double height = match.captured(2).toDouble();
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    return QSizeF(width, height);
}

void trackEvent(const QString &category, const QString &action, const QString &label)
{
    DQScanWindowAnalytics::trackEvent(category, action, label);
}

} // namespace

// m_analytics keeps a reference to m_services, not a copy, so hooks set later reach it. The state
// signal is connected before loading because awakeFromNib() already sets the first state.
DQScanWindowController::DQScanWindowController(QObject *parent)
    : QObject(parent)
    , m_state(new DQWindowStateMachine(this))
    , m_analytics(std::make_unique<DQScanWindowAnalytics>(m_services))
{
    m_minResultsWindowSize = kDefaultMinResultsWindowSize;
    connect(m_state, &DQWindowStateMachine::stateChanged, this, &DQScanWindowController::windowStateDidChange);
    loadMyNibFile();
}

DQScanWindowController::~DQScanWindowController()
{
    // The browser goes before the window that shows it, and no mark is reported from here on.
    delete m_handOver;
    // Cleared at once, so that the accessors built on m_handOver answer null during the rest of
    // the teardown.
    m_handOver = nullptr;
    // No report reaches us from here on; a running worker keeps its locator and winds down alone.
    m_tracker.reset();
    if (m_scan)
        m_scan->stopScan();
    if (m_phrases)
        m_phrases->stop();
    // The view object goes before the window, which owns the widgets it points to.
    m_view.reset();
    if (m_window) {
        // Taken off first, so that events sent while the window is destroyed no longer reach this
        // half torn down object.
        m_window->removeEventFilter(this);
        m_window->setWindowOwner(nullptr);
        delete m_window;
    }
}

void DQScanWindowController::setServices(DQScanWindowServices services)
{
    // Replaced in place, which m_analytics relies on through its reference. Any hook may be left
    // empty; the callers here test a hook before using it.
    m_services = std::move(services);
}

// --- loading ---------------------------------------------------------------------------------------

void DQScanWindowController::loadMyNibFile()
{
    // If this fails, the view, the phrases, the hand-over and the tracker are not made either; the
    // accessors further down that test for them then answer null or a default.
    m_window = DQMainWindow::create(DQScanView::windowSize());
    if (!m_window) {
        DQLog::write(QStringLiteral("Warning! Could not load ScanWindow xib file.\n"));
        return;
    }
    m_window->setWindowOwner(this);
    m_window->setTitle(QStringLiteral("Dupliqa"));
    m_view = std::make_unique<DQScanView>(m_window, this);
    m_phrases = new DQScanPhrases(m_view->statusView(), this);
    m_handOver = new DQResultsHandOver(m_window, m_view.get(), this);
    // stopScan() leaves the results alone while m_needToRemoveResultsView is set, so that the
    // browser does not vanish in the middle of its slide. This handler completes the removal.
    connect(m_handOver, &DQResultsHandOver::slideFinished, this, [this](bool toResults) {
        // A new scan or rescan from the results drops them once they are out of sight.
        if (!toResults && m_needToRemoveResultsView) {
            dropResults();
            m_needToRemoveResultsView = false;
        }
    });
    connect(m_handOver, &DQResultsHandOver::collectorNotEmptyChanged, this,
            [this](bool notEmpty) { m_collectorNotEmpty = notEmpty; });
    connect(m_handOver, &DQResultsHandOver::deselectClicked, this,
            [this] { putAllFilesBack(m_handOver->collectorButton()); });
    connect(m_handOver, &DQResultsHandOver::backClicked, this, [this](QObject *sender) { backToScan(sender); });
    connect(m_handOver, &DQResultsHandOver::searchApplied, this,
            [] { trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Search for Results"), QString()); });
    connectScanView();
    m_window->installEventFilter(this);
    // Comes last because it uses the view, and because setMinResultsWindowSize() can pass the size
    // on only if the hand-over exists.
    awakeFromNib();
}

void DQScanWindowController::connectScanView()
{
    DQScanWindowButtonCell *plus = m_view->plusButton();
    DQScanWindowButtonCell *start = m_view->startScanButton();
    DQScanWindowButtonCell *results = m_view->showResultsButton();
    DQScanWindowButtonCell *stop = m_view->stopButton();
    // The buttons pass themselves as sender: addScanPath() and showResults() check whether the
    // sender is a button to tell a click from a command that came another way.
    connect(plus, &QAbstractButton::clicked, this, [this, plus] { addScanPath(plus); });
    connect(start, &QAbstractButton::clicked, this, [this, start] { startScan(start); });
    connect(results, &QAbstractButton::clicked, this, [this, results] { showResults(results); });
    // The button's role is read at the time of the click, so this one connection serves both
    // cancelling and starting anew.
    connect(stop, &QAbstractButton::clicked, this, [this, stop] {
        if (m_view->stopButtonCancels())
            cancelScan(stop);
        else
            newScan(stop);
    });
    connect(m_view.get(), &DQScanView::startKeyPressed, this, [this, start] {
        // Tells startScan() to label the event "Enter"; it takes the flag back at once, so the
        // next click counts as "Scan" again.
        m_startingFromKey = true;
        startScan(start);
    });
    connect(m_view->searchField(), &DQSearchField::actionSent, this,
            [this](DQSearchField *sender) { filterChanged(sender); });
}

void DQScanWindowController::awakeFromNib()
{
    // Each report brings the session it is about, which lets the receivers compare it with m_scan.
    // The handlers hold a plain this, so the tracker must go before the controller does; the
    // destructor resets it early.
    m_tracker = std::make_unique<DQScanTracker>(DQScanTracker::Handlers{
        [this](const Session &session, double percentage, const DQScanSession::Figures &figures) {
            updateProgress(session, percentage, figures);
        },
        [this](const Session &session) { scanFinished(session); },
        [this](const Session &session) { errorOccuredWhileScanning(session); },
        [this](const Session &session, bool system) { droppedFilesAreRefused(session, system); },
    });

    DQScanWindowTexts::showAddingFolders(m_view->statusView());

    // The scan window neither zooms nor goes full screen; the results allow both.
    m_window->setStyleMask(m_window->styleMask() & ~DQMainWindow::StyleMask(DQMainWindow::Resizable));

    // While true, the next stopScan() slides the results button away. finishWithFigures() clears
    // it when nothing was found.
    m_needToHideResultsButton = true;
    m_needToRemoveResultsView = false;
    setWindowState(DQWindowStateDropZone);

    const QString minimum =
        DQLocalizedStrings::localizedString(QStringLiteral("MinResultsWindowSize"), QStringLiteral("LocalizedPrefs"));
    // The minimum size is a localised text, so a translation may lack it or spell it differently;
    // a text that does not parse gives 1050 by 476.
    setMinResultsWindowSize(parsedSize(minimum).value_or(kDefaultMinResultsWindowSize));
    m_halloweenPeriod = isHalloweenPeriodNow();
    m_window->setShouldShowHalloweenImages(m_halloweenPeriod);

    m_view->scanControl()->setupArrowAnimation();
}

bool DQScanWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Coming to the front counts as viewing the current screen. The base class returns false, so
    // the window still receives the event itself.
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        m_analytics->trackScreen(windowState());
    return QObject::eventFilter(watched, event);
}

// --- window ----------------------------------------------------------------------------------------

void DQScanWindowController::showWindow(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_window)
        m_window->makeKeyAndOrderFront();
}

void DQScanWindowController::windowStateDidChange(DQWindowState windowState)
{
    // A change while another window is active is not counted here; the activation seen by
    // eventFilter() reports the state then current.
    if (m_window && m_window->isActiveWindow())
        m_analytics->trackScreen(windowState);
    Q_EMIT windowStateChanged(windowState);
}

void DQScanWindowController::orderOutWindowIfMiniaturized()
{
    // Does not call showNormal() itself, unlike restoreWindowIfMiniaturized(). A window that is
    // not minimised is left as it is.
    if (m_window && m_window->isMinimized())
        m_window->makeKeyAndOrderFront();
}

void DQScanWindowController::restoreWindowIfMiniaturized()
{
    if (m_window && m_window->isMinimized()) {
        m_window->showNormal();
        m_window->makeKeyAndOrderFront();
    }
}

void DQScanWindowController::makeSearchFieldKey()
{
    if (m_window)
        m_window->makeSearchKey();
}

DQTerminationStatus DQScanWindowController::terminationStatus() const
{
    return m_services.terminationStatus ? m_services.terminationStatus() : DQTerminationStatusNone;
}

void DQScanWindowController::setTerminationStatus(DQTerminationStatus status)
{
    if (m_services.setTerminationStatus)
        m_services.setTerminationStatus(status);
}

bool DQScanWindowController::shouldShowCyberMonPromos()
{
    return m_services.shouldShowCyberMonPromos ? m_services.shouldShowCyberMonPromos() : false;
}

QWidget *DQScanWindowController::makeCyberMonView(QWidget *parent)
{
    auto *banner = new DQCyberMonView(parent);
    connect(banner, &QAbstractButton::clicked, this, &DQScanWindowController::goToCyberMonday);
    return banner;
}

void DQScanWindowController::goToCyberMonday()
{
    const QUrl link =
        DQPreferences::sharedInstance().siteLink(QStringLiteral("/index.php?7&action=dupliqa_cybmon_home&"));
    // The hook replaces the desktop's own URL opening altogether; if it fails, there is no second
    // attempt.
    const bool opened = m_services.openURL ? m_services.openURL(link) : QDesktopServices::openUrl(link);
    if (!opened)
        DQLog::write(QStringLiteral("Could not open the seasonal page"));
}

// --- collecting folders ----------------------------------------------------------------------------

void DQScanWindowController::addScanPath(QObject *sender)
{
    // The event goes out before the checks below, so a click that opens no sheet is counted too.
    const bool fromButton = qobject_cast<QAbstractButton *>(sender) != nullptr;
    trackEvent(QStringLiteral("Dropzone"), QStringLiteral("Add Items"),
               fromButton ? QStringLiteral("Click Plus") : QStringLiteral("Scan – Add Folder"));
    // Only one sheet at a time: neither a second folder sheet nor one on top of another sheet,
    // such as the new-scan question.
    if (!m_window || m_openPanelIsShown || m_window->attachedSheet())
        return;
    // Raised before the sheet opens and lowered by its callback, or straight away if the sheet
    // could not be shown. The signal says true only for a sheet that did open.
    m_openPanelIsShown = true;
    const bool shown = DQFolderSheet::begin(m_window, [this](const QStringList &folders) {
        m_openPanelIsShown = false;
        Q_EMIT openPanelIsShownChanged(false);
        // The window may have left the drop zone while the sheet was up; folders picked then are
        // ignored, as is an empty choice.
        if (!folders.isEmpty() && windowState() == DQWindowStateDropZone)
            m_view->scanControl()->addFoldersForScan(folders, false);
    });
    if (!shown)
        m_openPanelIsShown = false;
    else
        Q_EMIT openPanelIsShownChanged(true);
}

void DQScanWindowController::addPathsForScan(const QStringList &paths, const QString &folderName)
{
    // The new paths replace the earlier ones rather than adding to them. They stay in
    // m_droppedItemsArray during the scan, until refreshDrop() moves them aside for a rescan; the
    // folder name is kept for building the results.
    m_view->pushStartScanButtonAway(false);
    m_droppedItemsArray = paths;
    m_chartFolderNames = folderName;
}

// --- starting --------------------------------------------------------------------------------------

void DQScanWindowController::startScan(QObject *sender)
{
    Q_UNUSED(sender);
    // Taken before the quitting check, so that a refused start does not leave the flag behind for
    // the next click.
    const bool fromKey = std::exchange(m_startingFromKey, false);
    if (m_quitting) {
        DQLog::write(QStringLiteral("No new scan while quitting"));
        return;
    }
    trackEvent(QStringLiteral("Dropzone"), QStringLiteral("Start Scan"),
               fromKey ? QStringLiteral("Enter") : QStringLiteral("Scan"));
    trackEvent(QStringLiteral("Scan"), QStringLiteral("Scan Started"), QString());
    startScanNow();
}

void DQScanWindowController::startScanNow()
{
    // trackScanningStats() reads both the date and the result type at the end of the scan.
    // Completed is the assumption; cancelScan() and showResults() overwrite it when the user ends
    // the scan early.
    m_scanStartDate = QDateTime::currentDateTime();
    m_scanResultType = DQScanResultTypeCompleted;
    // The last result set goes before the new scan starts.
    dropResults();
    m_needToRemoveResultsView = false;

    if (m_services.addScanWithFoldersCount)
        m_services.addScanWithFoldersCount(qint64(m_droppedItemsArray.size()));
    m_view->pushStartScanButtonAway(true);

    // The old scan goes; its worker, if any, has been told to stop and ends on its own.
    if (m_scan)
        m_scan->stopScan();
    // A new session for each scan makes the pointer its identity: late reports and the end of the
    // old worker carry the old pointer and fail the comparison with m_scan.
    m_scan = std::make_shared<DQScanSession>();
    m_tracker->setCurrent(m_scan);
    // These flags belong to a single scan. Left over, the first would keep the results button from
    // sliding in, and the other two would give the wrong reason for an empty result.
    m_needToUpdateResultsButton = false;
    m_somePathInIgnoreList = false;
    m_somePathInSystemList = false;
    // Both captures are weak: the callback must not keep a replaced session alive, nor touch a
    // controller that is already gone. If either has been destroyed it does nothing.
    const auto workerEnded = [self = QPointer<DQScanWindowController>(this), session = std::weak_ptr(m_scan)] {
        if (const Session ended = session.lock(); ended && self)
            self->workerEnded(ended);
    };
    // A session that will not start leaves early, before the phrases run or the scan state is set,
    // and newScan() resets the window.
    if (!m_scan->scanPaths(m_droppedItemsArray, workerEnded)) {
        newScan(this);
        return;
    }

    DQLog::write(QStringLiteral("Scanning started"));
    m_phrases->start();

    m_view->scanControl()->animateStartScan(true);
    m_view->dropView()->enableDrop(false);
    m_view->pushPlusButtonAway(true);
    m_view->pushStopButtonAway(false);

    m_needToHideResultsButton = true;
    // The button in the left slot cancels from here on. The ways a scan can end, by finishing, by
    // an error or by showing the results, switch it back to starting a new scan.
    m_view->setStopButtonCancels(true);
    setWindowState(DQWindowStateScanStarted);
}

// --- following a scan ------------------------------------------------------------------------------

DQScanSession::Figures DQScanWindowController::currentFigures() const
{
    return m_scan ? m_scan->figures() : DQScanSession::Figures();
}

bool DQScanWindowController::acceptsScanReport(const Session &session) const
{
    // Refuses a null or replaced session, one that has failed, and any report once the window has
    // moved on from following a scan. Without this a late report would change the views of the
    // next scan. errorOccuredWhileScanning() has its own test, since the errored() condition would
    // reject its own report.
    return session && session == m_scan && !session->errored() && m_state->followsScan();
}

void DQScanWindowController::updateProgress(const Session &session, double percentage,
                                            const DQScanSession::Figures &figures)
{
    if (!acceptsScanReport(session))
        return;
    DQStatusTextView *status = m_view->statusView();
    // Runs once per scan, at the first report with a size. With sizes 0, 0, 5 000 000 and 9 000
    // 000 the third report brings in the results button and changes the state; the fourth only
    // updates the progress and the total.
    if (!m_needToUpdateResultsButton && figures.size != 0) {
        // Phrases stop for good once duplicates appear.
        m_phrases->stop();
        m_needToUpdateResultsButton = true;
        m_view->pushResultsButtonAway(false);
        DQScanWindowTexts::showScanning(status);
        m_view->setResultsButtonStopsScan(true);
        setWindowState(DQWindowStateScanningWithFound);
    }
    m_view->scanControl()->setProgress(percentage);
    status->setAnimationTime(0.25);
    if (figures.size != 0)
        DQScanWindowTexts::showFoundSoFar(status, figures.size);
}

void DQScanWindowController::scanFinished(const Session &session)
{
    if (!acceptsScanReport(session))
        return;
    finishWithFigures(session->figures());
}

void DQScanWindowController::droppedFilesAreRefused(const Session &session, bool system)
{
    if (!acceptsScanReport(session))
        return;
    DQLog::write(system ? QStringLiteral("One of dropped folders is listed to Ignore as system")
                        : QStringLiteral("One of dropped folders is listed to Ignore"));
    // showNothingFoundTexts() reads this pair at the end of finishWithFigures() below and clears
    // it again, so both must be set before that call.
    m_somePathInIgnoreList = true;
    m_somePathInSystemList = system;
    // No result store exists yet: the finish takes the nothing-found way with the refusal texts.
    finishWithFigures(DQScanSession::Figures());
}

void DQScanWindowController::finishWithFigures(const DQScanSession::Figures &figures)
{
    // The statistics take their numbers from m_scan through currentFigures(), not from the figures
    // passed in.
    trackScanningStats();
    m_phrases->stop();
    if (m_services.scanFinishedWithSize)
        m_services.scanFinishedWithSize(figures.size, qint64(figures.files));

    SWScanItemControl *control = m_view->scanControl();
    // The number of groups decides, not the size: a single group is enough. The empty figures of a
    // refused scan always take the other way.
    if (figures.groups >= 1) {
        DQScanWindowTexts::showFound(m_view->statusView(), figures.size);
        m_view->setResultsButtonStopsScan(false);
        setWindowState(DQWindowStateDuplicatesFound);
        if (DQNotificationPoster *poster = notificationPoster())
            poster->postScanCompleteNotificationWithSize(figures.size);
        control->animateScanFinishState(SWScanItemControl::FinishDuplicatesFound);
        m_needToHideResultsButton = true;
    } else {
        showNothingFoundTexts();
        setWindowState(DQWindowStateNothingFound);
        control->animateScanFinishState(SWScanItemControl::FinishNothingFound);
        if (DQNotificationPoster *poster = notificationPoster())
            poster->postScanCompleteNotificationAndNothingFound();
        m_needToHideResultsButton = false;
    }

    m_view->setStopButtonCancels(false);
    // Rounded down first, so that 1138.5 still counts as 1138 and gets no reminder, while 1139
    // does.
    if (std::floor(DQFrameworkVersion::appKitVersionNumber()) > kReminderFrameworkVersion &&
        m_services.scheduleCleanReminder)
        m_services.scheduleCleanReminder();
}

void DQScanWindowController::showNothingFoundTexts()
{
    using Refusal = DQScanWindowTexts::Refusal;
    // The system flag matters only together with the ignore flag: neither gives None, ignore alone
    // gives Excluded, and both give Protected.
    const Refusal refusal = !m_somePathInIgnoreList  ? Refusal::None
                            : m_somePathInSystemList ? Refusal::Protected
                                                     : Refusal::Excluded;
    // The last argument is true for a single dropped folder and false from two on. The flags are
    // cleared afterwards so that the next empty result is not explained by this refusal.
    DQScanWindowTexts::showNothingFound(m_view->statusView(), refusal, m_droppedItemsArray.size() < 2);
    m_somePathInIgnoreList = false;
    m_somePathInSystemList = false;
}

void DQScanWindowController::errorOccuredWhileScanning(const Session &session)
{
    // The flag that silences the scan's later reports is already set; this is the one report left.
    if (!session || session != m_scan || !m_state->followsScan())
        return;
    DQScanWindowTexts::showScanError(m_view->statusView());
    // What was found before the error is not offered.
    if (isButtonIn(m_view->showResultsButton()))
        m_view->pushResultsButtonAway(true);
    m_phrases->stop();
    m_view->scanControl()->animateScanFinishState(SWScanItemControl::FinishScanError);
    m_needToHideResultsButton = true;
    m_view->setStopButtonCancels(false);
    session->locator()->setState(DQScanStateIdle);
    setWindowState(DQWindowStateScanError);
}

bool DQScanWindowController::phraseTimerRunning() const
{
    return m_phrases && m_phrases->isRunning();
}

// --- cancel, stop and new scans --------------------------------------------------------------------

void DQScanWindowController::cancelScan(QObject *sender)
{
    // Has to be set before the statistics go out, because they name the event after it.
    m_scanResultType = DQScanResultTypeInterrupted;
    trackScanningStats();
    // The start button is enabled only while it stands in, that is, with folders collected but no
    // scan running. Then there is no scan to stop, and clearing the drop is enough.
    if (m_view->startScanButton()->isEnabled()) {
        refreshDrop(sender);
        return;
    }
    DQLog::write(QStringLiteral("Scan canceled"));
    stopScan(sender);
}

void DQScanWindowController::stopScan(QObject *sender)
{
    DQLog::write(QStringLiteral("Scan stopped"));
    if (m_scan)
        m_scan->stopScan();
    // A hand-over still waiting for the worker builds nothing now.
    m_resultsAwaitWorker = false;
    // While the flag is set the results may still be sliding out of sight. They are dropped when
    // the slide ends, or at the latest by startScanNow() before the next scan.
    if (!m_needToRemoveResultsView)
        dropResults();
    refreshDrop(sender);
    m_view->dropView()->enableDrop(true);
    m_view->pushPlusButtonAway(false);
    if (m_needToHideResultsButton)
        m_view->pushResultsButtonAway(true);
    m_view->pushStopButtonAway(true);
    DQScanWindowTexts::showAddingFolders(m_view->statusView());
    m_phrases->reset();
    DQiMediaManager::sharedInstance().rescan();
    // rescanLastItems() does nothing in any other state, so a rescan depends on getting here.
    setWindowState(DQWindowStateDropZone);
}

void DQScanWindowController::refreshDrop(QObject *sender)
{
    Q_UNUSED(sender);
    DQLog::write(QStringLiteral("Scan refreshed"));
    // The paths are saved before the list is emptied, so that rescanLastItems() can use them. A
    // second call in a row would overwrite the saved paths with an empty list.
    m_rescanItemsArray = m_droppedItemsArray;
    m_droppedItemsArray.clear();
    m_view->scanControl()->animateStartScan(false);
    m_view->pushStartScanButtonAway(true);
    m_collectorNotEmpty = false;
}

void DQScanWindowController::readyToResan()
{
    // rescan() sets this flag; it is cleared before the rescan is queued, so that one request
    // leads to one rescan however often this is called.
    if (!m_needsRescan)
        return;
    m_needsRescan = false;
    // The controller may be destroyed before the queued call runs; the guarded pointer is null by
    // then.
    QPointer<DQScanWindowController> self(this);
    DQMainThread::runAsync([self] {
        if (self)
            self->rescanLastItems();
    });
}

void DQScanWindowController::rescanLastItems()
{
    // Taken out and emptied in one step, so the same paths are not scanned again by a later call.
    // They are given up even if the state check below fails.
    const QStringList roots = std::exchange(m_rescanItemsArray, {});
    // Nothing to scan again: an empty immediate start would only show an empty drop zone as a scan.
    if (roots.isEmpty() || windowState() != DQWindowStateDropZone)
        return;
    // The true asks for an immediate start; addScanPath() passes false, which leaves the start to
    // the user.
    m_view->scanControl()->addFoldersForScan(roots, true);
}

void DQScanWindowController::newScan(QObject *sender)
{
    Q_UNUSED(sender);
    if (windowState() == DQWindowStateRemoving) {
        // The removal holds the result store until it has finished the file in hand; the new scan
        // goes on from there, never under it.
        DQCollectorSet *collector = collectorViewController();
        // With no removal running there is nothing whose end could be awaited, so the request is
        // refused rather than left pending.
        if (!collector || !collector->removalRunning()) {
            DQLog::write(QStringLiteral("New scan refused while files are being removed"));
            return;
        }
        DQLog::write(QStringLiteral("New scan waits for the removal to stop"));
        // The removal first completes the file in hand, and by then the controller or the sender
        // may be gone. Both are guarded.
        QPointer<DQScanWindowController> self(this);
        QPointer<QObject> guardedSender(sender);
        // The state is checked again because newScan(), called while still removing, would end up
        // in this branch once more.
        collector->stopRemoval([self, guardedSender] {
            if (self && self->windowState() != DQWindowStateRemoving)
                self->newScan(guardedSender);
        });
        return;
    }
    // Goes through forceNewScan() after 400 ms, without the confirmation asked for below: after
    // the clean-up there is no selection left to confirm away.
    if (windowState() == DQWindowStateCleanupComplete) {
        // The collector's own New Scan comes with the collector; until then the clean-up summary
        // leaves the same way, after the same pause.
        DQMainThread::runAfter(this, kNewScanFromCleanupDelayMs, [this] { forceNewScan(this); });
        return;
    }
    if (!m_state->beforeResults()) {
        // Leaving the results asks first; the answer comes back from the sheet.
        QPointer<DQScanWindowController> self(this);
        DQScanWindowTexts::beginConfirmNewScan(m_window, [self](bool confirmed) {
            if (self && confirmed)
                self->newScanFromResults();
        });
        return;
    }
    // Must be set before stopScan(), which would otherwise drop the results at once.
    m_needToRemoveResultsView = true;
    restoreWindowIfMiniaturized();
    trackEvent(QStringLiteral("Scan"), QStringLiteral("New Scan"), QString());
    stopScan(this);
}

void DQScanWindowController::newScanFromResults()
{
    // The window may have moved on while the question was up.
    if (m_state->beforeResults() || windowState() == DQWindowStateRemoving)
        return;
    // Passing the controller itself as sender keeps backToScan() from sending a "Back" event; only
    // the "New Scan" event below is counted.
    backToScan(this);
    m_needToRemoveResultsView = true;
    trackEvent(QStringLiteral("Scan"), QStringLiteral("New Scan"), QString());
    stopScan(this);
}

void DQScanWindowController::forceNewScan(QObject *sender)
{
    Q_UNUSED(sender);
    // Takes the same steps as newScanFromResults(), but without its state check and without an
    // event.
    backToScan(this);
    m_needToRemoveResultsView = true;
    stopScan(this);
}

void DQScanWindowController::rescan(QObject *sender)
{
    Q_UNUSED(sender);
    if (windowState() == DQWindowStateRemoving) {
        DQLog::write(QStringLiteral("Rescan refused while files are being removed"));
        return;
    }
    // Set before either branch, because moveViewsBackToScan() and readyToResan() both act on it.
    m_needsRescan = true;
    if (m_state->beforeResults()) {
        restoreWindowIfMiniaturized();
        stopScan(this);
    } else {
        // No stopScan() here: once the views move back, moveViewsBackToScan() sees m_needsRescan
        // and calls it.
        m_needToRemoveResultsView = true;
        backToScan(this);
    }
}

// Returns true while a worker or a removal is still winding down; the caller then waits for
// scanWorkerEnded() before quitting. False means that it need not wait.
bool DQScanWindowController::stopScanToQuit()
{
    m_quitting = true;
    m_phrases->stop();
    if (m_scan)
        m_scan->stopScan();
    DQCollectorSet *collector = collectorViewController();
    // The last condition keeps a repeated quit request from registering a second callback with the
    // removal.
    if (collector && collector->removalRunning() && !m_quitAwaitsRemoval) {
        m_quitAwaitsRemoval = true;
        QPointer<DQScanWindowController> self(this);
        collector->stopRemoval([self] {
            if (!self)
                return;
            self->m_quitAwaitsRemoval = false;
            // Whichever ends last sends the signal. If the worker ends first, workerEnded() stays
            // silent because the removal is still awaited, and this callback sends it. If the
            // removal ends first, the worker still runs here and workerEnded() sends it later.
            if (!self->scanWorkerRunning())
                Q_EMIT self->scanWorkerEnded();
        });
    }
    return scanWorkerRunning() || m_quitAwaitsRemoval;
}

void DQScanWindowController::workerEnded(const Session &session)
{
    // A replaced session is told about its worker's end as well, but only the current one may
    // resume the hand-over or report to a waiting quit.
    session->workerEnded();
    if (session != m_scan)
        return;
    // showResults() left the hand-over waiting. The state is checked too, so that the browser does
    // not open after the window has gone elsewhere.
    if (m_resultsAwaitWorker && windowState() == DQWindowStateDuplicatesFound)
        continueShowingResults();
    if (!m_quitAwaitsRemoval)
        Q_EMIT scanWorkerEnded();
}

// --- results hand-over -------------------------------------------------------------------------------

DQResultsSet *DQScanWindowController::resultsSet() const
{
    // The hand-over is made with the window and goes first in the destructor. Outside that time
    // these accessors answer null, empty or false.
    return m_handOver ? m_handOver->resultsSet() : nullptr;
}

std::shared_ptr<DQSelectingController> DQScanWindowController::selectingController() const
{
    return m_handOver ? m_handOver->selectingController() : nullptr;
}

DQSelectingControllerDisplay *DQScanWindowController::selectingDisplay() const
{
    return m_handOver ? m_handOver->selectingDisplay() : nullptr;
}

DQCollectorSet *DQScanWindowController::collectorViewController() const
{
    return m_handOver ? m_handOver->collector() : nullptr;
}

DQCollectorTotals *DQScanWindowController::collectorTotals() const
{
    return m_handOver ? m_handOver->totals() : nullptr;
}

DQCollectorControl *DQScanWindowController::collectorButton() const
{
    return m_handOver ? m_handOver->collectorButton() : nullptr;
}

QString DQScanWindowController::selectedMetaGroupName() const
{
    return m_handOver ? m_handOver->selectedMetaGroupName() : QString();
}

QSize DQScanWindowController::lastScanWindowSize() const
{
    return m_handOver ? m_handOver->lastScanWindowSize() : QSize();
}

bool DQScanWindowController::resultsMovedIn() const
{
    return m_handOver && m_handOver->resultsMovedIn();
}

void DQScanWindowController::setMinResultsWindowSize(const QSizeF &size)
{
    m_minResultsWindowSize = size;
    if (m_handOver)
        m_handOver->setMinResultsWindowSize(size);
}

void DQScanWindowController::setWindowSizable(bool sizable)
{
    if (m_handOver)
        m_handOver->setWindowSizable(sizable);
}

void DQScanWindowController::showResults(QObject *sender)
{
    // There is something to show only once duplicates were found (the menu offers it in these
    // states alone); stopping a scan that found nothing would leave it hanging.
    const DQWindowState stateBefore = windowState();
    if (stateBefore != DQWindowStateScanningWithFound && stateBefore != DQWindowStateDuplicatesFound)
        return;
    restoreWindowIfMiniaturized();
    // Without a way to build the browser a running scan is still stopped and shown as found, but
    // the button stays enabled and nothing slides.
    const bool browserAvailable = m_services.makeResults && m_handOver;
    auto *button = qobject_cast<QAbstractButton *>(sender);
    // Keeps a second click out while the worker winds down or the browser is built. A failed build
    // and the way back to the scan enable the button again.
    if (button && browserAvailable)
        button->setEnabled(false);
    if (stateBefore == DQWindowStateScanningWithFound) {
        DQLog::write(QStringLiteral("Stop scanning and show results"));
        // Set before the statistics, which name their events after it. In the other state
        // finishWithFigures() has already sent them, so only the click is counted there.
        m_scanResultType = DQScanResultTypeStoppedAndShown;
        trackScanningStats();
    } else {
        DQLog::write(QStringLiteral("Show results"));
        trackEvent(QStringLiteral("Scan"), QStringLiteral("Show Results"), QString());
    }
    if (m_scan)
        m_scan->stopScan();
    if (stateBefore == DQWindowStateScanningWithFound) {
        // Stopped to show what was found: no statistics record, notification or reminder.
        m_phrases->stop();
        DQScanWindowTexts::showFound(m_view->statusView(), currentFigures().size);
        m_view->setResultsButtonStopsScan(false);
        setWindowState(DQWindowStateDuplicatesFound);
        m_view->scanControl()->animateScanFinishState(SWScanItemControl::FinishDuplicatesFound);
        m_needToHideResultsButton = true;
        m_view->setStopButtonCancels(false);
    }
    if (!browserAvailable) {
        DQLog::write(QStringLiteral("The results browser is not available"));
        return;
    }
    // A set marked for removal belongs to results the user has left. If it stayed, the code below
    // would take it for the current one and show it again instead of building a new one.
    if (m_needToRemoveResultsView) {
        dropResults();
        m_needToRemoveResultsView = false;
    }
    // The worker may still be adding groups until it stops at its next check; the browser reads
    // the store only once the worker has let go (workerEnded()).
    if (!m_handOver->resultsSet() && scanWorkerRunning()) {
        // workerEnded() picks this up. stopScan() and dropResults() clear it, which calls off the
        // waiting hand-over.
        m_resultsAwaitWorker = true;
        return;
    }
    continueShowingResults();
}

void DQScanWindowController::continueShowingResults()
{
    m_resultsAwaitWorker = false;
    int slideDelay = 0;
    // After going back to the scan the set is still there, so showing it again skips the building
    // and slides without delay.
    if (!m_handOver->resultsSet()) {
        if (!m_handOver->build(m_services.makeResults, duplicatesController(), m_chartFolderNames)) {
            // The button is usable again only if it stands in. The state remains at duplicates
            // found, so the user can try once more.
            m_view->showResultsButton()->setEnabled(isButtonIn(m_view->showResultsButton()));
            return;
        }
        slideDelay = DQResultsHandOver::kSlideDelayAfterBuildingMs;
        buildCollector();
    }
    // The state changes when the hand-over calls back, not on return from here; code after this
    // call must not count on the results state.
    m_handOver->showResults(slideDelay, [this] { setWindowState(DQWindowStateResultsShown); });
}

void DQScanWindowController::buildCollector()
{
    // The collector is optional: without it the results still show, and showCollector() only logs
    // that it is missing.
    if (!m_services.makeCollector)
        return;
    // Everything but the window and the controller comes from the scan or the browser just built,
    // so this must run after build() has succeeded.
    DQCollectorContext context;
    context.store = duplicatesController();
    context.selecting = m_handOver->selectingController();
    context.results = m_handOver->resultsSet();
    context.totals = m_handOver->totals();
    context.window = m_window;
    context.controller = this;
    std::unique_ptr<DQCollectorSet> collector = m_services.makeCollector(context);
    if (!collector) {
        DQLog::write(QStringLiteral("The collector could not be built"));
        return;
    }
    // The callback holds a plain this. That works because the hand-over takes over the collector
    // and is deleted first in the controller's destructor.
    collector->setCollectorExpandedChanged([this](bool expanded) { m_collectorExpanded = expanded; });
    m_handOver->attachCollector(std::move(collector));
}

void DQScanWindowController::dropResults()
{
    // Cancels a waiting hand-over too; otherwise the end of the old worker could build a browser
    // for results that were just dropped.
    m_resultsAwaitWorker = false;
    m_collectorExpanded = false;
    if (m_handOver)
        m_handOver->drop();
}

void DQScanWindowController::backToScan(QObject *sender)
{
    // The controller passes itself when going back is part of another command; any other sender is
    // counted as the user's own "Back".
    if (sender != this)
        trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Back"), QString());
    restoreWindowIfMiniaturized();
    DQLog::write(QStringLiteral("Back to Scan"));
    closePreviewPanel();
    // In full screen this only leaves that mode and returns; the state and the views are not
    // touched until moveViewsBackToScan() is called.
    if (m_window && m_window->isFullScreen()) {
        m_window->toggleFullScreen();
        m_window->toggleFullScreenPerformed();
        return;
    }
    moveViewsBackToScan();
}

void DQScanWindowController::moveViewsBackToScan()
{
    // Duplicates found, not the drop zone: the results are kept, and showResults() accepts this
    // state to bring them back.
    setWindowState(DQWindowStateDuplicatesFound);
    if (m_handOver)
        m_handOver->moveBack();
    // Undoes the disabling in showResults(), but a button that was pushed away stays disabled.
    m_view->showResultsButton()->setEnabled(isButtonIn(m_view->showResultsButton()));
    if (m_needsRescan)
        stopScan(this);
}

void DQScanWindowController::prepareWindowForMiniaturize()
{
    // The open collector closes before the window goes, except while it removes files: the list
    // sinking into the shredder is the removal's own, and the run goes on in the minimised window.
    DQCollectorSet *collector = collectorViewController();
    // The comparison depends on the order of the DQWindowState values, so a new state must be
    // placed with care. showHideCollector() toggles, hence the check for an expanded collector: a
    // closed one would be opened.
    if (windowState() >= DQWindowStateCollectorOpen && windowState() != DQWindowStateRemoving && collector &&
        collector->collectorExpanded())
        collector->showHideCollector(this);
}

// --- the results' commands -----------------------------------------------------------------------------

void DQScanWindowController::showCollector(QObject *sender)
{
    Q_UNUSED(sender);
    trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Remove Selected"), QString());
    restoreWindowIfMiniaturized();
    if (DQCollectorSet *collector = collectorViewController())
        collector->showHideCollector(sender);
    else
        DQLog::write(QStringLiteral("The collector is not available"));
}

void DQScanWindowController::autoCollect(QObject *sender)
{
    Q_UNUSED(sender);
    restoreWindowIfMiniaturized();
    // Without results the command does no more than restore the window; the commands below work
    // the same way.
    if (DQResultsSet *set = resultsSet())
        set->autoselectAction();
}

void DQScanWindowController::autoSelectAll(QObject *sender)
{
    Q_UNUSED(sender);
    restoreWindowIfMiniaturized();
    if (DQResultsSet *set = resultsSet())
        set->autoselectAllAction();
}

void DQScanWindowController::autoDecollect(QObject *sender)
{
    Q_UNUSED(sender);
    restoreWindowIfMiniaturized();
    if (DQResultsSet *set = resultsSet())
        set->deselectFromMenuAction();
}

void DQScanWindowController::putAllFilesBack(QObject *sender)
{
    Q_UNUSED(sender);
    trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Remove Selection"), QStringLiteral("All"));
    restoreWindowIfMiniaturized();
    if (DQResultsSet *set = resultsSet())
        set->deselectAllAction();
}

void DQScanWindowController::putAllFilesBackFromList(QObject *sender)
{
    restoreWindowIfMiniaturized();
    if (DQCollectorSet *collector = collectorViewController())
        collector->putBack(sender);
    else
        DQLog::write(QStringLiteral("The collector is not available"));
}

void DQScanWindowController::filterChanged(QObject *sender)
{
    Q_UNUSED(sender);
    // Text and search type are read from the field itself, so the filter comes out the same
    // whoever the sender is.
    const DQSearchField *field = m_view->searchField();
    if (m_handOver)
        m_handOver->filterChanged(field->stringValue(), field->searchType());
}

std::shared_ptr<DQDuplicatesController> DQScanWindowController::duplicatesController() const
{
    // The caller shares ownership, so a store still in use survives when startScanNow() replaces
    // the session.
    return m_scan ? m_scan->duplicatesController() : nullptr;
}

std::shared_ptr<DQDuplicatesLocator> DQScanWindowController::duplicatesFinder() const
{
    return m_scan ? m_scan->locator() : nullptr;
}

DQNotificationPoster *DQScanWindowController::notificationPoster() const
{
    // A registered poster goes before the service's. The result may be null, which
    // finishWithFigures() checks before posting.
    if (DQNotificationPoster *registered = DQNotificationPoster::poster())
        return registered;
    return m_services.notificationPoster ? m_services.notificationPoster() : nullptr;
}

void DQScanWindowController::trackScanningStats()
{
    // Reads members rather than arguments, so m_scanResultType must be right before the call.
    m_analytics->trackScanningStats(m_scanResultType, currentFigures(), m_scanStartDate);
}

SWScanItemControl *DQScanWindowController::scanControl() const
{
    return m_view ? m_view->scanControl() : nullptr;
}
