/*
 * Runs the tab that edits three exclude lists: folders, files and groups of extensions. The row
 * selected in the types table sets m_currentIgnoreMode, and that mode decides which list of the
 * shared DQIgnoreList is read, shown and written. Most edits take one path: currentList gives a
 * copy, the handler changes it, storeCurrentList writes the whole list back, and
 * refreshExcludeItemsFilter refills the table if rows were added or removed. Rows stand in stored
 * order, so a row number is also an index into the list. A drop on a type row selects that row
 * first, so the mode fits the dropped paths.
 */
#include "shell/preferences/DQExcludeTabController.h"

#include "engine/DQIgnoreList.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQPath.h"
#include "platform/ui/DQNamedImages.h"
#include "shell/preferences/DQExcludeTypesTable.h"
#include "shell/preferences/DQExtensionValueTransformer.h"
#include "shell/preferences/DQExtensionsTokenField.h"
#include "shell/preferences/DQFilenamesDropView.h"
#include "shell/preferences/DQFilesAndFoldersPanel.h"
#include "shell/preferences/DQListButtonsBar.h"
#include "shell/preferences/DQPreferencesAlert.h"
#include "shell/preferences/DQPreferencesWindow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalBlocker>
#include <QVBoxLayout>

const QString DQExcludeTabController::PathsMode = QStringLiteral("Paths");
const QString DQExcludeTabController::FilesMode = QStringLiteral("Files");
const QString DQExcludeTabController::GroupsMode = QStringLiteral("ExtentionsGroups");

namespace {

// Keys of the stored records. Reading and writing share these constants, so changing a spelling
// here would stop existing records from being found.
const QString kValueKey = QStringLiteral("Value");
const QString kEnabledKey = QStringLiteral("Enabled");
const QString kExtensionsKey = QStringLiteral("Extentions");
const QString kExcludeAction = QStringLiteral("Exclude List");

// One row of the types table: an image name and the key of its localized title.
struct ExcludeType
{
    const char *icon;
    const char *name;
};

// The order is fixed: row 0 is folders, 1 files, 2 extensions. The modes array in
// refreshExcludeItemsFilter and the row tests in the add, remove and drop methods rely on the same
// numbers.
constexpr ExcludeType kTypes[] = {
    {"PreferencesFolder", "TextViewTitle_Folders"},
    {"PreferencesFiles", "TextViewTitle_Files"},
    {"PreferencesExtensions", "TextViewTitle_Extensions"},
};

} // namespace

DQExcludeTabController::DQExcludeTabController(const DQPreferencesServices &services, DQPreferencesWindow *window,
                                               QObject *parent)
    : QObject(parent), m_services(services.completed()), m_window(window)
{
    for (const ExcludeType &type : kTypes) {
        m_excludeCategories.append(QVariantMap{
            {QStringLiteral("Icon"), QString::fromLatin1(type.icon)},
            {QStringLiteral("Name"), DQLocalizedStrings::localizedString(QString::fromLatin1(type.name))},
        });
    }
    buildTabView();
}

void DQExcludeTabController::buildTabView()
{
    m_tabView = new QWidget;
    m_tabView->setObjectName(QStringLiteral("excludeTabView"));
    m_tabView->resize(640, 400);
    auto *outer = new QVBoxLayout(m_tabView);
    outer->setContentsMargins(18, 16, 18, 14);
    auto *tables = new QHBoxLayout;
    tables->setSpacing(10);

    m_typesTable = new DQExcludeTypesTable(m_tabView);
    m_typesTable->setObjectName(QStringLiteral("excludeTypesView"));
    m_typesTable->setColumnCount(1);
    m_typesTable->setRowCount(int(m_excludeCategories.size()));
    m_typesTable->setIconSize(QSize(20, 20));
    m_typesTable->setFixedWidth(150);
    for (int row = 0; row < m_excludeCategories.size(); ++row) {
        const QVariantMap category = m_excludeCategories.at(row).toMap();
        auto *item = new QTableWidgetItem(DQNamedImages::icon(category.value(QStringLiteral("Icon")).toString()),
                                          category.value(QStringLiteral("Name")).toString());
        m_typesTable->setItem(row, 0, item);
    }
    m_typesTable->verticalHeader()->setDefaultSectionSize(30);
    m_typesTable->setDropHandlers([this](int row, const QMimeData *data) { return validateDrop(row, data); },
                                  [this](int row, const QMimeData *data) { return acceptDrop(row, data); });
    // The handler refills m_itemsTable, which does not exist yet at this point, so no row may be
    // selected until that table has been built below.
    connect(m_typesTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DQExcludeTabController::tableViewSelectionDidChange);
    tables->addWidget(m_typesTable);

    m_itemsTable = new DQFilenamesDropView(m_tabView);
    m_itemsTable->setObjectName(QStringLiteral("excludeItemsTable"));
    m_itemsTable->setColumnCount(2);
    // This stops text editing only; the check boxes in column 0 still react to clicks, because
    // they depend on the item flags.
    m_itemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_itemsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_itemsTable->horizontalHeader()->resizeSection(0, 28);
    m_itemsTable->horizontalHeader()->setStretchLastSection(true);
    m_itemsTable->verticalHeader()->setDefaultSectionSize(28);
    // Matches the folders row that is selected first; later selections set the type in
    // tableViewSelectionDidChange.
    m_itemsTable->setAcceptType(DQFilenamesDropView::AcceptFolders);
    connect(m_itemsTable, &QTableWidget::itemChanged, this, &DQExcludeTabController::entryEnabledChanged);
    tables->addWidget(m_itemsTable, 1);
    outer->addLayout(tables, 1);

    auto *buttons = new DQListButtonsBar(m_tabView);
    m_addButton = buttons->addButton();
    m_removeButton = buttons->removeButton();
    m_restoreButton = buttons->restoreButton();
    connect(m_addButton, &QAbstractButton::clicked, this, &DQExcludeTabController::addExcludeItem);
    connect(m_removeButton, &QAbstractButton::clicked, this, &DQExcludeTabController::removeExcludeItem);
    connect(m_restoreButton, &QAbstractButton::clicked, this, &DQExcludeTabController::resetExcludeItemsToDefaults);
    outer->addWidget(buttons);

    // The folders show first; selecting the row shows its list.
    m_typesTable->selectRow(0);
    refreshExcludeItemsFilter();
}

// Gives -1 when no type is selected, which callers must allow for.
int DQExcludeTabController::selectedTypeRow() const
{
    const QModelIndexList rows = m_typesTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Returns a copy, so a change takes effect only once it is passed to storeCurrentList. Without a
// mode the list is empty, and the range checks in the edit handlers then stop them.
QVariantList DQExcludeTabController::currentList() const
{
    DQIgnoreList &rules = *m_services.ignoreList;
    if (m_currentIgnoreMode == PathsMode)
        return rules.excludePathsList();
    if (m_currentIgnoreMode == FilesMode)
        return rules.excludeFilesList();
    if (m_currentIgnoreMode == GroupsMode)
        return rules.excludeExtentionsGroups();
    return {};
}

// Replaces the whole list of the current mode, so callers pass the full list and not just the
// changed entry. Without a mode nothing is written or synchronized.
void DQExcludeTabController::storeCurrentList(const QVariantList &list)
{
    DQIgnoreList &rules = *m_services.ignoreList;
    if (m_currentIgnoreMode == PathsMode)
        rules.setExcludePathsList(list);
    else if (m_currentIgnoreMode == FilesMode)
        rules.setExcludeFilesList(list);
    else if (m_currentIgnoreMode == GroupsMode)
        rules.setExcludeExtentionsGroups(list);
    else
        return;
    rules.synchronize();
}

// Derives the mode from the selected type row, then rebuilds the items table from the stored list.
// Anything that depends on the mode, such as currentList, must run after this when the type has
// changed.
void DQExcludeTabController::refreshExcludeItemsFilter()
{
    static const QString modes[] = {PathsMode, FilesMode, GroupsMode};
    const int row = selectedTypeRow();
    // A row outside 0 to 2, including -1 for no selection, gives a mode that matches no list, and
    // the table ends up with no rows.
    m_currentIgnoreMode = row >= 0 && row < 3 ? modes[row] : QString(QLatin1String(""));

    // Read before clearContents, which also drops the selection. Only the first selected row is
    // kept, and it is kept by number, not by entry.
    const QModelIndexList selected = m_itemsTable->selectionModel()->selectedRows();
    const int keptRow = selected.isEmpty() ? -1 : selected.first().row();
    const QVariantList list = currentList();
    // Setting items raises itemChanged. The flag makes entryEnabledChanged ignore those signals,
    // which would otherwise write the list back while it is being shown.
    m_filling = true;
    m_itemsTable->clearContents();
    m_itemsTable->setRowCount(int(list.size()));
    for (int index = 0; index < list.size(); ++index)
        fillRow(index, list.at(index).toMap());
    m_filling = false;
    // The list may have become shorter: with row 4 kept and three entries left, nothing is
    // selected.
    if (keptRow >= 0 && keptRow < list.size())
        m_itemsTable->selectRow(keptRow);
}

// Builds the check box for every mode, then either a read-only path item or, for groups, a token
// field. The mode must already match the list the record came from.
void DQExcludeTabController::fillRow(int row, const QVariantMap &record)
{
    auto *enabled = new QTableWidgetItem;
    enabled->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    enabled->setCheckState(record.value(kEnabledKey).toBool() ? Qt::Checked : Qt::Unchecked);
    m_itemsTable->setItem(row, 0, enabled);

    if (m_currentIgnoreMode == PathsMode || m_currentIgnoreMode == FilesMode) {
        const QString path = record.value(kValueKey).toString();
        auto *item = new QTableWidgetItem(DQNamedImages::icon(m_currentIgnoreMode == PathsMode
                                                                  ? QStringLiteral("PreferencesFolder")
                                                                  : QStringLiteral("PreferencesFiles")),
                                          DQPath::displayForm(path));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setToolTip(DQPath::displayForm(path));
        m_itemsTable->setItem(row, kPathColumn, item);
        return;
    }
    // The item lies under the token field and gives the cell its own flags, without the editable
    // one that an empty cell would have.
    auto *placeholder = new QTableWidgetItem;
    placeholder->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_itemsTable->setItem(row, kPathColumn, placeholder);
    auto *field = new DQExtensionsTokenField;
    const DQExtensionValueTransformer transformer;
    field->setTokens(transformer.transformedValue(record.value(kExtensionsKey).toList()).toStringList());
    // The lambda holds the field and not the row number; tokensEdited looks up the row at the time
    // of the edit.
    connect(field, &DQExtensionsTokenField::tokensEdited, this,
            [this, field](const QStringList &tokens) { tokensEdited(field, tokens); });
    // The table takes ownership of the field here.
    m_itemsTable->setCellWidget(row, kPathColumn, field);
}

// Null when the cell holds no token field, as in the folder and file lists or for a row out of
// range.
DQExtensionsTokenField *DQExcludeTabController::tokenFieldAt(int row) const
{
    return qobject_cast<DQExtensionsTokenField *>(m_itemsTable->cellWidget(row, kPathColumn));
}

// Stores a toggled check box. The table already shows the new state, so no refill is needed.
void DQExcludeTabController::entryEnabledChanged(QTableWidgetItem *item)
{
    // Signals from filling and from the path column are not toggles and must not cause a write.
    if (m_filling || !item || item->column() != 0)
        return;
    QVariantList list = currentList();
    if (item->row() >= list.size())
        return;
    QVariantMap record = list.at(item->row()).toMap();
    record.insert(kEnabledKey, item->checkState() == Qt::Checked);
    list[item->row()] = record;
    storeCurrentList(list);
}

// Stores the edited extensions of one group. The table is not refilled, so the field being edited
// stays in place.
void DQExcludeTabController::tokensEdited(DQExtensionsTokenField *field, const QStringList &tokens)
{
    if (m_currentIgnoreMode != GroupsMode)
        return;
    // Finds the row whose cell holds this field now. A field that is no longer in the table leaves
    // row at -1, and its edit is dropped instead of landing on another group.
    int row = -1;
    for (int candidate = 0; candidate < m_itemsTable->rowCount(); ++candidate) {
        if (tokenFieldAt(candidate) == field)
            row = candidate;
    }
    QVariantList list = currentList();
    if (row < 0 || row >= list.size())
        return;
    QVariantMap group = list.at(row).toMap();
    const DQExtensionValueTransformer transformer;
    // Stored groups hold extensions in their own form, so the tokens are converted back before
    // they are compared and saved.
    const QStringList extensions = transformer.reverseTransformedValue(tokens).toStringList();
    // An edit that ends with the same extensions causes no write.
    if (group.value(kExtensionsKey).toStringList() == extensions)
        return;
    group.insert(kExtensionsKey, extensions);
    list[row] = group;
    storeCurrentList(list);
}

// The refill comes first so that mode and table match the new row; the row number is then passed
// on as the kind of drop the table accepts.
void DQExcludeTabController::tableViewSelectionDidChange()
{
    refreshExcludeItemsFilter();
    m_itemsTable->setAcceptType(selectedTypeRow());
}

void DQExcludeTabController::addExcludeItem()
{
    const int row = selectedTypeRow();
    // With no type selected the row is -1, which also leads to newExtentionAction; that method
    // selects the extensions row itself.
    if (row == 0 || row == 1)
        openPanleAddScanExcludePath(row == 0);
    else
        newExtentionAction();
}

void DQExcludeTabController::openPanleAddScanExcludePath(bool folders)
{
    DQFilesAndFoldersPanel::begin(
        m_window, folders ? DQFilesAndFoldersPanel::Choice::Folders : DQFilesAndFoldersPanel::Choice::Files,
        [this](const QList<QUrl> &urls) { addScanExcludeItems(urls); });
}

// Appends to whichever path list is current, so the caller must have the right type selected. In
// extensions mode, or with no URLs, it does nothing.
void DQExcludeTabController::addScanExcludeItems(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || (m_currentIgnoreMode != PathsMode && m_currentIgnoreMode != FilesMode))
        return;
    QVariantList list = currentList();
    for (const QVariant &record : DQIgnoreList::pathsRecordsWithURLs(urls))
        list.append(record);
    storeCurrentList(list);
    refreshExcludeItemsFilter();
    // The first URL alone decides the label for the whole batch. Links are not followed, so a link
    // to a folder is not taken for a folder here.
    const bool folder = DQFileSystem::isDirectory(DQPath::fromFileURL(urls.first()), DQFileSystem::Links::DoNotFollow);
    m_services.trackPreferencesEvent(kExcludeAction,
                                     folder ? QStringLiteral("Add Folder") : QStringLiteral("Add File"));
}

// Adds an empty group, stores it at once and opens its field for typing, so the group exists
// before any extension has been entered.
void DQExcludeTabController::newExtentionAction()
{
    // Selecting the row runs tableViewSelectionDidChange at once, so the mode is already
    // GroupsMode when currentList is read below.
    if (m_currentIgnoreMode != GroupsMode)
        m_typesTable->selectRow(2);
    QVariantList list = currentList();
    list.append(DQIgnoreList::generateNewExcludeGroupWithExtensions({}));
    storeCurrentList(list);
    refreshExcludeItemsFilter();
    // The new group was appended, so after the refill it is the last row.
    const int last = m_itemsTable->rowCount() - 1;
    m_itemsTable->selectRow(last);
    if (DQExtensionsTokenField *field = tokenFieldAt(last))
        field->beginEditing();
    m_services.trackPreferencesEvent(kExcludeAction, QStringLiteral("Add Extension"));
}

// Turns a batch of files into a single new group. For photo.JPG, scan.jpg and notes.txt it holds
// two extensions, since case is folded and repeats are skipped. Files without an extension add
// nothing, and if none has one, no group is made.
void DQExcludeTabController::createExtensionsGroupFromFiles(const QList<QUrl> &urls)
{
    QStringList extensions;
    for (const QUrl &url : urls) {
        const QString extension = DQPath::pathExtension(DQPath::fromFileURL(url)).toLower();
        if (!extension.isEmpty() && !extensions.contains(extension))
            extensions.append(extension);
    }
    if (extensions.isEmpty())
        return;
    m_services.trackPreferencesEvent(kExcludeAction, QStringLiteral("Add Extension"));
    // Works on the groups directly and not through currentList, so the result does not depend on
    // the type selected.
    const QVariantList groups = m_services.ignoreList->excludeExtentionsGroups() +
                                QVariantList{DQIgnoreList::generateNewExcludeGroupWithExtensions(extensions)};
    m_services.ignoreList->setExcludeExtentionsGroups(groups);
    m_services.ignoreList->synchronize();
    refreshExcludeItemsFilter();
}

void DQExcludeTabController::removeExcludeItem()
{
    const int row = selectedTypeRow();
    const QString kind = row == 0   ? QStringLiteral("Folder")
                         : row == 1 ? QStringLiteral("File")
                                    : QStringLiteral("Extension");
    m_services.trackPreferencesEvent(kExcludeAction, QStringLiteral("Remove ") + kind);
    QList<int> rows;
    for (const QModelIndex &index : m_itemsTable->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    // Rows go from the highest down, because each removal shifts the later entries. To remove rows
    // 1 and 3 of five, 3 goes first and 1 still points at its entry; the other way round, the
    // second removal would hit the former row 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QVariantList list = currentList();
    for (int selected : rows) {
        if (selected < list.size())
            list.removeAt(selected);
    }
    // Without this the refill would keep the first selected row number and select whichever entry
    // has moved into it.
    m_itemsTable->clearSelection();
    storeCurrentList(list);
    refreshExcludeItemsFilter();
}

void DQExcludeTabController::resetExcludeItemsToDefaults()
{
    DQPreferencesAlert::begin(
        m_window, QStringLiteral("RestoreExcludeListQuestion"),
        DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_RestoreExcludeListQuestion")),
        DQLocalizedStrings::localizedString(QStringLiteral("AlertInformativeText_RestoreExcludeListQuestion")),
        QStringLiteral("ButtonTitle_Restore"), QStringLiteral("ButtonTitle_Cancel"), [this](int returnCode) {
            // Any other answer leaves the lists as they are.
            if (returnCode == DQPreferencesAlert::kDefaultReturn)
                resetExcludeItems();
        });
}

void DQExcludeTabController::resetExcludeItems()
{
    m_services.ignoreList->resetExcludeItemsToDefaults();
    refreshExcludeItemsFilter();
}

// Only row 0 takes folders. The extensions row accepts files like row 1, since extensions are read
// from file names.
bool DQExcludeTabController::fitsRow(const QString &path, int row)
{
    return DQFilenamesDropView::fits(path,
                                     row == 0 ? DQFilenamesDropView::AcceptFolders : DQFilenamesDropView::AcceptFiles);
}

// Keeps just the paths that suit the row, so a mixed drop of files and folders is narrowed and not
// refused as a whole.
QList<QUrl> DQExcludeTabController::fittingUrls(const QMimeData *data, int row)
{
    QList<QUrl> urls;
    for (const QString &path : DQFilenamesDropView::droppedPaths(data)) {
        if (fitsRow(path, row))
            urls.append(DQPath::fileURL(path));
    }
    return urls;
}

// One fitting path is enough to accept the drag. This check also changes state: it selects the row
// under the drag, so the tab shows the list that would receive the drop.
bool DQExcludeTabController::validateDrop(int row, const QMimeData *data)
{
    if (row < 0 || row >= m_typesTable->rowCount() || fittingUrls(data, row).isEmpty())
        return false;
    if (selectedTypeRow() != row)
        m_typesTable->selectRow(row);
    return true;
}

bool DQExcludeTabController::acceptDrop(int row, const QMimeData *data)
{
    const QList<QUrl> urls = fittingUrls(data, row);
    if (urls.isEmpty() || row < 0 || row >= m_typesTable->rowCount())
        return false;
    // Must come before the add: addScanExcludeItems writes to the current mode's list, so folders
    // dropped on row 0 while the files are shown would otherwise be stored among the files.
    if (selectedTypeRow() != row)
        m_typesTable->selectRow(row);
    if (row == 2)
        createExtensionsGroupFromFiles(urls);
    else
        addScanExcludeItems(urls);
    return true;
}

// Here the accept type of the items table, set from the selected type row, decides between a new
// group and path entries.
void DQExcludeTabController::itemsDroppedToTableView(const QList<QUrl> &urls)
{
    if (m_itemsTable->acceptType() == DQFilenamesDropView::AcceptExtensions)
        createExtensionsGroupFromFiles(urls);
    else
        addScanExcludeItems(urls);
}
