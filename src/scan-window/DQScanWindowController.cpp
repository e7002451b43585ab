#include "scan-window/DQScanWindowController.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFilesHierarchy.h"
#include "engine/DQMetaGroup.h"
#include "engine/DQNotificationPoster.h"
#include "engine/DQSizeText.h"
#include "engine/DQiMediaManager.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/BRAnalyticsTracker.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "engine/services/DQDateAdditions.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQStringFormat.h"
#include "platform/ui/DQDrawing.h"
#include "scan-window/DQDropView.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQRectString.h"
#include "scan-window/DQScanScenario.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/SWScanItemControl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <mutex>
#include <utility>

struct DQScanWindowController::ScanSession
{
    explicit ScanSession(std::shared_ptr<DQDuplicatesLocator> scanLocator) : locator(std::move(scanLocator)) {}

    const std::shared_ptr<DQDuplicatesLocator> locator;
    std::atomic<bool> errored{false};
};

struct DQScanWindowController::ScanTracking
{
    // The current scan when it is the one that sent the report; none otherwise. Any thread.
    std::shared_ptr<ScanSession> sessionFor(const void *sender)
    {
        std::lock_guard lock(mutex);
        if (!current || !sender || current->locator.get() != sender)
            return nullptr;
        return current;
    }

    void setCurrent(const std::shared_ptr<ScanSession> &session)
    {
        std::lock_guard lock(mutex);
        current = session;
    }

    // Runs fn with the window on the main thread (inline when already there), unless the window is gone.
    template<typename Fn>
    void onMainThread(Fn fn)
    {
        QPointer<DQScanWindowController> target = controller;
        DQMainThread::runNowOrAsync([target, fn = std::move(fn)] {
            if (target)
                fn(target.data());
        });
    }

    std::mutex mutex;
    std::shared_ptr<ScanSession> current;
    QPointer<DQScanWindowController> controller;
};

namespace {

// The scan view as the interface file laid it out: a 300-point round control under the title bar,
// the two status lines below it and a row of big buttons at the bottom, one slot on each side.
const QSize kScanWindowSize(600, 540);
constexpr int kControlSide = 300;
constexpr int kControlGap = 22;
constexpr int kStatusGap = 18;
constexpr int kStatusHeight = 42;
constexpr int kStatusMargin = 36;
constexpr int kButtonMargin = 26;
constexpr int kPlusButtonWidth = 72;
constexpr int kShownTitleBarHeight = 55;

const QSizeF kDefaultMinResultsWindowSize(1050, 476);
const QString kButtonsTable = QStringLiteral("Buttons");
const char *const kAwayProperty = "dqPushedAway";
const char *const kMoveAnimationName = "dqButtonMove";

// Above this the clean-up reminder is scheduled after a scan.
constexpr double kReminderFrameworkVersion = 1138;
constexpr int kNewScanFromCleanupDelayMs = 400;
constexpr quint64 kBytesPerMegabyte = 1000000;

QString text(const QString &key)
{
    return DQLocalizedStrings::localizedString(key);
}

QString buttonText(const QString &key)
{
    return DQLocalizedStrings::localizedString(key, kButtonsTable);
}

void setButtonTexts(QAbstractButton *button, const QString &titleKey, const QString &toolTipKey)
{
    button->setText(buttonText(titleKey));
    button->setToolTip(buttonText(toolTipKey));
}

// A size in the form "{width, height}", both finite and above 0; none otherwise.
std::optional<QSizeF> parsedSize(const QString &value)
{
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

// The folders a sheet answered with that may be scanned: absolute paths of existing local
// directories by their own attributes (a symbolic link is not a folder).
QStringList scannableFolders(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        if (QDir::isAbsolutePath(path) && DQDropView::isPathAcceptableForScan(path))
            folders.append(path);
    }
    return folders;
}

} // namespace

DQScanWindowController::DQScanWindowController(QObject *parent)
    : QObject(parent), m_tracking(std::make_shared<ScanTracking>())
{
    m_tracking->controller = this;
    m_minResultsWindowSize = kDefaultMinResultsWindowSize;
    loadMyNibFile();
}

DQScanWindowController::~DQScanWindowController()
{
    // No report reaches us from here on; a running worker keeps its locator and winds down alone.
    DQNotificationCenter::defaultCenter().removeObservers(this);
    if (m_scan)
        m_scan->locator->stopScan();
    m_tracking->setCurrent(nullptr);
    stopPhraseTimer();
    // The title artwork belongs to the window once the window has shown it.
    if (m_windowTitleImage && !m_windowTitleImage->parentWidget())
        delete m_windowTitleImage;
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setWindowOwner(nullptr);
        delete m_window;
    }
}

void DQScanWindowController::setServices(DQScanWindowServices services)
{
    m_services = std::move(services);
}

// --- loading ---------------------------------------------------------------------------------------

void DQScanWindowController::loadMyNibFile()
{
    m_window = DQMainWindow::create(kScanWindowSize);
    if (!m_window) {
        DQLog::write(QStringLiteral("Warning! Could not load ScanWindow xib file.\n"));
        return;
    }
    m_window->setWindowOwner(this);
    m_window->setTitle(QStringLiteral("Dupliqa"));
    buildScanView();
    awakeFromNib();
}

void DQScanWindowController::buildScanView()
{
    m_contentSuperview = new QWidget;
    m_contentSuperview->setObjectName(QStringLiteral("scanWindowContent"));
    // A soft light ground, a little darker towards the bottom where the buttons sit.
    m_contentSuperview->setAttribute(Qt::WA_StyledBackground, true);
    m_contentSuperview->setStyleSheet(QStringLiteral(
        "#scanWindowContent { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f8fa, stop:1 #e9ecf0); }"));
    m_window->setContentView(m_contentSuperview);
    m_window->setBgView(m_contentSuperview);

    m_scanView = new QWidget(m_contentSuperview);
    m_scanView->setObjectName(QStringLiteral("scanView"));
    m_scanView->setGeometry(m_contentSuperview->rect());
    m_contentSuperview->installEventFilter(this);

    const QSize size = m_scanView->size();
    // The content may begin under the title bar (full-size window) or below the standard strip.
    const int topInset = std::max(0, kShownTitleBarHeight - m_contentSuperview->mapTo(m_window, QPoint()).y());

    m_dropView = new DQDropView(m_scanView);
    m_dropView->setObjectName(QStringLiteral("dropView"));
    const int controlTop = topInset + kControlGap;
    m_dropView->setGeometry(0, topInset, size.width(), kControlGap + kControlSide + kStatusGap / 2);
    m_scanControl = new SWScanItemControl(m_dropView);
    m_scanControl->setObjectName(QStringLiteral("scanControl"));
    m_scanControl->setGeometry((size.width() - kControlSide) / 2, controlTop - topInset, kControlSide, kControlSide);
    m_scanControl->setOwner(this);
    m_dropView->setScanControl(m_scanControl);

    m_statusView = new DQStatusTextView(m_scanView);
    m_statusView->setObjectName(QStringLiteral("statusView"));
    m_statusView->setGeometry(kStatusMargin, controlTop + kControlSide + kStatusGap, size.width() - 2 * kStatusMargin,
                              kStatusHeight);

    const auto makeButton = [this](const QString &name, int tag) {
        auto *button = new DQScanWindowButtonCell(m_scanView);
        button->setObjectName(name);
        button->setTag(tag);
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    m_plusButton = makeButton(QStringLiteral("plusButton"), 11);
    m_stopButton = makeButton(QStringLiteral("stopButton"), 11);
    m_showResultsButton = makeButton(QStringLiteral("showResultsButton"), 1);
    m_startScanButton = makeButton(QStringLiteral("startScanButton"), 1);

    m_plusButton->setText(QStringLiteral("+"));
    m_plusButton->setToolTip(buttonText(QStringLiteral("ButtonToolTip_Add")));
    m_startScanButton->setText(buttonText(QStringLiteral("ButtonTitle_StartScan")));

    // Each slot is wide enough for every title its button takes, so its place never changes.
    const auto widestTitle = [](DQScanWindowButtonCell *button, const QStringList &keys) {
        int width = 0;
        const QString shown = button->text();
        for (const QString &key : keys) {
            button->setText(buttonText(key));
            width = std::max(width, button->sizeHint().width());
        }
        button->setText(shown);
        return width;
    };
    const int stopWidth =
        widestTitle(m_stopButton, {QStringLiteral("ButtonTitle_CancelScan"), QStringLiteral("ButtonTitle_NewScan")});
    const int resultsWidth = widestTitle(m_showResultsButton, {QStringLiteral("ButtonTitle_StopAndShowResults"),
                                                               QStringLiteral("ButtonTitle_ShowResults")});
    const int startWidth = std::max(m_startScanButton->sizeHint().width(), 120);
    const int rowTop = size.height() - kButtonMargin + 4 - int(DQScanWindowButtonCell::kRowHeight);
    const int height = int(DQScanWindowButtonCell::kRowHeight);
    m_plusButton->setGeometry(kButtonMargin, rowTop, kPlusButtonWidth, height);
    m_stopButton->setGeometry(kButtonMargin, rowTop, std::max(stopWidth, 140), height);
    m_showResultsButton->setGeometry(size.width() - kButtonMargin - std::max(resultsWidth, 140), rowTop,
                                     std::max(resultsWidth, 140), height);
    m_startScanButton->setGeometry(size.width() - kButtonMargin - startWidth, rowTop, startWidth, height);

    connect(m_plusButton, &QAbstractButton::clicked, this, [this] { addScanPath(m_plusButton); });
    connect(m_startScanButton, &QAbstractButton::clicked, this, [this] { startScan(m_startScanButton); });
    connect(m_showResultsButton, &QAbstractButton::clicked, this, [this] { showResults(m_showResultsButton); });
    connect(m_stopButton, &QAbstractButton::clicked, this, [this] {
        if (m_stopButtonCancels)
            cancelScan(m_stopButton);
        else
            newScan(m_stopButton);
    });
    // Return starts the scan of the dropped folders, as the start button's key equivalent.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, m_scanView);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_startScanButton->isEnabled() && isButtonIn(m_startScanButton) && m_scanView->isVisible()) {
                m_startingFromKey = true;
                startScan(m_startScanButton);
            }
        });
    }

    // The scan view's title artwork.
    auto *title = new QLabel(QStringLiteral("Dupliqa"));
    title->setObjectName(QStringLiteral("windowTitleImage"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #46505b; background: transparent;"));
    title->resize(200, kShownTitleBarHeight);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_windowTitleImage = title;
    m_window->setWindowTitleImage(title);

    // The results' search field waits, hidden, until the results place it in the title bar.
    m_searchField = new DQSearchField(m_window);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->hide();
    m_window->setSearchView(m_searchField);
    connect(m_searchField, &DQSearchField::actionSent, this, [this](DQSearchField *sender) { filterChanged(sender); });

    m_scenarioTimer = new QTimer(this);
    m_scenarioTimer->setInterval(kPhraseTickMilliseconds);
    connect(m_scenarioTimer, &QTimer::timeout, this, [this] { updatePhrase(); });

    m_window->installEventFilter(this);
}

void DQScanWindowController::awakeFromNib()
{
    registerObservers();

    m_statusView->setStatus(text(QStringLiteral("StatusTextViewStatus_AddingFolders")));
    m_statusView->setSubStatus(text(QStringLiteral("StatusTextViewSubStatus_AddingFolders")));

    m_plusButtonOrigin = m_plusButton->pos();
    m_stopButtonOrigin = m_stopButton->pos();
    m_showResultsButtonOrigin = m_showResultsButton->pos();
    m_startScanButtonOrigin = m_startScanButton->pos();
    // Everything but the plus button waits off to the side until its moment comes.
    const auto placeAway = [](QAbstractButton *button, const QPoint &home, int offset) {
        button->move(home + QPoint(offset, 0));
        button->setProperty(kAwayProperty, true);
        button->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        DQViewAlpha::setAlphaValue(button, 0);
    };
    placeAway(m_stopButton, m_stopButtonOrigin, kStopButtonAwayOffset);
    placeAway(m_showResultsButton, m_showResultsButtonOrigin, kResultsButtonAwayOffset);
    placeAway(m_startScanButton, m_startScanButtonOrigin, kStartButtonAwayOffset);
    m_showResultsButton->setEnabled(false);
    m_startScanButton->setEnabled(false);
    m_plusButton->setProperty(kAwayProperty, false);
    DQViewAlpha::setAlphaValue(m_plusButton, 1);

    // The scan window neither zooms nor goes full screen; the results allow both.
    m_window->setStyleMask(m_window->styleMask() & ~DQMainWindow::StyleMask(DQMainWindow::Resizable));

    m_needToHideResultsButton = true;
    m_needToRemoveResultsView = false;
    setWindowState(DQWindowStateDropZone);

    const QString minimum =
        DQLocalizedStrings::localizedString(QStringLiteral("MinResultsWindowSize"), QStringLiteral("LocalizedPrefs"));
    m_minResultsWindowSize = parsedSize(minimum).value_or(kDefaultMinResultsWindowSize);
    m_halloweenPeriod = isHalloweenPeriodNow();
    m_window->setShouldShowHalloweenImages(m_halloweenPeriod);

    m_scanControl->setupArrowAnimation();
}

void DQScanWindowController::registerObservers()
{
    DQNotificationCenter &center = DQNotificationCenter::defaultCenter();
    const std::shared_ptr<ScanTracking> tracking = m_tracking;

    // Worker thread: only the store's figures are read here.
    center.addObserver(DQDuplicatesLocator::progressUpdatedNotification(), nullptr, this,
                       [tracking](const DQNotification &notification) {
                           const std::shared_ptr<ScanSession> session = tracking->sessionFor(notification.sender);
                           if (!session || session->errored.load())
                               return;
                           const double percentage = notification.object.toDouble();
                           const ScanFigures figures = figuresOf(session->locator->duplicatesController());
                           tracking->onMainThread([session, percentage, figures](DQScanWindowController *window) {
                               window->updateProgress(session, percentage, figures);
                           });
                       });
    // Main thread, while the worker waits.
    center.addObserver(
        DQDuplicatesLocator::scanFinishedNotification(), nullptr, this, [tracking](const DQNotification &notification) {
            const std::shared_ptr<ScanSession> session = tracking->sessionFor(notification.sender);
            if (!session)
                return;
            tracking->onMainThread([session](DQScanWindowController *window) { window->scanFinished(session); });
        });
    // A scan thread: the scan is stopped here and now, so it reports nothing more of substance;
    // everything the window shows follows on the main queue.
    center.addObserver(DQFilesHierarchy::errorOccuredWhileScanningNotification(), nullptr, this,
                       [tracking](const DQNotification &notification) {
                           const std::shared_ptr<ScanSession> session = tracking->sessionFor(notification.sender);
                           if (!session || session->errored.exchange(true))
                               return;
                           session->locator->setState(DQScanStateIdle);
                           tracking->onMainThread([session](DQScanWindowController *window) {
                               window->errorOccuredWhileScanning(session);
                           });
                       });
    for (const bool system : {true, false}) {
        const QString name = system ? DQFilesHierarchy::droppedFilesAreSystemNotification()
                                    : DQFilesHierarchy::droppedFilesAreIgnoredNotification();
        center.addObserver(name, nullptr, this, [tracking, system](const DQNotification &notification) {
            const std::shared_ptr<ScanSession> session = tracking->sessionFor(notification.sender);
            if (!session || session->errored.load())
                return;
            tracking->onMainThread(
                [session, system](DQScanWindowController *window) { window->droppedFilesAreRefused(session, system); });
        });
    }
}

bool DQScanWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        sendWindowStateAnalytics();
    if (watched == m_contentSuperview && event->type() == QEvent::Resize && m_scanView &&
        m_scanView->parentWidget() == m_contentSuperview)
        m_scanView->resize(m_contentSuperview->size());
    return QObject::eventFilter(watched, event);
}

// --- window ----------------------------------------------------------------------------------------

void DQScanWindowController::showWindow(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_window)
        m_window->makeKeyAndOrderFront();
}

void DQScanWindowController::setWindowState(DQWindowState windowState)
{
    m_windowState = windowState;
    // Folders dropped on the application's icon are taken except while a scan runs.
    m_acceptIconDrop = !isScanningWindowState(windowState);
    if (m_window && m_window->isActiveWindow())
        sendWindowStateAnalytics();
    Q_EMIT windowStateChanged(windowState);
}

void DQScanWindowController::sendWindowStateAnalytics()
{
    // The screens the states show; the others (1, 5, 6, 9) name none.
    static const QHash<DQWindowState, QString> screens{
        {DQWindowStateDropZone, QStringLiteral("Add Items")},
        {DQWindowStateScanningWithFound, QStringLiteral("Scan Progress")},
        {DQWindowStateDuplicatesFound, QStringLiteral("Scan Complete")},
        {DQWindowStateNothingFound, QStringLiteral("Scan Complete")},
        {DQWindowStateResultsShown, QStringLiteral("Detailed Results")},
        {DQWindowStateCollectorOpen, QStringLiteral("Summary")},
        {DQWindowStateCleanupComplete, QStringLiteral("Cleanup Complete")},
    };
    const QString screen = screens.value(m_windowState);
    if (screen.isEmpty())
        return;
    if (m_services.trackView) {
        m_services.trackView(screen);
    } else if (auto *tracker = dynamic_cast<BRAnalyticsTracker *>(DQAnalyticsEvents::sink())) {
        tracker->trackView(screen);
    }
}

void DQScanWindowController::orderOutWindowIfMiniaturized()
{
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

// --- collecting folders ----------------------------------------------------------------------------

void DQScanWindowController::addScanPath(QObject *sender)
{
    const bool fromButton = qobject_cast<QAbstractButton *>(sender) != nullptr;
    trackEvent(QStringLiteral("Dropzone"), QStringLiteral("Add Items"),
               fromButton ? QStringLiteral("Click Plus") : QStringLiteral("Scan – Add Folder"));
    if (!m_window || m_openPanelIsShown || m_window->attachedSheet())
        return;

    auto *panel = new QFileDialog(m_window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    // Our own dialog: the desktop's folder choosers take one folder at a time.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    // A link to a folder is answered as the link, so that it can be refused like a dropped one.
    panel->setOption(QFileDialog::DontResolveSymlinks, true);
    panel->setLabelText(QFileDialog::Accept, buttonText(QStringLiteral("ButtonTitle_Add")));
    panel->setDirectory(QDir::homePath());
    for (QAbstractItemView *view : panel->findChildren<QAbstractItemView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView *view : panel->findChildren<QAbstractItemView *>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_openPanelIsShown = true;
    QPointer<QFileDialog> guarded(panel);
    const bool shown = m_window->beginSheet(panel, [this, guarded](int result) {
        m_openPanelIsShown = false;
        if (result != QDialog::Accepted || !guarded)
            return;
        const QStringList folders = scannableFolders(guarded->selectedFiles());
        if (!folders.isEmpty() && m_windowState == DQWindowStateDropZone)
            m_scanControl->addFoldersForScan(folders, false);
    });
    if (!shown) {
        m_openPanelIsShown = false;
        delete panel;
    }
}

void DQScanWindowController::addPathsForScan(const QStringList &paths, const QString &folderName)
{
    pushStartScanButtonAway(false);
    m_droppedItemsArray = paths;
    m_chartFolderNames = folderName;
}

// --- starting --------------------------------------------------------------------------------------

void DQScanWindowController::startScan(QObject *sender)
{
    Q_UNUSED(sender);
    const bool fromKey = std::exchange(m_startingFromKey, false);
    trackEvent(QStringLiteral("Dropzone"), QStringLiteral("Start Scan"),
               fromKey ? QStringLiteral("Enter") : QStringLiteral("Scan"));
    trackEvent(QStringLiteral("Scan"), QStringLiteral("Scan Started"), QString());
    startScanNow();
}

void DQScanWindowController::startScanNow()
{
    m_scanStartDate = QDateTime::currentDateTime();
    m_scanResultType = DQScanResultTypeCompleted;
    m_needToRemoveResultsView = false;

    if (m_services.addScanWithFoldersCount)
        m_services.addScanWithFoldersCount(qint64(m_droppedItemsArray.size()));
    pushStartScanButtonAway(true);

    // The old locator goes; its worker, if any, has been told to stop and ends on its own.
    if (m_scan)
        m_scan->locator->stopScan();
    m_scan = std::make_shared<ScanSession>(DQDuplicatesLocator::create());
    m_tracking->setCurrent(m_scan);
    m_needToUpdateResultsButton = false;
    m_somePathInIgnoreList = false;
    m_somePathInSystemList = false;
    if (!m_scan->locator->scanPaths(m_droppedItemsArray)) {
        newScan(this);
        return;
    }

    DQLog::write(QStringLiteral("Scanning started"));
    m_scanScenario = std::make_unique<DQScanScenario>(DQScanScenario::ScanningScenarios);
    m_scenarioTimer->start();

    m_statusView->setStatus(DQScanScenario(DQScanScenario::ScanStartPhrases).randomPhrase());
    QString phrase = m_scanScenario->nextPhrase();
    if (phrase.isEmpty())
        phrase = DQStringFormat::format(text(QStringLiteral("StatusTextViewSubStatus_UndefinedFinishTime")), {});
    m_statusView->setSubStatus(phrase);

    m_scanControl->animateStartScan(true);
    m_dropView->enableDrop(false);
    pushPlusButtonAway(true);
    pushStopButtonAway(false);

    m_needToHideResultsButton = true;
    setStopButtonCancel();
    setWindowState(DQWindowStateScanStarted);
}

// --- following a scan ------------------------------------------------------------------------------

DQScanWindowController::ScanFigures
DQScanWindowController::figuresOf(const std::shared_ptr<DQDuplicatesController> &store)
{
    ScanFigures figures;
    if (!store)
        return figures;
    // The all-files category's counters: atomics, cheap to read on every progress step of a scan
    // of any size (the store's own file table would be copied).
    figures.size = store->size();
    if (const std::shared_ptr<DQMetaGroup> all = store->mainMetaGroup()) {
        figures.groups = all->count();
        figures.files = all->filesCount();
    }
    return figures;
}

DQScanWindowController::ScanFigures DQScanWindowController::currentFigures() const
{
    return m_scan ? figuresOf(m_scan->locator->duplicatesController()) : ScanFigures();
}

bool DQScanWindowController::acceptsScanReport(const std::shared_ptr<ScanSession> &session) const
{
    return session && session == m_scan && !session->errored.load() &&
           (m_windowState == DQWindowStateScanStarted || m_windowState == DQWindowStateScanningWithFound);
}

void DQScanWindowController::updateProgress(const std::shared_ptr<ScanSession> &session, double percentage,
                                            const ScanFigures &figures)
{
    if (!acceptsScanReport(session))
        return;
    if (!m_needToUpdateResultsButton && figures.size != 0) {
        // Phrases stop for good once duplicates appear.
        stopPhraseTimer();
        m_needToUpdateResultsButton = true;
        pushResultsButtonAway(false);
        m_statusView->setStatus(text(QStringLiteral("StatusTextViewStatus_Scanning")));
        setButtonTexts(m_showResultsButton, QStringLiteral("ButtonTitle_StopAndShowResults"),
                       QStringLiteral("ButtonToolTip_StopAndShowResults"));
        setWindowState(DQWindowStateScanningWithFound);
    }
    m_scanControl->setProgress(percentage);
    m_statusView->setAnimationTime(0.25);
    if (figures.size != 0)
        m_statusView->setSubStatus(DQLocalizedStrings::format(QStringLiteral("StatusTextViewSubStatus_Found"),
                                                              QStringLiteral("Localizable"),
                                                              {DQSizeText::stringWithSize(figures.size)}));
}

void DQScanWindowController::scanFinished(const std::shared_ptr<ScanSession> &session)
{
    if (!acceptsScanReport(session))
        return;
    finishWithFigures(figuresOf(session->locator->duplicatesController()));
}

void DQScanWindowController::droppedFilesAreRefused(const std::shared_ptr<ScanSession> &session, bool system)
{
    if (!acceptsScanReport(session))
        return;
    DQLog::write(system ? QStringLiteral("One of dropped folders is listed to Ignore as system")
                        : QStringLiteral("One of dropped folders is listed to Ignore"));
    m_somePathInIgnoreList = true;
    m_somePathInSystemList = system;
    // No result store exists yet: the finish takes the nothing-found way with the refusal texts.
    finishWithFigures(ScanFigures());
}

void DQScanWindowController::finishWithFigures(const ScanFigures &figures)
{
    trackScanningStats();
    stopPhraseTimer();
    if (m_services.scanFinishedWithSize)
        m_services.scanFinishedWithSize(figures.size, qint64(figures.files));

    if (figures.groups >= 1) {
        showFoundTexts(figures.size);
        setWindowState(DQWindowStateDuplicatesFound);
        if (DQNotificationPoster *poster = notificationPoster())
            poster->postScanCompleteNotificationWithSize(figures.size);
        m_scanControl->animateScanFinishState(SWScanItemControl::FinishDuplicatesFound);
        m_needToHideResultsButton = true;
    } else {
        showNothingFoundTexts();
        setWindowState(DQWindowStateNothingFound);
        m_scanControl->animateScanFinishState(SWScanItemControl::FinishNothingFound);
        if (DQNotificationPoster *poster = notificationPoster())
            poster->postScanCompleteNotificationAndNothingFound();
        m_needToHideResultsButton = false;
    }

    setStopButtonNewScan();
    if (std::floor(DQFrameworkVersion::appKitVersionNumber()) > kReminderFrameworkVersion &&
        m_services.scheduleCleanReminder)
        m_services.scheduleCleanReminder();
}

void DQScanWindowController::showFoundTexts(quint64 size)
{
    m_statusView->setStatus(DQLocalizedStrings::format(QStringLiteral("StatusTextViewStatus_FoundDuplicates"),
                                                       QStringLiteral("Localizable"),
                                                       {DQSizeText::stringWithSize(size)}));
    m_statusView->setSubStatus(DQScanScenario(DQScanScenario::FoundDuplicatesPhrases).randomPhrase());
    setButtonTexts(m_showResultsButton, QStringLiteral("ButtonTitle_ShowResults"),
                   QStringLiteral("ButtonToolTip_ShowResults"));
}

void DQScanWindowController::showNothingFoundTexts()
{
    QString status = text(QStringLiteral("StatusTextViewStatus_NoDuplicates"));
    QString subStatus = DQScanScenario(DQScanScenario::NothingFoundPhrases).randomPhrase();
    if (m_somePathInIgnoreList) {
        const bool single = m_droppedItemsArray.size() < 2;
        if (m_somePathInSystemList) {
            status = text(single ? QStringLiteral("StatusTextViewStatus_TheOnlyFolderProtected")
                                 : QStringLiteral("StatusTextViewStatus_OneOfTheFoldersIsProtected"));
            subStatus = text(QStringLiteral("StatusTextViewSubStatus_CantScanProtectedFolder"));
        } else {
            status = text(single ? QStringLiteral("StatusTextViewStatus_TheOnlyFolderExcluded")
                                 : QStringLiteral("StatusTextViewStatus_OneOfTheFoldersIsExcluded"));
            subStatus = text(QStringLiteral("StatusTextViewSubStatus_CantScanExcludedFolder"));
        }
        m_somePathInIgnoreList = false;
        m_somePathInSystemList = false;
    }
    m_statusView->setStatus(status);
    m_statusView->setSubStatus(subStatus);
}

void DQScanWindowController::errorOccuredWhileScanning(const std::shared_ptr<ScanSession> &session)
{
    // The flag that silences the scan's later reports is already set; this is the one report left.
    if (!session || session != m_scan ||
        (m_windowState != DQWindowStateScanStarted && m_windowState != DQWindowStateScanningWithFound))
        return;
    m_statusView->setStatus(text(QStringLiteral("StatusTextViewStatus_ScanningError")));
    m_statusView->setSubStatus(DQScanScenario(DQScanScenario::ScanErrorPhrases).randomPhrase());
    // What was found before the error is not offered.
    if (isButtonIn(m_showResultsButton))
        pushResultsButtonAway(true);
    stopPhraseTimer();
    m_scanControl->animateScanFinishState(SWScanItemControl::FinishScanError);
    m_needToHideResultsButton = true;
    setStopButtonNewScan();
    session->locator->setState(DQScanStateIdle);
    setWindowState(DQWindowStateScanError);
}

void DQScanWindowController::updatePhrase()
{
    // A new phrase on every second tick: every 20 seconds.
    if (m_scenarioDelay % 2 == 0 && m_scanScenario) {
        m_statusView->setAnimationTime(1.0);
        const QString phrase = m_scanScenario->nextPhrase();
        if (!phrase.isEmpty())
            m_statusView->setSubStatus(phrase);
    }
    ++m_scenarioDelay;
}

void DQScanWindowController::stopPhraseTimer()
{
    if (m_scenarioTimer)
        m_scenarioTimer->stop();
}

bool DQScanWindowController::phraseTimerRunning() const
{
    return m_scenarioTimer && m_scenarioTimer->isActive();
}

// --- cancel, stop and new scans --------------------------------------------------------------------

void DQScanWindowController::cancelScan(QObject *sender)
{
    m_scanResultType = DQScanResultTypeInterrupted;
    trackScanningStats();
    if (m_startScanButton->isEnabled()) {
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
        m_scan->locator->stopScan();
    refreshDrop(sender);
    m_dropView->enableDrop(true);
    pushPlusButtonAway(false);
    if (m_needToHideResultsButton)
        pushResultsButtonAway(true);
    pushStopButtonAway(true);
    m_statusView->setStatus(text(QStringLiteral("StatusTextViewStatus_AddingFolders")));
    m_statusView->setSubStatus(text(QStringLiteral("StatusTextViewSubStatus_AddingFolders")));
    stopPhraseTimer();
    m_scanScenario.reset();
    DQiMediaManager::sharedInstance().rescan();
    setWindowState(DQWindowStateDropZone);
}

void DQScanWindowController::refreshDrop(QObject *sender)
{
    Q_UNUSED(sender);
    DQLog::write(QStringLiteral("Scan refreshed"));
    m_rescanItemsArray = m_droppedItemsArray;
    m_droppedItemsArray.clear();
    m_scanControl->animateStartScan(false);
    pushStartScanButtonAway(true);
    m_collectorNotEmpty = false;
}

void DQScanWindowController::readyToResan()
{
    if (!m_needsRescan)
        return;
    m_needsRescan = false;
    QPointer<DQScanWindowController> self(this);
    DQMainThread::runAsync([self] {
        if (self)
            self->rescanLastItems();
    });
}

void DQScanWindowController::rescanLastItems()
{
    const QStringList roots = std::exchange(m_rescanItemsArray, {});
    // Nothing to scan again: an empty immediate start would only show an empty drop zone as a scan.
    if (roots.isEmpty() || m_windowState != DQWindowStateDropZone)
        return;
    m_scanControl->addFoldersForScan(roots, true);
}

bool DQScanWindowController::confirmNewScan()
{
    QMessageBox alert(m_window);
    alert.setIcon(QMessageBox::Warning);
    alert.setText(text(QStringLiteral("AlertMessageText_StartNewScan")));
    alert.setInformativeText(DQStringFormat::format(text(QStringLiteral("AlertMessageDescription_StartNewScan")), {}));
    QPushButton *cancel = alert.addButton(buttonText(QStringLiteral("ButtonTitle_Cancel")), QMessageBox::RejectRole);
    QPushButton *ok = alert.addButton(buttonText(QStringLiteral("ButtonTitle_OK")), QMessageBox::AcceptRole);
    alert.setDefaultButton(cancel);
    alert.exec();
    return alert.clickedButton() == ok;
}

void DQScanWindowController::newScan(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_windowState == DQWindowStateRemoving) {
        // The removal owns the result store until it ends; a new scan would pull it away.
        DQLog::write(QStringLiteral("New scan refused while files are being removed"));
        return;
    }
    if (m_windowState == DQWindowStateCleanupComplete) {
        // The collector's own New Scan comes with the collector; until then the clean-up summary
        // leaves the same way, after the same pause.
        DQMainThread::runAfter(this, kNewScanFromCleanupDelayMs, [this] { forceNewScan(this); });
        return;
    }
    if (m_windowState < DQWindowStateResultsShown) {
        m_needToRemoveResultsView = true;
        restoreWindowIfMiniaturized();
    } else {
        if (!confirmNewScan())
            return;
        backToScan(this);
        m_needToRemoveResultsView = true;
    }
    trackEvent(QStringLiteral("Scan"), QStringLiteral("New Scan"), QString());
    stopScan(this);
}

void DQScanWindowController::forceNewScan(QObject *sender)
{
    Q_UNUSED(sender);
    backToScan(this);
    m_needToRemoveResultsView = true;
    stopScan(this);
}

void DQScanWindowController::rescan(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_windowState == DQWindowStateRemoving) {
        DQLog::write(QStringLiteral("Rescan refused while files are being removed"));
        return;
    }
    m_needsRescan = true;
    if (m_windowState < DQWindowStateResultsShown) {
        restoreWindowIfMiniaturized();
        stopScan(this);
    } else {
        m_needToRemoveResultsView = true;
        backToScan(this);
    }
}

bool DQScanWindowController::stopAndWaitForScanToEnd(int milliseconds)
{
    stopPhraseTimer();
    if (!m_scan)
        return true;
    m_scan->locator->stopScan();
    const std::weak_ptr<DQDuplicatesLocator> locator = m_scan->locator;
    // Only our session holds the locator once its worker has let go of it. Until then the worker
    // may be waiting for the main thread, so the main queue is served meanwhile.
    const auto workerDone = [&locator] { return locator.use_count() <= 1; };
    const QDeadlineTimer deadline(milliseconds);
    while (!workerDone() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (!workerDone())
            QThread::msleep(2);
    }
    return workerDone();
}

// --- results hand-over and the results' commands -----------------------------------------------------
// The results browser and the collector come later; until then these keep their callers' contract
// on the scan side and log what they would hand over.

void DQScanWindowController::showResults(QObject *sender)
{
    // There is something to show only once duplicates were found (the menu offers it in these
    // states alone); stopping a scan that found nothing would leave it hanging.
    if (m_windowState != DQWindowStateScanningWithFound && m_windowState != DQWindowStateDuplicatesFound)
        return;
    restoreWindowIfMiniaturized();
    if (m_windowState == DQWindowStateScanningWithFound) {
        DQLog::write(QStringLiteral("Stop scanning and show results"));
        m_scanResultType = DQScanResultTypeStoppedAndShown;
        trackScanningStats();
    } else {
        DQLog::write(QStringLiteral("Show results"));
        trackEvent(QStringLiteral("Scan"), QStringLiteral("Show Results"), QString());
    }
    const int stateBefore = m_windowState;
    if (m_scan)
        m_scan->locator->stopScan();
    if (stateBefore == DQWindowStateScanningWithFound) {
        // Stopped to show what was found: no statistics record, notification or reminder.
        stopPhraseTimer();
        showFoundTexts(currentFigures().size);
        setWindowState(DQWindowStateDuplicatesFound);
        m_scanControl->animateScanFinishState(SWScanItemControl::FinishDuplicatesFound);
        m_needToHideResultsButton = true;
        setStopButtonNewScan();
    }
    Q_UNUSED(sender);
    DQLog::write(QStringLiteral("The results browser is not available yet"));
}

void DQScanWindowController::backToScan(QObject *sender)
{
    if (sender != this)
        trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Back"), QString());
    restoreWindowIfMiniaturized();
    DQLog::write(QStringLiteral("Back to Scan"));
    closePreviewPanel();
    if (m_window && m_window->isFullScreen()) {
        m_window->toggleFullScreen();
        m_window->toggleFullScreenPerformed();
        return;
    }
    moveViewsBackToScan();
}

void DQScanWindowController::moveViewsBackToScan()
{
    setWindowState(DQWindowStateDuplicatesFound);
    m_showResultsButton->setEnabled(isButtonIn(m_showResultsButton));
    if (m_needsRescan)
        stopScan(this);
}

void DQScanWindowController::prepareWindowForMiniaturize()
{
    // The collector closes first once it exists (states 8 and above).
}

void DQScanWindowController::closePreviewPanel() {}

void DQScanWindowController::filterChanged(QObject *sender)
{
    Q_UNUSED(sender);
    trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Search for Results"), QString());
}

void DQScanWindowController::showCollector(QObject *sender)
{
    Q_UNUSED(sender);
    trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Remove Selected"), QString());
    restoreWindowIfMiniaturized();
    DQLog::write(QStringLiteral("The collector is not available yet"));
}

void DQScanWindowController::autoCollect(QObject *sender)
{
    Q_UNUSED(sender);
    restoreWindowIfMiniaturized();
}

void DQScanWindowController::autoSelectAll(QObject *sender)
{
    Q_UNUSED(sender);
    restoreWindowIfMiniaturized();
}

void DQScanWindowController::autoDecollect(QObject *sender)
{
    Q_UNUSED(sender);
    restoreWindowIfMiniaturized();
}

void DQScanWindowController::putAllFilesBack(QObject *sender)
{
    Q_UNUSED(sender);
    trackEvent(QStringLiteral("Scan Results"), QStringLiteral("Remove Selection"), QStringLiteral("All"));
    restoreWindowIfMiniaturized();
}

void DQScanWindowController::putAllFilesBackFromList(QObject *sender)
{
    Q_UNUSED(sender);
    restoreWindowIfMiniaturized();
}

bool DQScanWindowController::validateAutoCollectItem() const
{
    return m_windowState == DQWindowStateResultsShown;
}

bool DQScanWindowController::validateShowCollectorItem() const
{
    if (m_windowState < DQWindowStateResultsShown || m_windowState == DQWindowStateRemoving)
        return false;
    return m_collectorNotEmpty;
}

bool DQScanWindowController::validatePutAllBackItem() const
{
    return m_windowState == DQWindowStateResultsShown || m_windowState == DQWindowStateCollectorOpen;
}

void DQScanWindowController::goToCyberMonday() {}

void DQScanWindowController::shouldIncSelectedSize(qint64 size, qint64 andCount)
{
    Q_UNUSED(size);
    Q_UNUSED(andCount);
}

void DQScanWindowController::shouldDisplayWarning(const QString &warning, const QString &withDetails)
{
    Q_UNUSED(warning);
    Q_UNUSED(withDetails);
}

void DQScanWindowController::shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                                                   const QString &details)
{
    shouldIncSelectedSize(size, count);
    shouldDisplayWarning(displayWarning, details);
}

std::shared_ptr<DQDuplicatesController> DQScanWindowController::duplicatesController() const
{
    return m_scan ? m_scan->locator->duplicatesController() : nullptr;
}

std::shared_ptr<DQDuplicatesLocator> DQScanWindowController::duplicatesFinder() const
{
    return m_scan ? m_scan->locator : nullptr;
}

DQNotificationPoster *DQScanWindowController::notificationPoster() const
{
    if (DQNotificationPoster *registered = DQNotificationPoster::poster())
        return registered;
    return m_services.notificationPoster ? m_services.notificationPoster() : nullptr;
}

// --- statistics events -----------------------------------------------------------------------------

void DQScanWindowController::trackEvent(const QString &category, const QString &action, const QString &label,
                                        qint64 value)
{
    DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, category},
                                                 {BRAnalyticsEventAction, action},
                                                 {BRAnalyticsEventLabel, label},
                                                 {BRAnalyticsEventValue, value}});
}

void DQScanWindowController::trackScanningStats()
{
    QString result = QStringLiteral("Scan Completed");
    if (m_scanResultType == DQScanResultTypeStoppedAndShown)
        result = QStringLiteral("Scan Stop and Show");
    else if (m_scanResultType == DQScanResultTypeInterrupted)
        result = QStringLiteral("Scan Interrupted");
    const ScanFigures figures = currentFigures();
    const quint64 megabytes = figures.size / kBytesPerMegabyte;
    const QString sizeLabel = DQStringFormat::format(QStringLiteral("%ld MB"), {megabytes});

    trackEvent(QStringLiteral("Scan"), result, QString());
    trackEvent(QStringLiteral("Scan"), result + QStringLiteral(" / Total Found Size"), sizeLabel, qint64(megabytes));
    if (!m_firstScanEventSent && m_services.applicationLaunchCount && m_services.applicationLaunchCount() == 1) {
        m_firstScanEventSent = true;
        trackEvent(QStringLiteral("First Scan"), QStringLiteral("First Scan / Total Found Size"), sizeLabel,
                   qint64(megabytes));
    }
    trackEvent(QStringLiteral("Scan"), result + QStringLiteral(" / Time Elapsed"),
               DQDateAdditions::humanReadableTimeSinceDate(m_scanStartDate));
    trackEvent(QStringLiteral("Scan"), result + QStringLiteral(" / Total Found Items"),
               DQStringFormat::format(QStringLiteral("%ld Duplicates"), {figures.groups}), qint64(figures.groups));
}

// --- buttons ---------------------------------------------------------------------------------------

void DQScanWindowController::setStopButtonNewScan()
{
    setButtonTexts(m_stopButton, QStringLiteral("ButtonTitle_NewScan"), QStringLiteral("ButtonToolTip_NewScan"));
    m_stopButtonCancels = false;
}

void DQScanWindowController::setStopButtonCancel()
{
    setButtonTexts(m_stopButton, QStringLiteral("ButtonTitle_CancelScan"), QStringLiteral("ButtonToolTip_CancelScan"));
    m_stopButtonCancels = true;
}

bool DQScanWindowController::isButtonIn(const QAbstractButton *button)
{
    return button && !button->property(kAwayProperty).toBool();
}

void DQScanWindowController::pushButtonAway(QAbstractButton *button, const QPoint &home, int awayOffset, bool away,
                                            bool changeEnabled)
{
    button->setProperty(kAwayProperty, away);
    // A button on its way out takes no clicks, wherever it still shows.
    button->setAttribute(Qt::WA_TransparentForMouseEvents, away);
    if (changeEnabled)
        button->setEnabled(!away);

    const QPoint target = away ? home + QPoint(awayOffset, 0) : home;
    auto *previous = button->findChild<QPropertyAnimation *>(QLatin1String(kMoveAnimationName));
    if (previous) {
        previous->setObjectName(QString());
        previous->stop();
    }
    auto *move = new QPropertyAnimation(button, "pos", button);
    move->setObjectName(QLatin1String(kMoveAnimationName));
    move->setDuration(kButtonMoveMilliseconds);
    move->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
    move->setEndValue(target);
    move->start(QAbstractAnimation::DeleteWhenStopped);
    DQViewAlpha::animateAlphaValue(button, away ? 0 : 1, kButtonMoveMilliseconds);
}

void DQScanWindowController::pushPlusButtonAway(bool away)
{
    pushButtonAway(m_plusButton, m_plusButtonOrigin, kPlusButtonAwayOffset, away, true);
}

void DQScanWindowController::pushStopButtonAway(bool away)
{
    pushButtonAway(m_stopButton, m_stopButtonOrigin, kStopButtonAwayOffset, away, false);
}

void DQScanWindowController::pushResultsButtonAway(bool away)
{
    pushButtonAway(m_showResultsButton, m_showResultsButtonOrigin, kResultsButtonAwayOffset, away, true);
}

void DQScanWindowController::pushStartScanButtonAway(bool away)
{
    pushButtonAway(m_startScanButton, m_startScanButtonOrigin, kStartButtonAwayOffset, away, true);
}
