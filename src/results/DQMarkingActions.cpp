/*
 * Turns marking commands into calls on the selecting controller and shows its answers. A bulk
 * command picks its groups from m_targets and hands them to dispatch with the controller method to
 * run; a click on one file checks first that the file may be switched. The controller's answers
 * about single items come on the marking queue and hop to the main thread, where a refusal becomes
 * the last-copy alert and a success the flight to the collector. Path commands share
 * m_currentClickedPathComponent, which a click on a path, a right click on a row or the folder
 * dialog sets beforehand.
 */
#include "results/DQMarkingActions.h"

#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQMetaGroup.h"
#include "engine/DQMetaGroupID.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQMainThread.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQDrawing.h"
#include "results/DQFilesModel.h"
#include "results/DQFilesTableButton.h"
#include "results/DQMenuTableView.h"
#include "results/DQResultsTargets.h"
#include "selection/DQSelectingController.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QWidget>

#include <cmath>
#include <utility>

// While this is true, warnAboutLastCopy marks the item at once instead of asking; the alert's
// check box sets it.
const QString DQMarkingActions::dontWarnAllFilesSelectionKey = QStringLiteral("DontWarnAllFilesSelection");
const QString DQMarkingActions::removeHardAnimationsKey = QStringLiteral("RemoveHardAnimations");

namespace {

const QString kScanResults = QStringLiteral("Scan Results");
const QString kAutoSelect = QStringLiteral("Auto Select");
const QString kButtonsTable = QStringLiteral("Buttons");
const QString kLocalizableTable = QStringLiteral("Localizable");

// The newest framework version that still flew marked files to the collector.
constexpr double kLastFlyingVersion = 1265;
constexpr int kFlightMilliseconds = 1000;
constexpr QSize kFlightSize(400, 50);
// Points along the flight path given to the position animation as key frames.
constexpr int kFlightKeyFrames = 24;

// The auto-select event's label for a category.
QString autoselectLabel(int groupID)
{
    // A category outside these cases is reported with an empty label.
    switch (groupID) {
    case DQMetaGroupIDAllFiles:
        return QStringLiteral("All");
    case DQMetaGroupIDOther:
        return QStringLiteral("Auto Select Other");
    case DQMetaGroupIDDocuments:
        return QStringLiteral("Auto Select Documents");
    case DQMetaGroupIDPictures:
        return QStringLiteral("Auto Select Pictures");
    case DQMetaGroupIDMusic:
        return QStringLiteral("Auto Select Music");
    case DQMetaGroupIDMovies:
        return QStringLiteral("Auto Select Movies");
    case DQMetaGroupIDArchives:
        return QStringLiteral("Auto Select Archives");
    case DQMetaGroupIDFolders:
        return QStringLiteral("Auto Select Folders");
    default:
        return QString();
    }
}

// The folder-level control's segments, with the label of each one's event.
struct Segment
{
    const char *label;
    void (DQMarkingActions::*action)();
};

// A segment's number is its place here, so the entries must keep the order of the control's
// segments.
const Segment kSegments[] = {
    {"Folder Level \u2013 Auto", &DQMarkingActions::autoselectFromListAction},
    {"Folder Level \u2013 Newest", &DQMarkingActions::keepMostRecentFilesFromListAction},
    {"Folder Level \u2013 Oldest", &DQMarkingActions::keepOldestFromListAction},
    // The blank at the end is part of the label the reports have always counted.
    {"Folder Level \u2013 Any ", &DQMarkingActions::keepOnlyOneCopy},
};

bool mayBeSwitched(const DQFile &file)
{
    // The first flag is the one flyItemToCollector holds while the file's picture is in the air.
    return !file.tempRemoveForbidden() && !file.removeForbidden() && !file.wasRemovedOutside();
}

QPointF cubicPoint(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p1, qreal t)
{
    // A cubic Bézier curve: t = 0 gives p0 and t = 1 gives p1, while at t = 0.5 the points weigh
    // 1/8, 3/8, 3/8 and 1/8.
    const qreal u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
}

// The picture that flies: the file's icon and its title in white, at the window's pixel density.
QPixmap flightImage(const DQFile &file, qreal devicePixelRatio)
{
    // At a ratio of 2 the pixmap has 800 x 100 pixels, but with the ratio set on it the painter
    // below still works in 400 x 50 points.
    QPixmap image(kFlightSize * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A provider of our own per call: a kept one would outlive the application it asks.
    QFileIconProvider provider;
    provider.icon(QFileInfo(file.path())).paint(&painter, QRect(0, 0, 50, 50));
    QFont font = QApplication::font();
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(60, 8, 350, 30), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, file.title());
    return image;
}

} // namespace

DQMarkingActions::DQMarkingActions(DQResultsTargets &targets, std::shared_ptr<DQSelectingController> selecting,
                                   QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_targets(targets), m_selecting(std::move(selecting)), m_dialogParent(dialogParent)
{}

DQMarkingActions::~DQMarkingActions() = default;

DQUserDefaults &DQMarkingActions::defaults() const
{
    return m_defaults ? *m_defaults : DQUserDefaults::standard();
}

// --- bulk marking ---

void DQMarkingActions::dispatch(const Groups &groups, BulkOperation operation)
{
    // The selecting controller queues the run on its one marking queue and returns at once.
    if (groups.isEmpty() || !m_selecting)
        return;
    ((*m_selecting).*operation)(groups);
}

void DQMarkingActions::trackEvent(const QString &action, const QString &label)
{
    DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, kScanResults},
                                                 {BRAnalyticsEventAction, action},
                                                 {BRAnalyticsEventLabel, label},
                                                 {BRAnalyticsEventValue, 1}});
}

void DQMarkingActions::trackAutoselectEvent()
{
    const std::shared_ptr<DQMetaGroup> category = m_targets.selectedCategory();
    // With no category selected the event is labelled "All".
    trackEvent(kAutoSelect, autoselectLabel(category ? category->groupID() : DQMetaGroupIDAllFiles));
}

DQMarkingActions::Groups DQMarkingActions::clickedCategoryGroups() const
{
    const std::shared_ptr<DQMetaGroup> category = m_targets.clickedCategory();
    // No clicked category gives an empty list, which dispatch drops.
    return category ? m_targets.groupsOfCategory(category->groupID()) : Groups();
}

void DQMarkingActions::autoselectAction()
{
    // Sent before the category is looked at, so the event counts the click even when nothing is
    // run.
    trackAutoselectEvent();
    const std::shared_ptr<DQMetaGroup> category = m_targets.selectedCategory();
    if (category)
        dispatch(m_targets.groupsOfCategory(category->groupID()), &DQSelectingController::autosolectGroupsInArray);
}

void DQMarkingActions::autoselectAllAction()
{
    trackAutoselectEvent();
    dispatch(m_targets.allDuplicatesGroups(), &DQSelectingController::autosolectGroupsInArray);
}

void DQMarkingActions::autoselectFromMenuAction()
{
    trackAutoselectEvent();
    dispatch(clickedCategoryGroups(), &DQSelectingController::autosolectGroupsInArray);
}

void DQMarkingActions::autoselectGroupFromMenuAction()
{
    trackAutoselectEvent();
    // Groups picked in the list or its menu go to forceAutoselectGroups; whole categories and the
    // whole result go to autosolectGroupsInArray.
    dispatch(m_targets.clickedGroups(), &DQSelectingController::forceAutoselectGroups);
}

void DQMarkingActions::keepOldestFilesAction()
{
    dispatch(m_targets.duplicatesGroups(), &DQSelectingController::keepOldestItemsInGroupsArray);
}

void DQMarkingActions::keepMostRecentFilesAction()
{
    dispatch(m_targets.duplicatesGroups(), &DQSelectingController::keepMostRecentItemsInGroupsArray);
}

void DQMarkingActions::keepOldestFilesMetaGroupAction()
{
    dispatch(clickedCategoryGroups(), &DQSelectingController::keepOldestItemsInGroupsArray);
}

void DQMarkingActions::keepMostRecentFilesMetaGroupAction()
{
    dispatch(clickedCategoryGroups(), &DQSelectingController::keepMostRecentItemsInGroupsArray);
}

void DQMarkingActions::keepOldestFilesGroupAction()
{
    dispatch(m_targets.clickedGroups(), &DQSelectingController::keepOldestItemsInGroupsArray);
}

void DQMarkingActions::keepMostRecentFilesGroupAction()
{
    dispatch(m_targets.clickedGroups(), &DQSelectingController::keepMostRecentItemsInGroupsArray);
}

void DQMarkingActions::deselectFromMenuAction()
{
    dispatch(clickedCategoryGroups(), &DQSelectingController::deselectGroupsInArray);
}

void DQMarkingActions::deselectAllAction()
{
    dispatch(m_targets.allDuplicatesGroups(), &DQSelectingController::deselectGroupsInArray);
}

void DQMarkingActions::deselectGroupFromMenuAction()
{
    dispatch(m_targets.clickedGroups(), &DQSelectingController::deselectGroups);
}

// --- the folder-level control ---

void DQMarkingActions::manualSelectionAction(int segment)
{
    // Segments 0 to 3 exist; another number sends no event and marks nothing.
    if (segment < 0 || segment >= int(std::size(kSegments)))
        return;
    // The labels hold an en dash, which is outside ASCII, so they are read as UTF-8. The event
    // goes out even if no group is selected.
    trackEvent(kAutoSelect, QString::fromUtf8(kSegments[segment].label));
    (this->*kSegments[segment].action)();
}

void DQMarkingActions::autoselectFromListAction()
{
    dispatch(m_targets.selectedGroups(), &DQSelectingController::forceAutoselectGroups);
}

void DQMarkingActions::keepMostRecentFilesFromListAction()
{
    dispatch(m_targets.selectedGroups(), &DQSelectingController::keepMostRecentItemsInGroupsArray);
}

void DQMarkingActions::keepOldestFromListAction()
{
    dispatch(m_targets.selectedGroups(), &DQSelectingController::keepOldestItemsInGroupsArray);
}

void DQMarkingActions::keepOnlyOneCopy()
{
    dispatch(m_targets.selectedGroups(), &DQSelectingController::selectAllButItemInGroupsArray);
}

void DQMarkingActions::deselectGroupsFromListAction()
{
    // This command is not in kSegments, so it sends its own event.
    trackEvent(QStringLiteral("Remove Selection"), QStringLiteral("Folder Level"));
    dispatch(m_targets.selectedGroups(), &DQSelectingController::deselectGroups);
}

// --- one file ---

std::shared_ptr<DQFile> DQMarkingActions::fileToSwitch(QObject *sender) const
{
    // Sources in order: the clicked row, then the row of the sending check box, then the selected
    // row. With no clicked file and a sender of another class, the selected file is used.
    if (std::shared_ptr<DQFile> clicked = m_targets.clickedFile())
        return clicked;
    // A check box widget carries its row's file. It shows the mark and never changes it itself,
    // so there is no flipped flag to set back first.
    if (const auto *checkBox = qobject_cast<const DQFilesTableButton *>(sender)) {
        if (std::shared_ptr<DQFile> file = checkBox->objectValue())
            return file;
    }
    return m_targets.selectedFile();
}

void DQMarkingActions::switchFileSelectionAction(QObject *sender)
{
    const std::shared_ptr<DQFile> file = fileToSwitch(sender);
    if (!file || !mayBeSwitched(*file) || !m_selecting)
        return;
    // Alt turns the click into selectAllButItem for the file's group. That call does not depend on
    // which mark the user sees on the file, so it comes before the busy check below.
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
        m_selecting->selectAllButItem(file, file->parentGroup());
        return;
    }
    // The toggle goes by the mark the user sees. While a marking run is still queued or running
    // that mark is about to change under the click, so the click is refused rather than turned
    // into the opposite of what was meant.
    if (m_selecting->isBusy())
        return;
    // The last argument of selectItem is false for a plain click; forceSelect passes true once the
    // user has agreed to mark the last copy or has turned the question off.
    if (file->needToRemove())
        m_selecting->deselectItem(file);
    else
        m_selecting->selectItem(file, file->parentGroup(), false);
}

void DQMarkingActions::selectAllButFileAction()
{
    // Takes the clicked row alone, with no fallback to a check box or the selected row, and does
    // nothing without one.
    const std::shared_ptr<DQFile> file = m_targets.clickedFile();
    if (file && m_selecting)
        m_selecting->selectAllButItem(file, file->parentGroup());
}

// --- the selecting controller's answers ---

void DQMarkingActions::selectingDidFailedForItem(const std::shared_ptr<DQFile> &item)
{
    // Called on the marking queue while this object is its delegate's, so it is alive here; the
    // pointer tells the main thread whether it still is.
    QPointer<DQMarkingActions> self(this);
    // The item is captured as a shared pointer, so the file lives until the main thread gets to
    // it.
    DQMainThread::runAsync([self, item] {
        if (self)
            self->warnAboutLastCopy(item);
    });
}

void DQMarkingActions::selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &item)
{
    QPointer<DQMarkingActions> self(this);
    DQMainThread::runAsync([self, item] {
        if (self)
            self->flyItemToCollector(item);
    });
}

void DQMarkingActions::forceSelect(const std::shared_ptr<DQFile> &item)
{
    // The one call with true: reached from the alert's button, or at once when the user has turned
    // the alert off.
    if (m_selecting)
        m_selecting->selectItem(item, item->parentGroup(), true);
}

void DQMarkingActions::warnAboutLastCopy(const std::shared_ptr<DQFile> &item)
{
    if (!item)
        return;
    if (defaults().boolForKey(dontWarnAllFilesSelectionKey)) {
        forceSelect(item);
        return;
    }
    // One alert at a time: an item refused while it is open gets no question of its own.
    if (m_lastCopyAlert)
        return;
    const std::shared_ptr<DQGroup> group = item->parentGroup();
    auto *alert = new QMessageBox(m_dialogParent);
    alert->setObjectName(QStringLiteral("lastCopyAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    // Names the group, or the item itself when it has no group any more.
    alert->setText(DQLocalizedStrings::format(QStringLiteral("AlertMessageText_SelectAllCopiesQuestion"),
                                              kLocalizableTable, group ? group->name() : item->name()));
    QPushButton *select = alert->addButton(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_SelectForRemoval"), kButtonsTable),
        QMessageBox::AcceptRole);
    select->setObjectName(QStringLiteral("selectForRemovalButton"));
    QPushButton *keep =
        alert->addButton(DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_Keep"), kButtonsTable),
                         QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepButton"));
    alert->setDefaultButton(select);
    alert->setEscapeButton(keep);
    auto *dontWarn = new QCheckBox(DQLocalizedStrings::localizedString(
                                       QStringLiteral("AlertMessageText_SelectAllCopiesDontWarn"), kLocalizableTable),
                                   alert);
    dontWarn->setObjectName(QStringLiteral("dontWarnCheckBox"));
    alert->setCheckBox(dontWarn);

    connect(alert, &QMessageBox::buttonClicked, this, [this, alert, select, item](QAbstractButton *button) {
        // Keep ends here, so a ticked check box is stored only together with the choice to select;
        // otherwise later refusals would be forced through without the user ever having agreed.
        if (button != select)
            return;
        if (alert->checkBox() && alert->checkBox()->isChecked())
            defaults().setBool(dontWarnAllFilesSelectionKey, true);
        forceSelect(item);
    });
    m_lastCopyAlert = alert;
    alert->open();
}

void DQMarkingActions::flyItemToCollector(const std::shared_ptr<DQFile> &item)
{
    // The version is floored first, so 1265.9 still flies and 1266 does not. The frame callback
    // and the parent widget are needed to find the flight's two ends.
    if (!item || std::floor(DQFrameworkVersion::appKitVersionNumber()) > kLastFlyingVersion ||
        defaults().boolForKey(removeHardAnimationsKey) || !m_collectorFrame || !m_dialogParent)
        return;
    QWidget *window = m_dialogParent->window();
    const DQResultsTargets::Tables &tables = m_targets.tables();
    // A file that is not listed now gives -1, and the flight is skipped.
    const int row = tables.filesModel->rowOfKey(item.get());
    // The flight crosses one window: a files table shown elsewhere has nothing to fly from.
    if (!window || row < 0 || !window->isAncestorOf(tables.files))
        return;
    const QRect cell = tables.files->visualRect(tables.filesModel->index(row, 0));
    // visualRect answers in the viewport's coordinates, while the label is placed in the window's.
    const QPointF start = tables.files->viewport()->mapTo(window, cell.topLeft());
    // Used as it comes, so the callback must answer in the window's coordinates.
    const QRectF target = m_collectorFrame();

    // Its check box does nothing while it flies.
    item->setTempRemoveForbidden(true);
    auto *flying = new QLabel(window);
    flying->setObjectName(QStringLiteral("flyingItem"));
    // The label passes over the window for a second and must not swallow clicks meant for what
    // lies below.
    flying->setAttribute(Qt::WA_TransparentForMouseEvents);
    flying->setScaledContents(true);
    flying->setPixmap(flightImage(*item, window->devicePixelRatioF()));
    flying->setGeometry(QRect(start.toPoint(), kFlightSize));
    flying->show();
    flying->raise();
    // However the flight ends, also when the window goes first, the file may be switched again.
    std::weak_ptr<DQFile> weak = item;
    // Held weakly, so a flight does not keep alive a file that the results have dropped. The
    // connection has no context object, so it still works if this object goes before the label.
    connect(flying, &QObject::destroyed, [weak] {
        if (const std::shared_ptr<DQFile> file = weak.lock())
            file->setTempRemoveForbidden(false);
    });

    // The group belongs to the label and both animations to the group, so deleting the label ends
    // the flight with them.
    auto *flight = new QParallelAnimationGroup(flying);
    auto *position = new QPropertyAnimation(flying, "pos", flight);
    position->setDuration(kFlightMilliseconds);
    // One cubic curve that dips away from the collector first and comes in from below it.
    const QPointF end = target.topLeft();
    // Example: a start of (100, 300) and an end of (500, 40) give c1 (30, 330) and c2 (550, 0);
    // frame 12, at t = 0.5, is then (292.5, 166.25) before rounding.
    const QPointF c1(start.x() - 70, start.y() + 30);
    const QPointF c2(end.x() + 50, end.y() - 40);
    // 25 key values, both ends included; the animation moves straight between neighbouring ones.
    for (int frame = 0; frame <= kFlightKeyFrames; ++frame) {
        const qreal t = qreal(frame) / kFlightKeyFrames;
        position->setKeyValueAt(t, cubicPoint(start, c1, c2, end, t).toPoint());
    }
    auto *size = new QPropertyAnimation(flying, "size", flight);
    // As long as the move, so the label reaches its place and its final size together.
    size->setDuration(kFlightMilliseconds);
    size->setStartValue(kFlightSize);
    size->setEndValue(target.size().toSize());
    size->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseIn));
    // Deleting the label brings on destroyed, which frees the file for switching again.
    connect(flight, &QAbstractAnimation::finished, flying, &QObject::deleteLater);
    flight->start();
}

// --- the path element ---

void DQMarkingActions::didPathComponentClicked(const DQPathComponent &component)
{
    // The flag tells tableView that a path element was clicked, so that the right click it handles
    // next does not replace the component with the row's folder.
    m_currentClickedPathComponent = component;
    m_deepestLevelCalled = true;
}

bool DQMarkingActions::tableView(DQMenuTableView *tableView, int didRightClickAtRowSuccessfully)
{
    const DQResultsTargets::Tables &tables = m_targets.tables();
    // Right clicks in other tables are answered with true and leave the remembered component as it
    // is.
    if (!tableView || tableView != tables.files)
        return true;
    const int row = didRightClickAtRowSuccessfully;
    const bool withinList = row >= 0 && row < tables.filesModel->rowCount();
    // A grouping row has no file to act on; it is the one case answered with false.
    if (withinList && tables.filesModel->isGroupingRow(row))
        return false;
    const std::shared_ptr<DQFile> file = withinList ? tables.filesModel->fileAt(row) : nullptr;
    // The click on the path has already set the component, which is kept unless it is the file's
    // own element. The flag is used up here, so that a later right click beside the path starts
    // from its row again.
    if (m_deepestLevelCalled) {
        // The file's own element names no folder to act in: its folder stands in.
        if (file && m_currentClickedPathComponent.source() == file->path())
            m_currentClickedPathComponent = file->parentFolderPathComponent().value_or(DQPathComponent());
        m_deepestLevelCalled = false;
    } else if (file) {
        // No path element was hit, so the row's folder is taken. A file without one leaves an
        // empty component, on which the two path actions do nothing.
        m_currentClickedPathComponent = file->parentFolderPathComponent().value_or(DQPathComponent());
    }
    return true;
}

void DQMarkingActions::selectAllLikeRecordAction()
{
    const Groups groups = m_targets.duplicatesGroups();
    if (groups.isEmpty() || m_currentClickedPathComponent.source().isEmpty() || !m_selecting)
        return;
    m_selecting->selectGroupsInArray(groups, m_currentClickedPathComponent);
}

void DQMarkingActions::deselectLikePathComponentAction()
{
    const Groups groups = m_targets.duplicatesGroups();
    if (groups.isEmpty() || m_currentClickedPathComponent.source().isEmpty() || !m_selecting)
        return;
    m_selecting->deselectGroupsInArray(groups, m_currentClickedPathComponent);
}

void DQMarkingActions::openPathToCollectFiles()
{
    auto *dialog = new QFileDialog(m_dialogParent);
    dialog->setObjectName(QStringLiteral("collectFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Our own dialog, so that it is a sheet of the window and can only pick folders that exist.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept,
                         DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_Select"), kButtonsTable));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString path = dialog->selectedFiles().value(0);
        // With nothing selected, value(0) gives an empty path. The folder is looked up again
        // because it may have vanished while the dialog was open.
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        // The chosen folder becomes the current component, as if clicked in a path, so
        // deselectLikePathComponentAction works on it too until another click replaces it.
        m_currentClickedPathComponent = DQPathComponent(path, 0, DQIconSource());
        selectAllLikeRecordAction();
    });
    dialog->open();
}
