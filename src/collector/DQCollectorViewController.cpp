#include "collector/DQCollectorViewController.h"

#include "collector/DQCleanupSummary.h"
#include "collector/DQCleanupSummaryPanel.h"
#include "collector/DQCollectorAnimator.h"
#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorOverlay.h"
#include "collector/DQCollectorShadowView.h"
#include "collector/DQJunkWindow.h"
#include "collector/DQOutlineView.h"
#include "collector/DQPrinterView.h"
#include "collector/DQRemovalEngine.h"
#include "collector/DQShredderButton.h"
#include "collector/DQShredderView.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQSelectionType.h"
#include "engine/DQSizeText.h"
#include "engine/services/DQDateAdditions.h"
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
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

std::atomic<bool> firstCleanupChecked{false};

QString buttonText(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key), QStringLiteral("Buttons"));
}

void track(const char *category, const char *action, const QString &label = QString(), qint64 value = 1)
{
    DQScanWindowAnalytics::trackEvent(QString::fromLatin1(category), QString::fromLatin1(action), label, value);
}

const QString removeHardAnimationsKey = QStringLiteral("RemoveHardAnimations");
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
    QWidget *host = m_results ? m_results->view() : nullptr;
    QWidget *frameView = m_window ? m_window->frameView() : nullptr;
    m_overlay = new DQCollectorOverlay(host, frameView, m_listModel, m_failedModel, this);
    m_summary = new DQCleanupSummary(this);
    m_engine = std::make_unique<DQRemovalEngine>(context.store, this);
    connectViews();
    buildMenus();
    m_observers.append(DQNotificationCenter::defaultCenter().addObserver(
        DQCollectorShadowView::hideCollectorNotification(), nullptr, this,
        [this](const DQNotification &) { showHideCollector(nullptr); }));
    if (m_totals)
        connect(m_totals, &DQCollectorTotals::countChanged, this, [this] { marksChanged(); });
    if (m_window)
        m_window->installEventFilter(this);
    if (auto *results = dynamic_cast<DQResultsViewController *>(m_results)) {
        results->setQlDataSource(this);
        connect(this, &DQCollectorViewController::quickLookToggleRequested, results,
                &DQResultsViewController::showQuickLook);
        connect(this, &DQCollectorViewController::quickLookSelectionChanged, results,
                &DQResultsViewController::reloadQuickLook);
    }
}

DQCollectorViewController::~DQCollectorViewController()
{
    for (const DQNotificationCenter::ObserverId id : std::as_const(m_observers))
        DQNotificationCenter::defaultCenter().removeObserver(id);
    if (auto *results = dynamic_cast<DQResultsViewController *>(m_results))
        results->setQlDataSource(nullptr);
    closeJunkWindow();
    // The engine goes first: its run must not report to a half-destroyed host.
    m_engine.reset();
}

std::unique_ptr<DQCollectorSet> DQCollectorViewController::create(const DQCollectorContext &context)
{
    DQCollectorServices services = DQCollectorServices::standard();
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
            [this] { shreddList(m_overlay->shreddButton()); });
    connect(m_overlay->listCloseButton(), &QAbstractButton::clicked, this, [this] {
        // The button's shortcut is Escape; a key press reaches it as a click without a mouse.
        closeButtonAction(!(QGuiApplication::mouseButtons() & Qt::LeftButton) &&
                          !m_overlay->listCloseButton()->underMouse());
    });
    connect(m_overlay->closeCollectorButton(), &QAbstractButton::clicked, this, [this] { closeButtonAction(); });
    connect(m_overlay->putBackButton(), &QAbstractButton::clicked, this,
            [this] { putBack(m_overlay->putBackButton()); });
    connect(m_overlay->backToResultsFailed(), &QAbstractButton::clicked, this, [this] { doneButtonAction(); });
    connect(m_summary, &DQCleanupSummary::closeClicked, this, [this] { closeButtonAction(); });
    connect(m_summary, &DQCleanupSummary::shareClicked, this, [this] { twitterAction(m_summary->socialView()); });
    connect(m_summary, &DQCleanupSummary::doneClicked, this, [this] {
        if (m_summary->doneAction() == DQCleanupSummary::DoneAction::NewScan)
            newScan();
        else
            doneButtonAction();
    });
    connect(table, &DQOutlineView::showQuickLook, this, &DQCollectorViewController::showQuickLook);
    connect(table, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == DQCollectorListModel::PutBackColumn)
            removeFileFromCollector(index.row());
    });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DQCollectorViewController::quickLookSelectionChanged);
}

void DQCollectorViewController::buildMenus()
{
    const auto popupFor = [this](DQOutlineView *table, QMenu *menu) {
        connect(table, &QWidget::customContextMenuRequested, this, [this, table, menu](const QPoint &position) {
            const QModelIndex index = table->indexAt(position);
            table->setClickedRow(index.isValid() ? index.row() : -1);
            for (QAction *action : menu->actions()) {
                bool hidden = false;
                action->setEnabled(
                    validateMenuItem(action->objectName() == QStringLiteral("dontShowAdAgain"), &hidden));
                action->setVisible(!hidden);
            }
            table->drawContextMenuHighlightForRow(table->clickedRow());
            menu->popup(table->viewport()->mapToGlobal(position));
        });
        connect(menu, &QMenu::aboutToHide, table, [table] { table->drawContextMenuHighlightForRow(-1); });
    };
    m_listMenu = new QMenu(m_overlay->filesToRemoveTable());
    m_listMenu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_KeepFile")), this,
                          [this] { keepFile(); });
    m_listMenu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_ShowInFileManager")), this,
                          [this] { revealInFinder(); });
    popupFor(m_overlay->filesToRemoveTable(), m_listMenu);
    m_failedMenu = new QMenu(m_overlay->failedFilesTable());
    m_failedMenu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_ShowInFileManager")),
                            this, [this] { revealInFinderFailed(); });
    popupFor(m_overlay->failedFilesTable(), m_failedMenu);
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
    if (m_collectorExpanded == expanded)
        return;
    willChangeValueForKey(collectorExpandedKey());
    m_collectorExpanded = expanded;
    didChangeValueForKey(collectorExpandedKey());
    Q_EMIT collectorExpandedChanged(expanded);
    if (m_expandedChanged)
        m_expandedChanged(expanded);
}

void DQCollectorViewController::setShredInProgress(bool inProgress)
{
    if (m_shredInProgress == inProgress)
        return;
    m_shredInProgress = inProgress;
    Q_EMIT shredInProgressChanged(inProgress);
}

void DQCollectorViewController::setLibraryApplicationsLaunched(bool iPhoto, bool iTunes)
{
    m_iPhotoWasLaunched = iPhoto;
    m_iTunesWasLaunched = iTunes;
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
    m_window->setStyleMask(enabled ? (m_window->styleMask() | bit) : (m_window->styleMask() & ~bit));
}

DQMainWindow *DQCollectorViewController::window() const
{
    return m_window;
}

QMenu *DQCollectorViewController::listMenu() const
{
    return m_listMenu;
}

QMenu *DQCollectorViewController::failedListMenu() const
{
    return m_failedMenu;
}

QWidget *DQCollectorViewController::putBackAlert() const
{
    return m_putBackAlert;
}

DQJunkWindow *DQCollectorViewController::junkWindow() const
{
    return m_junkWindow;
}

// --- opening and closing --------------------------------------------------------------------------

void DQCollectorViewController::showHideCollector(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_animationInProgress || !m_overlay->hostView() || !m_overlay->frameView())
        return;
    firstCleanupCheck();
    DQShredderButton *button = m_overlay->shreddButton();
    button->setShouldDrawTrashIcon(true);
    button->setText(buttonText("ButtonTitle_Remove"));
    button->setToolTip(buttonText("ButtonToolTip_Remove"));
    closePreviewPanel();
    const bool opening = !m_collectorExpanded;
    ++m_generation;
    m_animationInProgress = true;
    m_overlay->shadowView()->setMouseDownAllowed(true);
    if (opening)
        openCollector();
    else
        closeCollector();
    setCollectorExpanded(opening);
    DQLog::write(QStringLiteral("Collector count = %1 size = %2").arg(count()).arg(DQSizeText::stringWithSize(size())));
}

void DQCollectorViewController::restingPositions()
{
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
    m_listModel->setContent(duplicatesController());
    m_overlay->shreddButton()->setEnabled(true);

    DQCollectorShadowView *shadow = m_overlay->shadowView();
    shadow->setParent(host);
    shadow->setGeometry(m_overlay->shadowFrame());
    shadow->setLayerOpacity(0);
    shadow->show();
    shadow->raise();
    container->setParent(frameView);
    container->setGeometry(frameView->rect());

    // Where the pieces start from, out of sight: the shredder below the window, the printer above it.
    restingPositions();
    const int shredderDrop = m_overlay->shredderTop()->height() + m_overlay->shredderBottom()->height();
    m_overlay->shredderTop()->move(0, container->height());
    m_overlay->shredderBottom()->move(0, container->height() + m_overlay->shredderTop()->height());
    m_overlay->printerTop()->move(m_overlay->printerTop()->pos() - QPoint(0, DQCollectorOverlay::kPrinterRise));
    m_overlay->printerBottom()->move(m_overlay->printerBottom()->pos() - QPoint(0, DQCollectorOverlay::kPrinterRise));
    m_overlay->shreddButton()->move(m_overlay->shreddButton()->pos() + QPoint(0, shredderDrop));
    const QRect listFrame = m_overlay->frameOfCollectorList();
    list->setGeometry(listFrame);
    list->move(listFrame.x(), listFrame.y() - listFrame.height() - 40);
    DQViewAlpha::setAlphaValue(list, 0);
    list->show();
    // The list comes out of the printer and goes into the shredder: both pieces lie over it.
    list->lower();
    m_overlay->errorsList()->hide();
    container->show();
    container->raise();

    const quint64 generation = m_generation;
    m_animator->after(kLayoutDelayMs, [this, generation] { layoutCollector(generation); });

    m_overlay->filesToRemoveTable()->clearSelection();
    countDuplicates();
    setWindowState(DQWindowStateCollectorOpen);
    setWindowButtonEnabled(DQMainWindow::Closable, false);
    if (m_window)
        m_window->makeInfoPanelVisible(false);
    m_overlay->filesToRemoveTable()->setFocus();
}

void DQCollectorViewController::layoutCollector(quint64 generation)
{
    if (generation != m_generation)
        return;
    auto *fade = new QPropertyAnimation(m_overlay->shadowView(), "layerOpacity", m_overlay->shadowView());
    fade->setDuration(DQCollectorAnimator::kDefaultMs);
    fade->setEndValue(kShadowOpacity);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    DQViewAlpha::animateAlphaValue(m_overlay->collectorList(), 0.99, DQCollectorAnimator::kDefaultMs);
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
    m_animator->after(kListDropDelayMs, [this, generation] { layoutList(generation); });
}

void DQCollectorViewController::layoutList(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_listMoveMs = kListDropMs;
    m_animator->moveTo(m_overlay->collectorList(), m_overlay->frameOfCollectorList().topLeft(), m_listMoveMs);
    m_animationInProgress = false;
}

void DQCollectorViewController::closeCollector()
{
    DQLog::write(QStringLiteral("Closing collector"));
    const quint64 generation = m_generation;
    const auto slideAway = [this, generation](QWidget *list) {
        m_animator->moveTo(list, list->pos() - QPoint(0, list->height() + 30), kListLiftMs, [this, generation] {
            if (generation != m_generation)
                return;
            closingStep();
            hideViewsAfterCollector();
        });
    };
    QWidget *list = m_overlay->collectorList();
    if (!list->isHidden() && DQViewAlpha::alphaValue(list) > 0) {
        slideAway(list);
    } else if (m_errorFilesCount > 0 && !m_overlay->errorsList()->isHidden()) {
        slideAway(m_overlay->errorsList());
    } else {
        closingStep();
        hideViewsAfterCollector();
    }
}

void DQCollectorViewController::closingStep()
{
    setWindowState(DQWindowStateResultsShown);
    setWindowButtonEnabled(DQMainWindow::Closable, true);
    if (m_window)
        m_window->makeInfoPanelVisible(true);
    m_overlay->filesToRemoveTable()->clearFocus();
    m_listModel->clear();
    if (!m_needRefreshing)
        return;
    // Once per removal: the files it removed leave the results.
    if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController())
        store->removeDeletedFiles();
    m_needRefreshing = false;
    DQNotificationCenter::defaultCenter().post(collectorDidUpdateRemovedFiles);
}

void DQCollectorViewController::hideViewsAfterCollector()
{
    auto *fade = new QPropertyAnimation(m_overlay->shadowView(), "layerOpacity", m_overlay->shadowView());
    fade->setDuration(DQCollectorAnimator::kDefaultMs);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    const int height = m_overlay->superPuperView()->height();
    const int top = m_overlay->shredderTop()->height();
    const int bottom = m_overlay->shredderBottom()->height();
    m_animator->moveTo(m_overlay->shredderTop(), QPoint(m_overlay->shredderTop()->x(), height),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->shredderBottom(), QPoint(m_overlay->shredderBottom()->x(), height + top),
                       DQCollectorAnimator::kDefaultMs);
    m_animator->moveTo(m_overlay->shreddButton(), m_overlay->shreddButton()->pos() + QPoint(0, top + bottom),
                       DQCollectorAnimator::kDefaultMs);
    for (const bool printerTop : {true, false}) {
        DQPrinterView *piece = printerTop ? m_overlay->printerTop() : m_overlay->printerBottom();
        m_animator->moveTo(
            piece, QPoint(piece->x(), m_overlay->frameOfPrinterTop(printerTop).y() - DQCollectorOverlay::kPrinterRise),
            DQCollectorAnimator::kDefaultMs);
    }
    if (m_errorFilesCount == 0)
        m_summary->fadeOut();
    const quint64 generation = m_generation;
    m_animator->after(kRemoveViewsDelayMs, [this, generation] { removeViews(generation); });
}

void DQCollectorViewController::removeViews(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_overlay->shadowView()->hide();
    m_overlay->shadowView()->setParent(nullptr);
    m_overlay->superPuperView()->hide();
    m_overlay->superPuperView()->setParent(nullptr);
    m_summary->removeSocialView();
    m_animationInProgress = false;
}

bool DQCollectorViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize && m_collectorExpanded)
        DQMainThread::runAfter(this, 0, [this] { relayoutOpenViews(); });
    return QObject::eventFilter(watched, event);
}

void DQCollectorViewController::relayoutOpenViews()
{
    // The window changed size while open (full screen in or out, a resize): the overlay follows.
    if (!m_collectorExpanded || !m_overlay->frameView())
        return;
    m_overlay->shadowView()->setGeometry(m_overlay->shadowFrame());
    m_overlay->superPuperView()->setGeometry(m_overlay->frameView()->rect());
    if (m_animationInProgress)
        return;
    restingPositions();
    const QRect listFrame = m_overlay->frameOfCollectorList();
    QWidget *list = m_overlay->collectorList();
    if (m_shredInProgress)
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
    if (firstCleanupChecked.exchange(true))
        return;
    if (!m_services.launchCount || m_services.launchCount() != 1)
        return;
    const qint64 megabytes = qint64(size() / 1000000);
    track("First Cleanup", "First Cleanup / Total Selected Size", QStringLiteral("%1 MB").arg(megabytes), megabytes);
    const std::shared_ptr<DQDuplicatesController> store = duplicatesController();
    if (!store)
        return;
    auto files = store->allFiles();
    QThreadPool::globalInstance()->start([files = std::move(files)] {
        QList<int> types;
        types.reserve(qsizetype(files.size()));
        for (const std::shared_ptr<DQFile> &file : files)
            types.append(file->selectionType());
        const auto [label, value] = firstCleanupSelection(types);
        track("First Cleanup", "First Cleanup / Selection", label, value);
    });
}

// --- the list --------------------------------------------------------------------------------------

void DQCollectorViewController::countDuplicates()
{
    quint64 files = 0;
    quint64 bytes = 0;
    if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController()) {
        for (const std::shared_ptr<DQGroup> &group : store->allDuplicatesGroups()) {
            for (const std::shared_ptr<DQFile> &file : group->childrenSnapshot()) {
                if (file->needToRemove()) {
                    ++files;
                    bytes += file->sizeOnDisk();
                }
            }
        }
    }
    m_overlay->totalDuplicatesLabel()->setText(DQLocalizedStrings::format(
        QStringLiteral("TextFieldString_DuplicatesAmountAndSize"), QStringLiteral("Localizable"),
        QVariantList{DQSizeText::stringWithSize(bytes), qint64(files)}));
}

void DQCollectorViewController::removeFileFromCollector(int row)
{
    track("Deletion Summary", "Remove File from List");
    const std::shared_ptr<DQFile> file = m_listModel->fileAt(row);
    if (!file || !m_selecting)
        return;
    const QModelIndex current = m_overlay->filesToRemoveTable()->currentIndex();
    const bool selected = m_overlay->filesToRemoveTable()->selectionModel()->isRowSelected(row, QModelIndex());
    m_pendingPutBack = PendingPutBack{row, selected || (current.isValid() && current.row() == row), file};
    // The mark changes on the marking queue; the list follows when the totals hear of it.
    m_selecting->deselectItem(file);
}

void DQCollectorViewController::marksChanged()
{
    if (!m_collectorExpanded || m_shredInProgress || m_summary->panelShown() || !m_overlay->errorsList()->isHidden())
        return;
    DQOutlineView *table = m_overlay->filesToRemoveTable();
    const std::shared_ptr<DQFile> selectedBefore = m_listModel->fileAt(table->currentIndex().row());
    m_listModel->rearrangeObjects();
    const std::optional<PendingPutBack> pending = std::exchange(m_pendingPutBack, std::nullopt);
    if (count() == 0 || m_listModel->rowCount() == 0) {
        // Nothing left to show: the overlay closes instead of showing an empty list.
        if (!m_animationInProgress)
            showHideCollector(nullptr);
        return;
    }
    countDuplicates();
    int row = m_listModel->rowOf(selectedBefore);
    // The file that moves up into the put-back file's place takes over its selection.
    if (pending && pending->wasSelected && m_listModel->rowOf(pending->file) == -1)
        row = pending->row < m_listModel->rowCount() ? pending->row : -1;
    if (row >= 0) {
        table->setCurrentIndex(m_listModel->index(row, DQCollectorListModel::NameColumn));
        table->selectionModel()->select(m_listModel->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

std::shared_ptr<DQFile> DQCollectorViewController::clickedFile(bool failedList) const
{
    DQOutlineView *table = failedList ? m_overlay->failedFilesTable() : m_overlay->filesToRemoveTable();
    DQCollectorListModel *model = failedList ? m_failedModel : m_listModel;
    return model->fileAt(table->clickedRow());
}

void DQCollectorViewController::keepFile()
{
    const int row = m_overlay->filesToRemoveTable()->clickedRow();
    if (m_listModel->fileAt(row))
        removeFileFromCollector(row);
}

void DQCollectorViewController::revealInFinder()
{
    if (const std::shared_ptr<DQFile> file = clickedFile(false); file && m_services.revealInFileManager)
        m_services.revealInFileManager(file->path());
}

void DQCollectorViewController::revealInFinderFailed()
{
    if (const std::shared_ptr<DQFile> file = clickedFile(true); file && m_services.revealInFileManager)
        m_services.revealInFileManager(file->path());
}

void DQCollectorViewController::revealInFinderAction(int row)
{
    if (const std::shared_ptr<DQFile> file = m_listModel->fileAt(row); file && m_services.revealInFileManager)
        m_services.revealInFileManager(file->path());
}

bool DQCollectorViewController::validateMenuItem(bool isDontShowAdAgain, bool *hidden) const
{
    if (isDontShowAdAgain) {
        if (hidden)
            *hidden = m_iPhotoWasLaunched;
        return !m_iPhotoWasLaunched;
    }
    if (hidden)
        *hidden = false;
    const auto valid = [](const DQOutlineView *table, const DQCollectorListModel *model) {
        return table->clickedRow() >= 0 && table->clickedRow() < model->rowCount();
    };
    return valid(m_overlay->filesToRemoveTable(), m_listModel) || valid(m_overlay->failedFilesTable(), m_failedModel);
}

bool DQCollectorViewController::validateMenuItem(const QAction *item) const
{
    return validateMenuItem(item && item->objectName() == QStringLiteral("dontShowAdAgain"));
}

void DQCollectorViewController::putBack(QObject *sender)
{
    Q_UNUSED(sender);
    if (m_putBackAlert)
        return;
    QWidget *parent = m_window ? static_cast<QWidget *>(m_window) : m_overlay->hostView();
    auto *alert = new QMessageBox(parent);
    alert->setObjectName(QStringLiteral("putBackAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setText(
        DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_DeselectAllDuplicatesQuestion")));
    QPushButton *deselect = alert->addButton(buttonText("ButtonTitle_DeselectAll"), QMessageBox::AcceptRole);
    alert->addButton(buttonText("ButtonTitle_Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(deselect);
    m_putBackAlert = alert;
    connect(alert, &QMessageBox::finished, this, [this, alert, deselect] {
        if (alert->clickedButton() != deselect) {
            track("Deletion Summary", "Put All Back", QStringLiteral("Closed"));
            return;
        }
        if (const std::shared_ptr<DQDuplicatesController> store = duplicatesController(); store && m_selecting)
            m_selecting->deselectGroupsInArray(store->allDuplicatesGroups());
        // From the menu the collector may be closed; putting back never opens it.
        if (m_collectorExpanded)
            showHideCollector(nullptr);
        track("Deletion Summary", "Put All Back", QStringLiteral("Put Back"));
    });
    alert->open();
}

// --- the buttons ---------------------------------------------------------------------------------

void DQCollectorViewController::closeButtonAction(bool fromKeyboard)
{
    if (m_collectorExpanded) {
        if (m_cleanStartDate.isValid())
            track("Cleanup Complete", "Done");
        else
            track("Deletion Summary", "Cancel", fromKeyboard ? QStringLiteral("ESC") : QStringLiteral("Close"));
    }
    showHideCollector(nullptr);
}

void DQCollectorViewController::doneButtonAction()
{
    track("Cleanup Complete", "Done");
    showHideCollector(nullptr);
}

void DQCollectorViewController::closeSocialWindow()
{
    m_summary->removeSocialView();
    showHideCollector(nullptr);
}

void DQCollectorViewController::newScan()
{
    track("Cleanup Complete", "New Scan");
    // A new scan replaces the result store: nothing to drop, nothing to tell.
    m_needRefreshing = false;
    closeSocialWindow();
    QPointer<DQScanWindowController> controller(m_controller);
    m_animator->after(kNewScanDelayMs, [controller] {
        if (controller)
            controller->forceNewScan(nullptr);
    });
    if (m_services.scheduleCleanReminder)
        m_services.scheduleCleanReminder();
}

void DQCollectorViewController::twitterAction(QObject *sender)
{
    track("Cleanup Complete", "Share");
    if (m_services.share)
        m_services.share(sender, m_summary->achievementsController()->lastTimeSize(), m_iPhotoWasLaunched,
                         m_iTunesWasLaunched);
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
    if (!m_overlay->filesToRemoveTable()->selectionModel()->hasSelection())
        return;
    Q_EMIT quickLookToggleRequested();
}

void DQCollectorViewController::closePreviewPanel()
{
    if (auto *results = dynamic_cast<DQResultsViewController *>(m_results))
        results->closePreviewPanel();
}

// --- Remove and Stop ------------------------------------------------------------------------------

void DQCollectorViewController::shreddList(QObject *sender)
{
    track("Deletion Summary", "Remove");
    if (count() == 0) {
        removeFinishedWithSize(0, 0, false, false);
        return;
    }
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (button)
        button->setEnabled(false);
    DQShredderButton *shredd = m_overlay->shreddButton();
    if (m_shredInProgress) {
        const QRect listFrame = m_overlay->frameOfCollectorList();
        m_animator->moveTo(m_overlay->collectorList(), QPoint(m_overlay->collectorList()->x(), listFrame.y()),
                           m_listMoveMs);
        shredd->setText(buttonText("ButtonTitle_Remove"));
        shredd->setToolTip(buttonText("ButtonToolTip_Remove"));
        m_engine->stop();
    } else {
        if (!m_services.defaults || !m_services.defaults->boolForKey(removeHardAnimationsKey))
            setupJunkChildWindow();
        m_overlay->shadowView()->setMouseDownAllowed(false);
        setWindowState(DQWindowStateRemoving);
        setWindowButtonEnabled(DQMainWindow::Miniaturizable, false);
        shredd->setText(buttonText("ButtonTitle_Stop"));
        shredd->setToolTip(buttonText("ButtonToolTip_AbortShredding"));
    }
    const bool starting = !m_shredInProgress;
    setShredInProgress(starting);
    if (starting) {
        m_cleanStartDate = QDateTime::currentDateTimeUtc();
        m_engine->start();
    }
    if (button) {
        QPointer<QAbstractButton> guarded(button);
        DQMainThread::runAfter(this, 100, [guarded] {
            if (guarded)
                guarded->setEnabled(true);
        });
    }
}

void DQCollectorViewController::stopRemoval(std::function<void()> idle)
{
    if (m_shredInProgress)
        shreddList(nullptr);
    m_engine->whenIdle([self = QPointer<DQCollectorViewController>(this), idle = std::move(idle)] {
        // From the event loop in every case, never inside the caller.
        DQMainThread::runAsync([self, idle] {
            if (idle)
                idle();
        });
    });
}

void DQCollectorViewController::moveCollectorListDown(double points)
{
    QWidget *list = m_overlay->collectorList();
    const QPoint from = m_animator->targetOf(list);
    m_animator->moveTo(list, from + QPoint(0, int(std::lround(points))), m_listMoveMs);
}

void DQCollectorViewController::setupJunkChildWindow()
{
    if (!m_window || m_window->isFullScreen() || m_junkWindow)
        return;
    if (m_services.junkWindowPossible && !m_services.junkWindowPossible())
        return;
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QPointer<DQMainWindow> window(m_window);
    const bool candies = m_controller && m_controller->halloweenPeriod();
    m_junkWindow = new DQJunkWindow(
        screen->geometry(), [window] { return window ? window->frameGeometry() : QRect(); }, candies);
    m_junkWindow->show();
    m_window->raise();
    m_junkWindow->raise();
}

void DQCollectorViewController::closeJunkWindow()
{
    if (!m_junkWindow)
        return;
    m_junkWindow->closeAndStop();
    delete m_junkWindow;
}

void DQCollectorViewController::layoutErrorsList()
{
    m_listMoveMs = DQCleanupSummary::kErrorsListDropMs;
    m_animator->moveTo(m_overlay->errorsList(), m_overlay->frameOfCollectorList().topLeft(), m_listMoveMs);
}

// --- DQRemovalHost --------------------------------------------------------------------------------

void DQCollectorViewController::removalDidStart(double points, double nextMoveDuration)
{
    track("Cleanup", "Cleanup Started");
    if (!m_cleanStartDate.isValid())
        m_cleanStartDate = QDateTime::currentDateTimeUtc();
    // A new run starts with an empty failed list.
    m_failedFiles.clear();
    m_failedModel->clear();
    m_errorFilesCount = 0;
    m_failedSize = 0;
    m_iPhotoWasLaunched = false;
    m_iTunesWasLaunched = false;
    moveCollectorListDown(points);
    m_listMoveMs = int(std::lround(nextMoveDuration * 1000));
}

void DQCollectorViewController::removalDidStep()
{
    moveCollectorListDown(std::ceil(m_overlay->collectorList()->height() / 21.0));
}

void DQCollectorViewController::lowerTotals(quint64 size)
{
    if (m_totals)
        m_totals->addDeltas(-qint64(std::min<quint64>(size, quint64(std::numeric_limits<qint64>::max()))), -1);
}

void DQCollectorViewController::removalDidProcessFile(const std::shared_ptr<DQFile> &file, bool failed)
{
    if (!file)
        return;
    lowerTotals(file->sizeOnDisk());
    if (!failed)
        return;
    ++m_errorFilesCount;
    m_failedFiles.append(file);
    m_failedSize += file->sizeOnDisk();
}

void DQCollectorViewController::removalWillFinish()
{
    m_overlay->shreddButton()->setEnabled(false);
    m_listMoveMs = kFinalSlideMs;
    QWidget *list = m_overlay->collectorList();
    m_animator->moveTo(list, QPoint(list->x(), m_overlay->superPuperView()->height()), m_listMoveMs);
}

void DQCollectorViewController::removalDidEnd(quint64 removedSize, quint64 removedCount, bool complete, bool stopped)
{
    const bool finished = m_shredInProgress && !stopped;
    setWindowState(finished ? DQWindowStateCleanupComplete : DQWindowStateCollectorOpen);
    const QString ended = finished ? QStringLiteral("Cleanup Completed") : QStringLiteral("Cleanup Interrupted");
    const QString prefix = ended + QStringLiteral(" / ");
    const qint64 megabytes = qint64(removedSize / 1000000);
    DQScanWindowAnalytics::trackEvent(QStringLiteral("Cleanup"), ended, QString());
    DQScanWindowAnalytics::trackEvent(QStringLiteral("Cleanup"), prefix + QStringLiteral("Total Deleted Size"),
                                      QStringLiteral("%1 MB").arg(megabytes), megabytes);
    DQScanWindowAnalytics::trackEvent(QStringLiteral("Cleanup"), prefix + QStringLiteral("Time Elapsed"),
                                      DQDateAdditions::humanReadableTimeSinceDate(m_cleanStartDate));
    DQScanWindowAnalytics::trackEvent(QStringLiteral("Cleanup"), prefix + QStringLiteral("Total Deleted Items"),
                                      QStringLiteral("%1 Duplicates").arg(removedCount), qint64(removedCount));
    m_cleanStartDate = QDateTime();
    if (m_engine) {
        m_iPhotoWasLaunched = m_iPhotoWasLaunched || m_engine->iPhotoWasLaunched();
        m_iTunesWasLaunched = m_iTunesWasLaunched || m_engine->iTunesWasLaunched();
    }
    removeFinishedWithSize(removedSize, removedCount, complete, stopped || !m_shredInProgress);
    Q_EMIT removalEnded();
}

void DQCollectorViewController::fadeNotice(QWidget *notice, bool in)
{
    if (in) {
        notice->setGeometry(m_overlay->centredFrame(notice));
        DQViewAlpha::setAlphaValue(notice, 0);
        notice->show();
        notice->raise();
        QPointer<QWidget> guarded(notice);
        m_animator->after(kLayoutDelayMs, [guarded] {
            if (guarded)
                DQViewAlpha::animateAlphaValue(guarded, 1);
        });
        return;
    }
    QPointer<QWidget> guarded(notice);
    m_animator->after(1500, [guarded] {
        if (guarded)
            DQViewAlpha::animateAlphaValue(guarded, 0);
    });
}

void DQCollectorViewController::showLibraryNotice(bool photoLibrary)
{
    fadeNotice(photoLibrary ? m_overlay->iPhotoRemovePopup() : m_overlay->iTunesRemovePopup(), true);
}

void DQCollectorViewController::hideLibraryNotice(bool photoLibrary)
{
    fadeNotice(photoLibrary ? m_overlay->iPhotoRemovePopup() : m_overlay->iTunesRemovePopup(), false);
}

void DQCollectorViewController::removeFinishedWithSize(quint64 size, quint64 files, bool completeRemove, bool stopped)
{
    m_summary->removeFinishedWithSize(size, files, completeRemove, stopped);
}
