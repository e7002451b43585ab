/*
 * Runs a settings tab that edits the stored paths to select always or never. The stored list is
 * the source of truth: refreshAutoselectItemsFilter() rebuilds the table from it after an edit, a
 * tab switch or a change made elsewhere, and table rows map back to entries by position through
 * shownItems(). New paths are sorted by their relation to the stored ones. Those without a clash
 * are written at once; the others wait in a container shared by a chain of alerts, one for each
 * kind of clash, where each answer settles its kind and leads to the next.
 */
#include "shell/preferences/DQAutoselectTabController.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQPath.h"
#include "platform/DQUserDefaults.h"
#include "selection/DQAutoselectLists.h"
#include "shell/preferences/DQFilenamesDropView.h"
#include "shell/preferences/DQFilesAndFoldersPanel.h"
#include "shell/preferences/DQListButtonsBar.h"
#include "shell/preferences/DQPreferencesAlert.h"
#include "shell/preferences/DQPreferencesWindow.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

using Clashes = DQConflictAutoselectItemsContainer::Clashes;

const QString kAutoselectAction = QStringLiteral("Auto Select");
const QString kButtons = QStringLiteral("Buttons");

QString text(const QString &key)
{
    return DQLocalizedStrings::localizedString(key);
}

// The names go in as arguments in one pass, so a folder called "100%" or "%1" shows as it is.
QString formatted(const QString &key, const QVariantList &arguments)
{
    return DQLocalizedStrings::format(key, QStringLiteral("Localizable"), arguments);
}

// Leaves the enabled state out, so a stored entry is found whether it is checked or not.
bool samePathAndCategory(const QVariant &entry, const DQAutoselectListItem &item)
{
    const DQAutoselectListItem stored(entry.toMap());
    return stored.path() == item.path() && stored.category() == item.category();
}

} // namespace

DQAutoselectTabController::DQAutoselectTabController(const DQPreferencesServices &services, DQPreferencesWindow *window,
                                                     QObject *parent)
    : QObject(parent)
    , m_services(services.completed())
    , m_window(window)
    , m_autoselectList(std::make_unique<DQAutoselectLists>(*m_services.defaults))
{
    // The widgets must exist before the first refresh, which reads the tab switch and fills the
    // table, the tooltips and the text.
    buildTabView();
    refreshAutoselectItemsFilter();
    // The lists are also written elsewhere (the first-run entries, the results browser).
    connect(m_services.defaults, &DQUserDefaults::valueChanged, this, [this](const QString &key) {
        // The refresh writes nothing back to the defaults, because m_filling mutes itemChanged()
        // while the rows are made, so a change seen here does not set off another.
        if (key == DQAutoselectLists::kAutoselectListKey)
            refreshAutoselectItemsFilter();
    });
}

// Defined here, where DQAutoselectLists is a complete type, as std::unique_ptr needs in order to
// delete it.
DQAutoselectTabController::~DQAutoselectTabController() = default;

void DQAutoselectTabController::buildTabView()
{
    // Created without a parent, so nothing in this method takes ownership of it; the widgets built
    // below are its children and go with it.
    m_tabView = new QWidget;
    m_tabView->setObjectName(QStringLiteral("autoSelectTabView"));
    m_tabView->resize(640, 400);
    auto *layout = new QVBoxLayout(m_tabView);
    layout->setContentsMargins(18, 12, 18, 14);
    layout->setSpacing(8);

    m_listSwitch = new QTabBar(m_tabView);
    m_listSwitch->setObjectName(QStringLiteral("autoselectCategoriesTabView"));
    m_listSwitch->addTab(text(QStringLiteral("TextViewTitle_Include")));
    m_listSwitch->addTab(text(QStringLiteral("TextViewTitle_Exclude")));
    m_listSwitch->setExpanding(false);
    m_listSwitch->setDrawBase(false);
    // Connected after the tabs are added: the first addTab() makes a tab current and emits
    // currentChanged, and a refresh at that point would use a table that does not exist yet.
    connect(m_listSwitch, &QTabBar::currentChanged, this, [this] { refreshAutoselectItemsFilter(); });
    layout->addWidget(m_listSwitch, 0, Qt::AlignHCenter);

    m_informativeText = new QLabel(m_tabView);
    m_informativeText->setObjectName(QStringLiteral("autoselectInformativeTextField"));
    m_informativeText->setWordWrap(true);
    m_informativeText->setTextFormat(Qt::PlainText);
    layout->addWidget(m_informativeText);

    m_itemsTable = new DQFilenamesDropView(m_tabView);
    m_itemsTable->setObjectName(QStringLiteral("autoselectItemsTable"));
    m_itemsTable->setAcceptType(DQFilenamesDropView::AcceptAnything);
    m_itemsTable->setColumnCount(2);
    // Stops text editing only. The check boxes still toggle, since they depend on the item's flags
    // and not on the edit triggers.
    m_itemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_itemsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_itemsTable->horizontalHeader()->resizeSection(0, 28);
    m_itemsTable->horizontalHeader()->setStretchLastSection(true);
    m_itemsTable->verticalHeader()->setDefaultSectionSize(26);
    // This signal also fires when code fills the table, which is why itemChanged() tests
    // m_filling.
    connect(m_itemsTable, &QTableWidget::itemChanged, this, &DQAutoselectTabController::itemChanged);
    layout->addWidget(m_itemsTable, 1);

    auto *buttons = new DQListButtonsBar(m_tabView);
    m_addButton = buttons->addButton();
    m_removeButton = buttons->removeButton();
    m_restoreButton = buttons->restoreButton();
    connect(m_addButton, &QAbstractButton::clicked, this, &DQAutoselectTabController::addAutoSelectItemAction);
    connect(m_removeButton, &QAbstractButton::clicked, this, &DQAutoselectTabController::removeAutoselectItem);
    connect(m_restoreButton, &QAbstractButton::clicked, this,
            &DQAutoselectTabController::resetAutoselectItemsToDefaults);
    layout->addWidget(buttons);
}

int DQAutoselectTabController::currentAutoselectListIndex() const
{
    // The first tab gives Always and the second Never; an index of -1 (no current tab) counts as
    // Always. Callers compare the result with 0, so DQAutoselectCategoryAlways has to stay 0.
    return m_listSwitch->currentIndex() > 0 ? DQAutoselectCategoryNever : DQAutoselectCategoryAlways;
}

QString DQAutoselectTabController::listName(bool otherList) const
{
    // The second != flips the answer when the other list is asked for. On the first tab, false !=
    // false gives Include and false != true gives Exclude; on the second tab it is the other way
    // round.
    const bool never = (currentAutoselectListIndex() != 0) != otherList;
    return text(never ? QStringLiteral("TextViewTitle_Exclude") : QStringLiteral("TextViewTitle_Include"));
}

void DQAutoselectTabController::trackAutoselectEvent(const QString &label) const
{
    m_services.trackPreferencesEvent(kAutoselectAction, label);
}

// Gives the current tab's entries in stored order. Row n of the table is element n of this list,
// and both removal and the check boxes rely on that, so a filter or sort added to the table alone
// would make them act on the wrong entry.
QList<DQAutoselectListItem> DQAutoselectTabController::shownItems() const
{
    QList<DQAutoselectListItem> items;
    const int category = currentAutoselectListIndex();
    for (const QVariant &entry : m_autoselectList->list().value_or(QVariantList())) {
        // An entry that is not a map is skipped and takes no row, but it stays in the stored list.
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const DQAutoselectListItem item(entry.toMap());
        if (item.category() == category)
            items.append(item);
    }
    return items;
}

void DQAutoselectTabController::refreshAutoselectItemsFilter()
{
    const QList<DQAutoselectListItem> items = shownItems();
    const QModelIndexList selected = m_itemsTable->selectionModel()->selectedRows();
    // Read before the rows are rebuilt. What is kept is a row number, not an entry, and just the
    // first of several, so after a tab switch the same row of the other list is selected if it
    // exists.
    const int keptRow = selected.isEmpty() ? -1 : selected.first().row();
    // Placing items makes the table emit itemChanged. Without this flag each new row would be
    // taken for a click on its box, written to the defaults and answered with another refresh in
    // the middle of this one.
    m_filling = true;
    m_itemsTable->clearContents();
    m_itemsTable->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        auto *enabled = new QTableWidgetItem;
        enabled->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        enabled->setCheckState(items.at(row).enabled() ? Qt::Checked : Qt::Unchecked);
        m_itemsTable->setItem(row, 0, enabled);
        // The cell shows a display form of the path, so later edits take the real path from
        // shownItems() by row and not from this text.
        auto *path = new QTableWidgetItem(DQPath::displayForm(items.at(row).path()));
        path->setToolTip(items.at(row).path());
        path->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_itemsTable->setItem(row, 1, path);
    }
    m_filling = false;
    if (keptRow >= 0 && keptRow < items.size())
        m_itemsTable->selectRow(keptRow);

    // The tooltips name the list on screen, so they are set at each refresh and not once in
    // buildTabView().
    const QString name = listName(false);
    m_addButton->setToolTip(
        DQLocalizedStrings::format(QStringLiteral("ButtonToolTip_AddAutoselectItem"), kButtons, name));
    m_removeButton->setToolTip(
        DQLocalizedStrings::format(QStringLiteral("ButtonToolTip_RemoveAutoselectItem"), kButtons, name));
    m_informativeText->setText(text(currentAutoselectListIndex() != 0
                                        ? QStringLiteral("TextFieldStringValue_ExcludeAutoselectText")
                                        : QStringLiteral("TextFieldStringValue_IncludeAutoselectText")));
}

void DQAutoselectTabController::addAutoSelectItemAction()
{
    // The target list is settled when the choice comes back, since addAutoselectItemsURLs() reads
    // the current tab then.
    DQFilesAndFoldersPanel::begin(m_window, DQFilesAndFoldersPanel::Choice::FilesAndFolders,
                                  [this](const QList<QUrl> &urls) { addAutoselectItemsURLs(urls); });
}

void DQAutoselectTabController::addAutoselectItemsURLs(const QList<QUrl> &urls)
{
    const int category = currentAutoselectListIndex();
    // Tracked once per batch, before any clash is settled, so a batch counts even if its alerts
    // are cancelled.
    trackAutoselectEvent(category == 0 ? QStringLiteral("Always Select Added") : QStringLiteral("Never Select Added"));
    // Shared, because the alerts' answer callbacks keep using it and may run after this method has
    // returned.
    auto container = std::make_shared<DQConflictAutoselectItemsContainer>();
    for (const QUrl &url : urls) {
        const DQAutoselectListItem item =
            DQAutoselectListItem::autoselectItemWithPath(DQPath::fromFileURL(url), category);
        DQAutoselectListItem related;
        // Paths without a clash are written inside this loop, so later URLs of the same batch are
        // compared with a list that already holds them. In each pair kept for the alerts, the new
        // item comes first and the stored entry it clashes with second.
        switch (m_autoselectList->relationForItem(item, &related)) {
        case DQAutoselectRelationInAnotherList:
            container->sameitemsInAnotherListItems().append({item, related});
            break;
        case DQAutoselectRelationSubpathInPreferred:
            container->subitemsInPrefferedListItems().append({item, related});
            break;
        case DQAutoselectRelationSuperpathInNeverSelect:
            container->superitemsInNeverSelectListItems().append({item, related});
            break;
        case DQAutoselectRelationSameList:
            // Needs no question: the path is already in this list, so its entry is simply renewed.
            replaceItem(item);
            break;
        default:
            addAutoselectItem(item);
            break;
        }
    }
    showAlertsWithConflictItems(container);
}

void DQAutoselectTabController::addAutoselectItem(const DQAutoselectListItem &item)
{
    m_autoselectList->updateAutoselectList([&item](QVariantList &list) { list.append(item.userDefaultValue()); });
    refreshAutoselectItemsFilter();
}

void DQAutoselectTabController::replaceItem(const DQAutoselectListItem &item)
{
    // The old entry is erased and the new one appended, so the path moves to the end of the list
    // and takes the new item's enabled state. If no entry matches, the item is still added.
    m_autoselectList->updateAutoselectList([&item](QVariantList &list) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&item](const QVariant &entry) { return samePathAndCategory(entry, item); });
        if (found != list.end())
            list.erase(found);
        list.append(item.userDefaultValue());
    });
    refreshAutoselectItemsFilter();
}

void DQAutoselectTabController::showAlertsWithConflictItems(
    std::shared_ptr<DQConflictAutoselectItemsContainer> container)
{
    if (!container)
        return;
    // Asks about one kind at a time in a fixed order. With two paths in the other list and one
    // inside a preferred folder, the switch question comes first, its answer empties that kind and
    // calls back here, and the subpath question follows. The chain ends once all three kinds are
    // empty.
    if (!container->sameitemsInAnotherListItems().isEmpty())
        showAlertAlreadyInAnotherListItems(std::move(container));
    else if (!container->superitemsInNeverSelectListItems().isEmpty())
        showAlertSuperPathsInNeverSelectList(std::move(container));
    else if (!container->subitemsInPrefferedListItems().isEmpty())
        showAlertSubPathsInPrefferedList(std::move(container));
}

// Asks one question for a whole kind of clash. `kind` points to the container's accessor for that
// kind, so the answer reads and empties the right list, and `act` runs just when the return code
// is `actingReturnCode`.
void DQAutoselectTabController::askAboutClashes(std::shared_ptr<DQConflictAutoselectItemsContainer> container,
                                                Clashes &(DQConflictAutoselectItemsContainer::*kind)(),
                                                const QString &message, const QString &informativeText,
                                                const QString &defaultButton, const QString &alternateButton,
                                                int actingReturnCode, std::function<void(const Clashes &)> act)
{
    // The lambda holds its own copies of the shared pointer and of `act`, so both live until the
    // alert is answered.
    const auto answered = [this, container, kind, actingReturnCode, act = std::move(act)](int returnCode) {
        if (returnCode == actingReturnCode)
            act(((*container).*kind)());
        ((*container).*kind)().clear();
        // The kind was emptied above whatever the answer was. If it stayed filled after a cancel,
        // this call would ask the same question again without end.
        showAlertsWithConflictItems(container);
    };
    DQPreferencesAlert::begin(m_window, QStringLiteral("AutoselectClashQuestion"), message, informativeText,
                              defaultButton, alternateButton, answered);
}

void DQAutoselectTabController::showAlertAlreadyInAnotherListItems(
    std::shared_ptr<DQConflictAutoselectItemsContainer> container)
{
    // The callers' check that this kind is not empty is a precondition: first() below needs at
    // least one pair.
    const Clashes &clashes = container->sameitemsInAnotherListItems();
    const QString otherList = listName(true);
    const bool one = clashes.size() == 1;
    const QString message = one ? formatted(QStringLiteral("AlertMessageText_PathInAnotherList"),
                                            {DQPath::lastPathComponent(clashes.first().first.path()), otherList})
                                : formatted(QStringLiteral("AlertMessage_ItemsInAnotherList"), {otherList});
    const QString informative = text(one ? QStringLiteral("AlertInformativeText_RemoveFromOtherList")
                                         : QStringLiteral("AlertInformativeText_ItemsInAnotherlist"));
    // Cancel is the default button here, so the switch acts on the alternate return; in the two
    // "add anyway" questions the acting button is the default one.
    askAboutClashes(container, &DQConflictAutoselectItemsContainer::sameitemsInAnotherListItems, message, informative,
                    QStringLiteral("ButtonTitle_Cancel"), QStringLiteral("ButtonTitle_SwitchList"),
                    DQPreferencesAlert::kAlternateReturn, [this](const Clashes &switched) {
                        for (const auto &[item, stored] : switched) {
                            // `stored` carries the other list's category, so that entry goes and
                            // not one of the current list. A path stored under Never and added on
                            // the Always tab loses its Never entry, then `item` is appended as
                            // Always.
                            m_autoselectList->updateAutoselectList([&stored](QVariantList &list) {
                                const auto found =
                                    std::find_if(list.begin(), list.end(), [&stored](const QVariant &entry) {
                                        return samePathAndCategory(entry, stored);
                                    });
                                if (found != list.end())
                                    list.erase(found);
                            });
                            addAutoselectItem(item);
                        }
                    });
}

void DQAutoselectTabController::showAlertSuperPathsInNeverSelectList(
    std::shared_ptr<DQConflictAutoselectItemsContainer> container)
{
    const Clashes &clashes = container->superitemsInNeverSelectListItems();
    const bool one = clashes.size() == 1;
    // The name shown is that of the stored folder, the second of the pair, not of the path being
    // added. It is used for a single clash; several get a text without names.
    const QString folder = DQPath::lastPathComponent(clashes.first().second.path());
    const QString message = one ? formatted(QStringLiteral("AlertMessageText_SuperPathInNeverSelect"), {folder})
                                : text(QStringLiteral("AlertMessageText_SuperPathsInNeverSelect"));
    const QString informative = one ? formatted(QStringLiteral("AlertInformativeText_SuperPathInNeverSelect"), {folder})
                                    : text(QStringLiteral("AlertInformativeText_SuperPathsInNeverSelect"));
    askAboutClashes(container, &DQConflictAutoselectItemsContainer::superitemsInNeverSelectListItems, message,
                    informative, QStringLiteral("ButtonTitle_AddAnyway"), QStringLiteral("ButtonTitle_Cancel"),
                    DQPreferencesAlert::kDefaultReturn, [this](const Clashes &added) {
                        // Adds the new item alone; the stored entry for the folder above it stays
                        // in the never list.
                        for (const auto &clash : added)
                            addAutoselectItem(clash.first);
                    });
}

void DQAutoselectTabController::showAlertSubPathsInPrefferedList(
    std::shared_ptr<DQConflictAutoselectItemsContainer> container)
{
    // The wording depends on the count alone, since these texts take no path or folder name.
    const bool one = container->subitemsInPrefferedListItems().size() == 1;
    const QString message = text(one ? QStringLiteral("AlertMessageText_SubPathInAlwaysSelect")
                                     : QStringLiteral("AlertMessageText_SubPathsInAlwaysSelect"));
    const QString informative = text(one ? QStringLiteral("AlertInformativeText_SubPathInAlwaysSelect")
                                         : QStringLiteral("AlertInformativeText_SubPathsInAlwaysSelect"));
    askAboutClashes(container, &DQConflictAutoselectItemsContainer::subitemsInPrefferedListItems, message, informative,
                    QStringLiteral("ButtonTitle_AddAnyway"), QStringLiteral("ButtonTitle_Cancel"),
                    DQPreferencesAlert::kDefaultReturn, [this](const Clashes &added) {
                        for (const auto &clash : added)
                            addAutoselectItem(clash.first);
                    });
}

void DQAutoselectTabController::removeAutoselectItem()
{
    trackAutoselectEvent(currentAutoselectListIndex() == 0 ? QStringLiteral("Always Select Removed")
                                                           : QStringLiteral("Never Select Removed"));
    // The chosen entries are copied out before the list is touched. With rows 0 and 2 selected,
    // erasing the first entry would move the third up to position 1, so they are erased by value
    // and not by position.
    const QList<DQAutoselectListItem> items = shownItems();
    QList<DQAutoselectListItem> removed;
    for (const QModelIndex &index : m_itemsTable->selectionModel()->selectedRows()) {
        if (index.row() < items.size())
            removed.append(items.at(index.row()));
    }
    if (removed.isEmpty())
        return;
    m_autoselectList->updateAutoselectList([&removed](QVariantList &list) {
        for (const DQAutoselectListItem &item : removed) {
            // Each selected row erases at most one entry, so if two stored entries are equal and
            // one row is selected, the other stays.
            const auto found = std::find_if(list.begin(), list.end(), [&item](const QVariant &entry) {
                return DQAutoselectListItem(entry.toMap()) == item;
            });
            if (found != list.end())
                list.erase(found);
        }
    });
    // Otherwise the refresh would select whichever entry moved into the first removed row, and
    // another press of the button would delete that too.
    m_itemsTable->clearSelection();
    refreshAutoselectItemsFilter();
}

void DQAutoselectTabController::itemChanged(QTableWidgetItem *item)
{
    // Column 0 holds the check box; the path column has nothing to store.
    if (m_filling || !item || item->column() != 0)
        return;
    // Row and state are passed as values because the refresh in enabledChanged() clears the table
    // and deletes this item.
    enabledChanged(item->row(), item->checkState() == Qt::Checked);
}

void DQAutoselectTabController::enabledChanged(int row, bool enabled)
{
    const QList<DQAutoselectListItem> items = shownItems();
    if (row < 0 || row >= items.size())
        return;
    DQAutoselectListItem item = items.at(row);
    item.setEnabled(enabled);
    // Saved here because the refresh below keeps just the first selected row. The number of rows
    // does not change with a check box, so all the saved ones can be selected again.
    const QModelIndexList selected = m_itemsTable->selectionModel()->selectedRows();
    // setEnabled() above changed just a copy; this call stores the new state.
    m_autoselectList->setEnable(item.enabled(), item.path());
    refreshAutoselectItemsFilter();
    // Drops the row that the refresh selected, so the selection is rebuilt from the saved rows
    // alone.
    m_itemsTable->clearSelection();
    for (const QModelIndex &index : selected)
        m_itemsTable->selectionModel()->select(m_itemsTable->model()->index(index.row(), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The label joins list and state: unchecking a box on the second tab gives "Never Select
    // Unchecked".
    const QString list =
        currentAutoselectListIndex() != 0 ? QStringLiteral("Never Select ") : QStringLiteral("Always Select ");
    trackAutoselectEvent(list + (enabled ? QStringLiteral("Checked") : QStringLiteral("Unchecked")));
}

void DQAutoselectTabController::resetAutoselectItemsToDefaults()
{
    // The alert answers through the callback, so the list stays as it is until Restore is chosen;
    // other return codes leave it alone.
    DQPreferencesAlert::begin(m_window, QStringLiteral("RestoreAutoselectListQuestion"),
                              text(QStringLiteral("AlertMessageText_RestoreAutoselectListQueation")),
                              text(QStringLiteral("AlertInformativeText_RestoreAutoselectListQueation")),
                              QStringLiteral("ButtonTitle_Restore"), QStringLiteral("ButtonTitle_Cancel"),
                              [this](int returnCode) {
                                  if (returnCode != DQPreferencesAlert::kDefaultReturn)
                                      return;
                                  m_autoselectList->resetAutoselectList();
                                  refreshAutoselectItemsFilter();
                              });
}
