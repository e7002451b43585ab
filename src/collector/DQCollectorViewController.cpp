/*
 * Runs the collector: it slides the overlay in over the results, hands the removal to its helper
 * and slides everything out again. showHideCollector is the one toggle behind opening and closing,
 * and the steps that follow it run as delayed callbacks of the animator. Two members keep those
 * steps in order: m_animationInProgress turns away a toggle while pieces move, and m_generation
 * lets a late callback see that it belongs to an earlier toggle. Closing drops the removed files
 * from the result store when m_needRefreshing is set, then tells observers. List actions, removal
 * and summary live in objects of their own, which this class creates, connects and forwards to.
 */
#include "collector/DQCollectorViewController.h"

#include "collector/DQCleanupSummary.h"
#include "collector/DQCleanupSummaryPanel.h"
#include "collector/DQCollectorAnimator.h"
#include "collector/DQCollectorListActions.h"
#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorOverlay.h"
#include "collector/DQCollectorRemoval.h"
#include "collector/DQCollectorShadowView.h"
#include "collector/DQCollectorTexts.h"
#include "collector/DQJunkWindow.h"
#include "collector/DQOutlineView.h"
#include "collector/DQPrinterView.h"
#include "collector/DQShredderButton.h"
#include "collector/DQShredderView.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQSelectionType.h"
#include "engine/DQSizeText.h"
#include "engine/services/DQDateAdditions.h"
#include "platform/DQBackground.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQUserDefaults.h"
#include "results/DQResultsViewController.h"
#include "scan-window/DQCollectorTotals.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQResultsSet.h"
#include "scan-window/DQScanWindowAnalytics.h"
#include "scan-window/DQScanWindowController.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQWindowState.h"
#include "selection/DQSelectingController.h"
#include "shell/OVAchievementsController.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Shared by all collectors of the process, so the first clean-up is looked at once per run of the
// program and not once per window.
std::atomic<bool> firstCleanupChecked{false};

// Posted by closingStep after the store has dropped its removed files, so observers that read the
// store find them gone.
const QString collectorDidUpdateRemovedFiles = QStringLiteral("CollectorDidUpdateRemovedFiles");

} // namespace

DQCollectorViewController::DQCollectorViewController(const DQCollectorContext &context, DQCollectorServices services,
                                                     QObject *parent)
    : QObject(parent)
    , m_store(context.store)
    , m_selecting(context.selecting)
    , m_totals(context.totals)
    , m_window(context.window)
    , m_controller(context.controller)
    , m_results(context.results)
    , m_services(std::move(services))
    , m_listModel(new DQCollectorListModel(true, this))
    , m_failedModel(new DQCollectorListModel(false, this))
    , m_animator(new DQCollectorAnimator(this))
{
    // Either view may be null when the context lacks its owner. The collector can still be built
    // then, but showHideCollector does nothing while the overlay has no host or frame view.
    QWidget *host = m_results ? m_results->view() : nullptr;
    QWidget *frameView = m_window ? m_window->frameView() : nullptr;
    m_overlay = new DQCollectorOverlay(host, frameView, m_listModel, m_failedModel, this);
    m_summary = new DQCleanupSummary(this);
    m_removal = new DQCollectorRemoval(this, context.store);
    // The overlay and the summary must exist by now, because they send the signals. m_listActions
    // may still be missing: the lambdas read it through this when a click arrives, not when they
    // are connected.
    connectViews();
    m_listActions = new DQCollectorListActions(this);
    // The callback captures this, so the id is kept and the destructor removes the observer.
    m_observers.append(DQNotificationCenter::defaultCenter().addObserver(
        DQCollectorShadowView::hideCollectorNotification(), nullptr, this,
        [this](const DQNotification &) { showHideCollector(nullptr); }));
    if (m_totals)
        connect(m_totals, &DQCollectorTotals::countChanged, this, [this] { m_listActions->marksChanged(); });
    if (m_window)
        m_window->installEventFilter(this);
    // Quick Look is wired up only for this results class. With another one the two signals are
    // still emitted but reach no panel from here.
    if (auto *results = dynamic_cast<DQResultsViewController *>(m_results)) {
        results->setQLDataSource(this);
        connect(this, &DQCollectorViewController::quickLookToggleRequested, results,
                &DQResultsViewController::showQuickLook);
        connect(this, &DQCollectorViewController::quickLookSelectionChanged, results,
                &DQResultsViewController::reloadQuickLook);
    }
}

DQCollectorViewController::~DQCollectorViewController()
{
    // The observers go first, so no notification can call into a collector that is being torn
    // down. The results view may live longer than the collector and must not keep it as its data
    // source.
    for (const DQNotificationCenter::ObserverId id : std::as_const(m_observers))
        DQNotificationCenter::defaultCenter().removeObserver(id);
    if (auto *results = dynamic_cast<DQResultsViewController *>(m_results))
        results->setQLDataSource(nullptr);
    // The removal goes first: its run must not report to a half-destroyed collector.
    delete m_removal;
    m_removal = nullptr;
}

std::unique_ptr<DQCollectorSet> DQCollectorViewController::create(const DQCollectorContext &context)
{
    DQCollectorServices services = DQCollectorServices::standard();
    // A launch count supplied by the window's controller wins over the stored one, so both judge a
    // first launch by the same number.
    if (context.controller && context.controller->services().applicationLaunchCount)
        services.launchCount = context.controller->services().applicationLaunchCount;
    return std::make_unique<DQCollectorViewController>(context, std::move(services));
}

void DQCollectorViewController::resetFirstCleanupCheckForTesting()
{
    firstCleanupChecked = false;
}

void DQCollectorViewController::connectViews()
{
    DQOutlineView *table = m_overlay->filesToRemoveTable();
    connect(m_overlay->shreddButton(), &QAbstractButton::clicked, this,
            [this] { m_removal->shreddList(m_overlay->shreddButton()); });
    connect(m_overlay->listCloseButton(), &QAbstractButton::clicked, this, [this] {
        // The button's shortcut is Escape; a key press reaches it as a click without a mouse.
        closeButtonAction(!(QGuiApplication::mouseButtons() & Qt::LeftButton) &&
                          !m_overlay->listCloseButton()->underMouse());
    });
    connect(m_overlay->closeCollectorButton(), &QAbstractButton::clicked, this, [this] { closeButtonAction(); });
    connect(m_overlay->putBackButton(), &QAbstractButton::clicked, this, [this] { m_listActions->putBack(); });
    connect(m_overlay->backToResultsFailed(), &QAbstractButton::clicked, this, [this] { doneButtonAction(); });
    connect(m_summary, &DQCleanupSummary::closeClicked, this, [this] { closeButtonAction(); });
    connect(m_summary, &DQCleanupSummary::shareClicked, this, [this] { twitterAction(m_summary->socialView()); });
    // One button serves two ends. The summary decides which applies when it is clicked, so the
    // action is asked for here and not fixed when connecting.
    connect(m_summary, &DQCleanupSummary::doneClicked, this, [this] {
        if (m_summary->doneAction() == DQCleanupSummary::DoneAction::NewScan)
            newScan();
        else
            doneButtonAction();
    });
    connect(table, &DQOutlineView::showQuickLook, this, &DQCollectorViewController::showQuickLook);
    // The put-back column acts as a button in each row; a click in another column gets no response
    // from this handler.
    connect(table, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == DQCollectorListModel::PutBackColumn)
            m_listActions->removeFileFromCollector(index.row());
    });
    // The connection belongs to the selection model the table has now. Giving the table another
    // model later would create a new selection model, and this would have to be connected again.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DQCollectorViewController::quickLookSelectionChanged);
}

// --- the model ------------------------------------------------------------------------------------

quint64 DQCollectorViewController::count() const
{
    return m_totals ? m_totals->count() : 0;
}

quint64 DQCollectorViewController::size() const
{
    return m_totals ? m_totals->size() : 0;
}

void DQCollectorViewController::setCollectorExpandedChanged(std::function<void(bool)> callback)
{
    m_expandedChanged = std::move(callback);
}

void DQCollectorViewController::setCollectorExpanded(bool expanded)
{
    // An unchanged value returns before anybody is told, so observers hear only of real changes.
    // Otherwise the key-value pair encloses the assignment, and the signal and then the callback
    // follow once the new value can be read.
    if (m_collectorExpanded == expanded)
        return;
    willChangeValueForKey(collectorExpandedKey());
    m_collectorExpanded = expanded;
    didChangeValueForKey(collectorExpandedKey());
    Q_EMIT collectorExpandedChanged(expanded);
    if (m_expandedChanged)
        m_expandedChanged(expanded);
}

void DQCollectorViewController::setWindowState(int state)
{
    if (m_controller)
        m_controller->setWindowState(DQWindowState(state));
}

void DQCollectorViewController::setWindowButtonEnabled(int flag, bool enabled)
{
    if (!m_window)
        return;
    const auto bit = DQMainWindow::StyleMask(DQMainWindow::StyleMaskFlag(flag));
    // Sets or clears the one bit and keeps the rest of the mask: with bits 1 and 2 set, disabling
    // 2 leaves 1, and enabling it again gives both.
    m_window->setStyleMask(enabled ? (m_window->styleMask() | bit) : (m_window->styleMask() & ~bit));
}

bool DQCollectorViewController::removalRunning() const
{
    return m_removal->shredInProgress();
}

bool DQCollectorViewController::shredInProgress() const
{
    return m_removal->shredInProgress();
}

QDateTime DQCollectorViewController::cleanStartDate() const
{
    return m_removal->cleanStartDate();
}

qint64 DQCollectorViewController::errorFilesCount() const
{
    return m_removal->errorFilesCount();
}

quint64 DQCollectorViewController::failedSize() const
{
    return m_removal->failedSize();
}

const QList<std::shared_ptr<DQFile>> &DQCollectorViewController::failedFiles() const
{
    return m_removal->failedFiles();
}

bool DQCollectorViewController::iPhotoWasLaunched() const
{
    return m_removal->iPhotoWasLaunched();
}

bool DQCollectorViewController::iTunesWasLaunched() const
{
    return m_removal->iTunesWasLaunched();
}

void DQCollectorViewController::setLibraryApplicationsLaunched(bool iPhoto, bool iTunes)
{
    m_removal->setLibraryApplicationsLaunched(iPhoto, iTunes);
}

DQJunkWindow *DQCollectorViewController::junkWindow() const
{
    return m_removal->junkWindow();
}

void DQCollectorViewController::putBack(QObject *sender)
{
    Q_UNUSED(sender);
    m_listActions->putBack();
}

DQCollectorTotals *DQCollectorViewController::totals() const
{
    return m_totals;
}

void DQCollectorViewController::shreddList(QObject *sender)
{
    m_removal->shreddList(sender);
}

void DQCollectorViewController::stopRemoval(std::function<void()> idle)
{
    m_removal->stopRemoval(std::move(idle));
}

DQMainWindow *DQCollectorViewController::window() const
{
    return m_window;
}

// --- opening and closing --------------------------------------------------------------------------

void DQCollectorViewController::showHideCollector(QObject *sender)
{
    Q_UNUSED(sender);
    // A toggle during an animation is dropped, not queued. The flag is raised below and lowered by
    // layoutList after opening or by removeViews after closing, so a path that skips both would
    // leave the collector stuck.
    if (m_animationInProgress || !m_overlay->hostView() || !m_overlay->frameView())
        return;
    firstCleanupCheck();
    // A removal may have changed the button since the last toggle, so its icon, text and tooltip
    // are set anew each time.
    DQShredderButton *button = m_overlay->shreddButton();
    button->setShouldDrawTrashIcon(true);
    button->setText(DQCollectorTexts::buttonText("ButtonTitle_Remove"));
    button->setToolTip(DQCollectorTexts::buttonText("ButtonToolTip_Remove"));
    closePreviewPanel();
    const bool opening = !m_collectorExpanded;
    // Makes callbacks still waiting from an earlier toggle stale. It must come before
    // openCollector and closeCollector, which capture the new number for their own delayed steps.
    ++m_generation;
    m_animationInProgress = true;
    m_overlay->shadowView()->setMouseDownAllowed(true);
    if (opening)
        openCollector();
    else
        closeCollector();
    // The flag flips while the pieces are still moving, so "expanded" means the direction taken
    // and not the end of the animation. Observers are told after the views have been placed or
    // sent off.
    setCollectorExpanded(opening);
    DQLog::write(QStringLiteral("Collector count = %1 size = %2").arg(count()).arg(DQSizeText::stringWithSize(size())));
}

void DQCollectorViewController::restingPositions()
{
    // Puts the pieces where they rest in an open collector, at once and without animation.
    // openCollector moves them away from here to their starting points, and relayoutOpenViews uses
    // it to follow a new window size.
    m_overlay->printerTop()->setGeometry(m_overlay->frameOfPrinterTop(true));
    m_overlay->printerBottom()->setGeometry(m_overlay->frameOfPrinterTop(false));
    m_overlay->shredderTop()->setGeometry(m_overlay->frameOfShredderTop(true));
    m_overlay->shredderBottom()->setGeometry(m_overlay->frameOfShredderTop(false));
    m_overlay->shreddButton()->setGeometry(m_overlay->frameOfShredderButton());
}

void DQCollectorViewController::openCollector()
{
    DQLog::write(QStringLiteral("Openning collector"));
    QWidget *host = m_overlay->hostView();
    QWidget *frameView = m_overlay->frameView();
    QWidget *container = m_overlay->superPuperView();
    QWidget *list = m_overlay->collectorList();
    // The list is filled from the store on each opening, as closingStep empties it.
    m_listModel->setContent(duplicatesController());
    m_overlay->shreddButton()->setEnabled(true);

    DQCollectorShadowView *shadow = m_overlay->shadowView();
    // Reparenting hides a widget, so show() has to come after setParent(); the same holds for the
    // container, which is shown further down once its pieces are placed.
    shadow->setParent(host);
    shadow->setGeometry(m_overlay->shadowFrame());
    shadow->setLayerOpacity(0);
    shadow->show();
    shadow->raise();
    container->setParent(frameView);
    container->setGeometry(frameView->rect());

    // Where the pieces start from, out of sight: the shredder below the window, the printer above it.
    restingPositions();
    // The button starts lower by the height of both shredder pieces. With a container 600 high and
    // pieces of 40 and 60, the top piece starts at 600, the bottom one at 640 and the button 100
    // below its resting place.
    const int shredderDrop = m_overlay->shredderTop()->height() + m_overlay->shredderBottom()->height();
    m_overlay->shredderTop()->move(0, container->height());
    m_overlay->shredderBottom()->move(0, container->height() + m_overlay->shredderTop()->height());
    m_overlay->printerTop()->move(m_overlay->printerTop()->pos() - QPoint(0, DQCollectorOverlay::kPrinterRise));
    m_overlay->printerBottom()->move(m_overlay->printerBottom()->pos() - QPoint(0, DQCollectorOverlay::kPrinterRise));
    m_overlay->shreddButton()->move(m_overlay->shreddButton()->pos() + QPoint(0, shredderDrop));
    const QRect listFrame = m_overlay->frameOfCollectorList();
    list->setGeometry(listFrame);
    // The list waits above its place by its own height plus 40: a frame at y 100 with a height of
    // 300 starts at -240, so its lower edge is at 60.
    list->move(listFrame.x(), listFrame.y() - listFrame.height() - 40);
    DQViewAlpha::setAlphaValue(list, 0);
    list->show();
    // The list comes out of the printer and goes into the shredder: both pieces lie over it.
    list->lower();
    m_overlay->errorsList()->hide();
    container->show();
    container->raise();

    // Captured by value, so that the delayed step compares the number of this opening with the
    // current one.
    const quint64 generation = m_generation;
    m_animator->after(kLayoutDelayMs, [this, generation] { layoutCollector(generation); });

    countDuplicates();
    setWindowState(DQWindowStateCollectorOpen);
    // The window cannot be closed by its button while the collector is open; closingStep gives the
    // button back.
    setWindowButtonEnabled(DQMainWindow::Closable, false);
    if (m_window)
        m_window->makeInfoPanelVisible(false);
    // Focus first: taking the focus would otherwise make the first row current and selected.
    m_overlay->filesToRemoveTable()->setFocus();
    m_overlay->filesToRemoveTable()->selectionModel()->clear();
}

void DQCollectorViewController::layoutCollector(quint64 generation)
{
    if (generation != m_generation)
        return;
    // Without a start value the animation begins at the present opacity, which is 0 after
    // openCollector. It deletes itself when it stops, so no pointer to it may be kept.
    auto *fade = new QPropertyAnimation(m_overlay->shadowView(), "layerOpacity", m_overlay->shadowView());
    fade->setDuration(DQCollectorAnimator::kDefaultMs);
    fade->setEndValue(kShadowOpacity);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    DQViewAlpha::animateAlphaValue(m_overlay->collectorList(), 0.99, DQCollectorAnimator::kDefaultMs);
    // From here the pieces travel from their hidden starting points to the same frames that
    // restingPositions uses. The frames are computed again, so a resize since the opening is taken
    // into account.
    m_animator->moveTo(m_overlay->printerTop(), m_overlay->frameOfPrinterTop(true).topLeft(),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->printerBottom(), m_overlay->frameOfPrinterTop(false).topLeft(),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->shredderTop(), m_overlay->frameOfShredderTop(true).topLeft(),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->shredderBottom(), m_overlay->frameOfShredderTop(false).topLeft(),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->shreddButton(), m_overlay->frameOfShredderButton().topLeft(),
                       DQCollectorAnimator::kDefaultMs);
    // The list drops only after its own delay, and the generation is passed on so that layoutList
    // can make the same check.
    m_animator->after(kListDropDelayMs, [this, generation] { layoutList(generation); });
}

void DQCollectorViewController::layoutList(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_removal->setListMoveDurationMs(kListDropMs);
    m_animator->moveTo(m_overlay->collectorList(), m_overlay->frameOfCollectorList().topLeft(), kListDropMs);
    // Lowered as the drop begins, not when it has ended, so the collector can already be closed
    // while the list is still coming down.
    m_animationInProgress = false;
}

void DQCollectorViewController::closeCollector()
{
    DQLog::write(QStringLiteral("Closing collector"));
    const quint64 generation = m_generation;
    // Lifts a list by its height plus 30, so one at y 100 with a height of 300 ends at -230. The
    // results are refreshed and the other views sent off only when the lift has ended, and only if
    // no later toggle has taken over.
    const auto slideAway = [this, generation](QWidget *list) {
        m_animator->moveTo(list, list->pos() - QPoint(0, list->height() + 30), kListLiftMs, [this, generation] {
            if (generation != m_generation)
                return;
            closingStep();
            hideViewsAfterCollector();
        });
    };
    QWidget *list = m_overlay->collectorList();
    // Three cases: the list of files is still visible, the list of failed files is shown instead,
    // or neither is there to lift. In the last case the closing steps run at once, within the call
    // to showHideCollector.
    if (!list->isHidden() && DQViewAlpha::alphaValue(list) > 0) {
        slideAway(list);
    } else if (m_removal->errorFilesCount() > 0 && !m_overlay->errorsList()->isHidden()) {
        slideAway(m_overlay->errorsList());
    } else {
        closingStep();
        hideViewsAfterCollector();
    }
}

void DQCollectorViewController::closingStep()
{
    // Undoes what openCollector did to the window: state, close button and info panel.
    setWindowState(DQWindowStateResultsShown);
    setWindowButtonEnabled(DQMainWindow::Closable, true);
    if (m_window)
        m_window->makeInfoPanelVisible(true);
    m_overlay->filesToRemoveTable()->clearFocus();
    m_listModel->clear();
    // Without a removal to account for, closing leaves the store alone and posts nothing.
    if (!m_needRefreshing)
        return;
    // Once per removal: the files it removed leave the results.
    if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController())
        store->removeDeletedFiles();
    // Cleared before the post, so an observer that leads back here cannot cause a second refresh.
    m_needRefreshing = false;
    DQNotificationCenter::defaultCenter().post(collectorDidUpdateRemovedFiles);
}

void DQCollectorViewController::hideViewsAfterCollector()
{
    // Starts from the present opacity, so a layer that was still fading in turns back without a
    // jump.
    auto *fade = new QPropertyAnimation(m_overlay->shadowView(), "layerOpacity", m_overlay->shadowView());
    fade->setDuration(DQCollectorAnimator::kDefaultMs);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    const int height = m_overlay->superPuperView()->height();
    const int top = m_overlay->shredderTop()->height();
    const int bottom = m_overlay->shredderBottom()->height();
    // The way out mirrors the way in: with a container 600 high and shredder pieces of 40 and 60,
    // they go to 600 and 640 while the button moves down by 100.
    m_animator->moveTo(m_overlay->shredderTop(), QPoint(m_overlay->shredderTop()->x(), height),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->shredderBottom(), QPoint(m_overlay->shredderBottom()->x(), height + top),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->shreddButton(), m_overlay->shreddButton()->pos() + QPoint(0, top + bottom),
                       DQCollectorAnimator::kDefaultMs);
    // The target is taken from the resting frame and not from the piece's present place, so a
    // piece caught on its way still ends exactly one rise above its rest.
    for (const bool printerTop : {true, false}) {
        DQPrinterView *piece = printerTop ? m_overlay->printerTop() : m_overlay->printerBottom();
        m_animator->moveTo(
            piece, QPoint(piece->x(), m_overlay->frameOfPrinterTop(printerTop).y() - DQCollectorOverlay::kPrinterRise),
            DQCollectorAnimator::kDefaultMs);
    }
    // The summary fades out along with the other views only when no file failed; otherwise it
    // stays until removeViews takes it away.
    if (m_removal->errorFilesCount() == 0)
        m_summary->fadeOut();
    const quint64 generation = m_generation;
    m_animator->after(kRemoveViewsDelayMs, [this, generation] { removeViews(generation); });
}

void DQCollectorViewController::removeViews(quint64 generation)
{
    if (generation != m_generation)
        return;
    // Hidden and detached, the two views no longer belong to the window's widgets and would not be
    // deleted with them. The next opening puts them back under their parents.
    m_overlay->shadowView()->hide();
    m_overlay->shadowView()->setParent(nullptr);
    m_overlay->superPuperView()->hide();
    m_overlay->superPuperView()->setParent(nullptr);
    m_summary->removeSocialView();
    // Lowered last: only now may the collector be opened again.
    m_animationInProgress = false;
}

bool DQCollectorViewController::eventFilter(QObject *watched, QEvent *event)
{
    // An event filter runs before the window itself handles the resize, so the frame view may
    // still have its old size. The layout is therefore put off until the event has been dealt
    // with.
    if (watched == m_window && event->type() == QEvent::Resize && m_collectorExpanded)
        DQMainThread::runAfter(this, 0, [this] { relayoutOpenViews(); });
    // The event is not consumed here; the window must still get its resize.
    return QObject::eventFilter(watched, event);
}

void DQCollectorViewController::relayoutOpenViews()
{
    // The window changed size while open (full screen in or out, a resize): the overlay follows.
    if (!m_collectorExpanded || !m_overlay->frameView())
        return;
    // The two enclosing views follow even during an animation. The pieces inside are left alone
    // then, because placing them directly would interfere with their running moves.
    m_overlay->shadowView()->setGeometry(m_overlay->shadowFrame());
    m_overlay->superPuperView()->setGeometry(m_overlay->frameView()->rect());
    if (m_animationInProgress)
        return;
    restingPositions();
    const QRect listFrame = m_overlay->frameOfCollectorList();
    QWidget *list = m_overlay->collectorList();
    // During a removal the list travels into the shredder, so its y belongs to that movement. Only
    // its x and size follow the window; resetting y would make the list jump back to its start.
    if (m_removal->shredInProgress())
        list->setGeometry(listFrame.x(), list->y(), listFrame.width(), listFrame.height());
    else
        list->setGeometry(listFrame);
    if (!m_overlay->errorsList()->isHidden())
        m_overlay->errorsList()->setGeometry(listFrame);
    if (m_summary->panelShown())
        m_summary->socialView()->setGeometry(m_summary->achievementsRectWithInfo(m_summary->stripShown()));
}

// --- first clean-up ------------------------------------------------------------------------------

std::pair<QString, int> DQCollectorViewController::firstCleanupSelection(const QList<int> &selectionTypes)
{
    // Sorts the marks into two kinds, where weak and strong count as manual. For example, one auto
    // and one weak mark give "Both" and 3, and auto marks alone give "Auto" and 2. An empty list
    // or one with only other types falls through to "Manual" and 1.
    bool automatic = false;
    bool manual = false;
    for (const int type : selectionTypes) {
        automatic = automatic || type == DQSelectionTypeAuto;
        manual =
            manual || type == DQSelectionTypeManual || type == DQSelectionTypeWeak || type == DQSelectionTypeStrong;
    }
    if (automatic && manual)
        return {QStringLiteral("Both"), 3};
    if (automatic)
        return {QStringLiteral("Auto"), 2};
    return {QStringLiteral("Manual"), 1};
}

void DQCollectorViewController::firstCleanupCheck()
{
    // The exchange uses up the check for this process whatever follows, so the launch count is
    // asked for once at most, and later openings return here.
    if (firstCleanupChecked.exchange(true))
        return;
    if (!m_services.launchCount || m_services.launchCount() != 1)
        return;
    // Decimal megabytes, rounded down: 1,999,999 bytes are reported as 1 MB.
    const qint64 megabytes = qint64(size() / 1000000);
    DQCollectorTexts::track("First Cleanup", "First Cleanup / Total Selected Size",
                            QStringLiteral("%1 MB").arg(megabytes), megabytes);
    const std::shared_ptr<DQDuplicatesController> store = duplicatesController();
    if (!store)
        return;
    auto files = store->allFiles();
    // The lambda owns its list of shared pointers and captures no this, so the files stay alive
    // and the collector may be destroyed while the pool works through them.
    DQBackground::runOnGlobalPool([files = std::move(files)] {
        QList<int> types;
        types.reserve(qsizetype(files.size()));
        for (const std::shared_ptr<DQFile> &file : files)
            types.append(file->selectionType());
        const auto [label, value] = firstCleanupSelection(types);
        DQCollectorTexts::track("First Cleanup", "First Cleanup / Selection", label, value);
    });
}

// --- the list --------------------------------------------------------------------------------------

void DQCollectorViewController::countDuplicates()
{
    // Counts from the store itself and not from the totals: files marked for removal and not yet
    // removed, by their size on disk. If two files of 10 MB are marked and one of them is already
    // gone, the label shows one file and 10 MB.
    quint64 files = 0;
    quint64 bytes = 0;
    if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController()) {
        for (const std::shared_ptr<DQGroup> &group : store->allDuplicatesGroups()) {
            for (const std::shared_ptr<DQFile> &file : group->childrenSnapshot()) {
                if (file->needToRemove() && !file->wasRemoved()) {
                    ++files;
                    bytes += file->sizeOnDisk();
                }
            }
        }
    }
    // The size text comes first and the number of files second; the localized format has to expect
    // them in this order.
    m_overlay->totalDuplicatesLabel()->setText(DQLocalizedStrings::format(
        QStringLiteral("TextFieldString_DuplicatesAmountAndSize"), QStringLiteral("Localizable"),
        QVariantList{DQSizeText::stringWithSize(bytes), qint64(files)}));
}

// --- the buttons ---------------------------------------------------------------------------------

void DQCollectorViewController::closeButtonAction(bool fromKeyboard)
{
    // A valid start date means that a removal was begun, so closing counts as finishing it;
    // without one it is a cancel, told apart by key or button. The event must be sent before the
    // toggle, which flips m_collectorExpanded.
    if (m_collectorExpanded) {
        if (m_removal->cleanStartDate().isValid())
            DQCollectorTexts::track("Cleanup Complete", "Done");
        else
            DQCollectorTexts::track("Deletion Summary", "Cancel",
                                    fromKeyboard ? QStringLiteral("ESC") : QStringLiteral("Close"));
    }
    showHideCollector(nullptr);
}

void DQCollectorViewController::doneButtonAction()
{
    DQCollectorTexts::track("Cleanup Complete", "Done");
    // This is a toggle and closes only because the button is reached while the collector is open.
    // Called on a closed collector it would open it.
    showHideCollector(nullptr);
}

void DQCollectorViewController::closeSocialWindow()
{
    // Takes the panel away at once instead of letting it fade. removeViews calls this again at the
    // end, so it must bear a second call.
    m_summary->removeSocialView();
    showHideCollector(nullptr);
}

void DQCollectorViewController::newScan()
{
    DQCollectorTexts::track("Cleanup Complete", "New Scan");
    // A new scan replaces the result store: nothing to drop, nothing to tell.
    m_needRefreshing = false;
    // The flag above has to be cleared first, because closing with no list to lift runs
    // closingStep before this call returns.
    closeSocialWindow();
    // The window's controller may be destroyed during the delay; the guarded pointer then becomes
    // null and the scan is skipped.
    QPointer<DQScanWindowController> controller(m_controller);
    m_animator->after(kNewScanDelayMs, [controller] {
        if (controller)
            controller->forceNewScan(nullptr);
    });
    // The reminder is scheduled right away and does not wait for the new scan to start.
    if (m_services.scheduleCleanReminder)
        m_services.scheduleCleanReminder();
}

void DQCollectorViewController::twitterAction(QObject *sender)
{
    DQCollectorTexts::track("Cleanup Complete", "Share");
    // The click is counted even without a share hook. The size is the one the achievements
    // controller holds for the last run, not the current selection.
    if (m_services.share)
        m_services.share(sender, m_summary->achievementsController()->lastTimeSize(), m_removal->iPhotoWasLaunched(),
                         m_removal->iTunesWasLaunched());
}

void DQCollectorViewController::backToScan()
{
    // Hands over once; the scan window does the rest.
    if (m_controller)
        m_controller->backToScan(this);
}

// --- Quick Look -----------------------------------------------------------------------------------

QList<std::shared_ptr<DQFile>> DQCollectorViewController::objectsForQuickLook() const
{
    QList<std::shared_ptr<DQFile>> files;
    // selectedRows() gives one index for each fully selected row, so a file is not listed once per
    // column. A row for which the model has no file is skipped, so the result may be shorter than
    // the selection.
    for (const QModelIndex &index : m_overlay->filesToRemoveTable()->selectionModel()->selectedRows()) {
        if (std::shared_ptr<DQFile> file = m_listModel->fileAt(index.row()))
            files.append(std::move(file));
    }
    return files;
}

QAbstractItemView *DQCollectorViewController::tableViewForQuickLook() const
{
    return m_overlay->filesToRemoveTable();
}

void DQCollectorViewController::showQuickLook()
{
    // With nothing selected there is no file to preview, so the panel is not toggled.
    if (!m_overlay->filesToRemoveTable()->selectionModel()->hasSelection())
        return;
    Q_EMIT quickLookToggleRequested();
}

void DQCollectorViewController::closePreviewPanel()
{
    // Called at the start of each toggle, before the list that feeds the panel is filled or
    // cleared.
    if (auto *results = dynamic_cast<DQResultsViewController *>(m_results))
        results->closePreviewPanel();
}

void DQCollectorViewController::removeFinishedWithSize(quint64 size, quint64 files, bool completeRemove, bool stopped)
{
    m_summary->removeFinishedWithSize(size, files, completeRemove, stopped);
}
