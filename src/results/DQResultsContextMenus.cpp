/*
 * Builds the context menus of the results tables, decides which items apply to the clicked row and
 * carries out their commands. The constructor fills the menus once; installMenus() hands them to
 * the tables and has validateMenu() run when one is about to open. Each item's tag ties it to its
 * rule in validateMenuItem(), and the clicked row is read from m_targets both there and in the
 * commands. Marking goes to DQMarkingActions, while opening, revealing and ignoring are handled
 * here. Removal from the results is queued on the selecting controller, after the affected items
 * are unmarked.
 */
#include "results/DQResultsContextMenus.h"

#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQGroup.h"
#include "engine/DQIgnoreList.h"
#include "engine/DQNodeType.h"
#include "engine/DQNodeTypeGenerator.h"
#include "platform/DQApplications.h"
#include "platform/DQBackground.h"
#include "platform/DQDesktopEntry.h"
#include "platform/DQDesktopEntryLauncher.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQOpenWithApplications.h"
#include "platform/DQPath.h"
#include "platform/DQScriptHost.h"
#include "platform/ui/DQFileManagerReveal.h"
#include "results/DQGroupsModel.h"
#include "results/DQMarkingActions.h"
#include "results/DQMenuTableView.h"
#include "results/DQPathControl.h"
#include "results/DQResultsTargets.h"
#include "selection/DQSelectingController.h"
#include "shell/OVAppLauncher.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <utility>

// Posted by addToIgnoreListAction() once the ignore list has been synchronized, and before the
// file is taken out of the results.
const QString DQResultsContextMenus::itemsAddedToIgnoreListNotification =
    QStringLiteral("com.orvane.Dupliqa.itemsAddedToIgnoreList");

namespace {

const QString kSystemDefaultTable = QStringLiteral("SystemDefault");
const QString kPhotoApplication = QStringLiteral("iPhoto");
const QString kPhotoApplicationIdentifier = QStringLiteral("com.apple.iPhoto");
// Property names that carry data from building a submenu to the click: kRepresentedObject sits on
// an application's item and holds a map, kFilePath sits on the submenu itself.
const char *const kRepresentedObject = "representedObject";
const char *const kFilePath = "FilePath";

QString localized(const QString &key)
{
    return DQLocalizedStrings::localizedString(key);
}

// The text with its accents taken off, for comparing names the way a person reads them.
QString withoutDiacritics(const QString &text)
{
    QString stripped;
    // Decomposition splits "é" into "e" and a combining mark, and the loop drops the mark, so
    // "Café" becomes "Cafe". Letter case is kept.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (!c.isMark())
            stripped += c;
    }
    return stripped;
}

// The entry's icon may be a file path or a theme name. A null icon is handed back as it is, and
// the item then shows just its title; otherwise the icon is reduced to a pixmap for 16 by 16.
QIcon menuIcon(const DQDesktopEntry &entry)
{
    const QIcon icon = QDir::isAbsolutePath(entry.icon) ? QIcon(entry.icon) : QIcon::fromTheme(entry.icon);
    if (icon.isNull())
        return icon;
    return QIcon(icon.pixmap(QSize(16, 16)));
}

// The fallback keeps an entry without a name from producing a blank item: "viewer.desktop" is then
// shown as "viewer".
QString displayName(const DQDesktopEntry &entry)
{
    return entry.name.isEmpty() ? DQPath::deletingPathExtension(entry.desktopId) : entry.name;
}

// What tells two applications of one name apart: their version where the entry has one, else the
// desktop id, which is what differs between two packagings of one application.
QString distinction(const DQDesktopEntry &entry)
{
    return entry.version.isEmpty() ? DQPath::deletingPathExtension(entry.desktopId) : entry.version;
}

} // namespace

// The menus are children of the parent widget, which destroys them. The launcher is stored as a
// callable so that revealIniPhotoFromMenuAction() can copy it into a background job without
// capturing this object.
DQResultsContextMenus::DQResultsContextMenus(DQResultsTargets &targets, DQMarkingActions &marking,
                                             std::shared_ptr<DQSelectingController> selecting, QWidget *parent)
    : QObject(parent)
    , m_targets(targets)
    , m_marking(marking)
    , m_selecting(std::move(selecting))
    , m_parent(parent)
    , m_categoriesMenu(new QMenu(parent))
    , m_groupsMenu(new QMenu(parent))
    , m_filesMenu(new QMenu(parent))
    , m_groupingRowMenu(new QMenu(parent))
    , m_applicationLauncher([](const QString &identifier, bool inBackground) {
        return OVAppLauncher::sharedInstance().launchAndWaitAppWithBundle(identifier, inBackground);
    })
{
    buildMenus();
}

DQResultsContextMenus::~DQResultsContextMenus() = default;

// The tag is stored as the action's data, where validateMenuItem() looks it up; a tag without a
// case there leaves the item disabled. An empty command leaves the item unconnected, as for the
// "open with" item, whose submenu does the work.
QAction *DQResultsContextMenus::addItem(QMenu *menu, int tag, const QString &titleKey, std::function<void()> command)
{
    QAction *item = menu->addAction(localized(titleKey));
    item->setData(tag);
    if (command)
        connect(item, &QAction::triggered, this, [command = std::move(command)] { command(); });
    return item;
}

void DQResultsContextMenus::buildMenus()
{
    // Capturing this reference by reference binds the commands to the DQMarkingActions object
    // itself, not to a local variable. They stay valid after this method returns, for as long as
    // that object lives.
    DQMarkingActions &marking = m_marking;
    addItem(m_categoriesMenu, TagAutoselectCategory, QStringLiteral("MenuItemTitle_Autoselect"),
            [&marking] { marking.autoselectFromMenuAction(); });
    addItem(m_categoriesMenu, TagDeselectCategory, QStringLiteral("MenuItemTitle_Deselect"),
            [&marking] { marking.deselectFromMenuAction(); });
    m_categoriesMenu->addSeparator();
    addItem(m_categoriesMenu, TagKeepOldestCategory, QStringLiteral("MenuItemTitle_KeepOldest"),
            [&marking] { marking.keepOldestFilesMetaGroupAction(); });
    addItem(m_categoriesMenu, TagKeepMostRecentCategory, QStringLiteral("MenuItemTitle_KeepMostRecent"),
            [&marking] { marking.keepMostRecentFilesMetaGroupAction(); });

    addGroupItems(m_groupsMenu);
    addGroupItems(m_groupingRowMenu);

    // The mark and unmark items run the same command. validateMenuItem() tells them apart by
    // needToRemove(), so at most one of them is enabled for a file.
    addItem(m_filesMenu, TagMarkFile, QStringLiteral("MenuItemTitle_MarkFile"),
            [&marking] { marking.switchFileSelectionAction(nullptr); });
    addItem(m_filesMenu, TagUnmarkFile, QStringLiteral("MenuItemTitle_UnmarkFile"),
            [&marking] { marking.switchFileSelectionAction(nullptr); });
    addItem(m_filesMenu, TagSelectAllButFile, QStringLiteral("MenuItemTitle_KeepOnlyThisCopy"),
            [&marking] { marking.selectAllButFileAction(); });
    // Titled with the path element at each validation.
    addItem(m_filesMenu, TagSelectAllCopiesInside, QString(), [&marking] { marking.selectAllLikeRecordAction(); });
    addItem(m_filesMenu, TagKeepAllCopiesInside, QString(), [&marking] { marking.deselectLikePathComponentAction(); });
    m_filesMenu->addSeparator();
    addItem(m_filesMenu, TagOpen, QStringLiteral("MenuItemTitle_Open"), [this] { openMenuAction(); });
    // The submenu is attached during validation, because the applications on offer depend on the
    // clicked file.
    addItem(m_filesMenu, TagOpenWith, QStringLiteral("MenuItemTitle_OpenWith"), {});
    addItem(m_filesMenu, TagRevealInFileManager, QStringLiteral("MenuItemTitle_ShowInFileManager"),
            [this] { revealInFinderFromMenuAction(); });
    addItem(m_filesMenu, TagRevealInPhotoLibrary, QStringLiteral("MenuItemTitle_ShowInPhotoLibrary"),
            [this] { revealIniPhotoFromMenuAction(); });
    m_filesMenu->addSeparator();
    addItem(m_filesMenu, TagAddToIgnoreList, QStringLiteral("MenuItemTitle_AddToIgnoreList"),
            [this] { addToIgnoreListAction(); });
}

// Fills the menu of the groups table and that of the grouping rows in the files table. Both use
// the same tags and therefore the same rules.
void DQResultsContextMenus::addGroupItems(QMenu *menu)
{
    DQMarkingActions &marking = m_marking;
    addItem(menu, TagAutoselectGroup, QStringLiteral("MenuItemTitle_Autoselect"),
            [&marking] { marking.autoselectGroupFromMenuAction(); });
    addItem(menu, TagDeselectGroup, QStringLiteral("MenuItemTitle_Deselect"),
            [&marking] { marking.deselectGroupFromMenuAction(); });
    menu->addSeparator();
    addItem(menu, TagKeepOldestGroup, QStringLiteral("MenuItemTitle_KeepOldest"),
            [&marking] { marking.keepOldestFilesGroupAction(); });
    addItem(menu, TagKeepMostRecentGroup, QStringLiteral("MenuItemTitle_KeepMostRecent"),
            [&marking] { marking.keepMostRecentFilesGroupAction(); });
    menu->addSeparator();
    addItem(menu, TagRemoveGroup, QStringLiteral("MenuItemTitle_RemoveFromResults"), [this] { removeGroupAction(); });
}

// The tables must exist by now, since their pointers are used unchecked. Call it once: a second
// call would connect menuWillOpen again and validate twice for each opening.
void DQResultsContextMenus::installMenus()
{
    const DQResultsTargets::Tables &tables = m_targets.tables();
    tables.categories->setMenu(m_categoriesMenu);
    tables.groups->setMenu(m_groupsMenu);
    tables.files->setMenu(m_filesMenu);
    tables.files->setGroupingRowMenu(m_groupingRowMenu);
    for (DQMenuTableView *table : {tables.categories, tables.groups, tables.files})
        connect(table, &DQMenuTableView::menuWillOpen, this, &DQResultsContextMenus::validateMenu);
}

// Runs before the menu shows, so that its items match the row just clicked. Separators are skipped
// because they carry no tag.
void DQResultsContextMenus::validateMenu(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *item : menu->actions()) {
        if (!item->isSeparator())
            item->setEnabled(validateMenuItem(item));
    }
}

// Returns whether the item is to be enabled, but also prepares it: depending on the tag it
// replaces the submenu, rewrites the title or hides the item. It must therefore run again whenever
// another row is clicked.
bool DQResultsContextMenus::validateMenuItem(QAction *item)
{
    if (!item)
        return false;
    const std::shared_ptr<DQFile> file = m_targets.clickedFile();
    // This includes the null check, so the cases below may use file freely once fileRule has been
    // tested first.
    const bool fileRule = file && !file->wasRemovedOutside();
    switch (item->data().toInt()) {
    case TagAutoselectCategory:
    case TagDeselectCategory:
    case TagKeepOldestCategory:
    case TagKeepMostRecentCategory:
        // A category's commands work on groups, so they stay off while the groups table has no
        // rows.
        return m_targets.clickedCategory() && m_targets.tables().groupsModel->rowCount() > 0;
    case TagAutoselectGroup:
    case TagDeselectGroup:
    case TagRemoveGroup:
    case TagKeepOldestGroup:
    case TagKeepMostRecentGroup:
        return m_targets.clickedGroup() != nullptr;
    case TagSelectAllButFile:
    case TagOpen:
    case TagRevealInFileManager:
    case TagAddToIgnoreList:
    case TagOpenWithApplication:
    case TagOpenWithOther:
        return fileRule;
    case TagMarkFile:
        return fileRule && !file->needToRemove() && !file->removeForbidden();
    case TagUnmarkFile:
        return fileRule && file->needToRemove() && !file->removeForbidden();
    case TagOpenWith: {
        // Folders get no application list, nor does a path with the extension "app" in any letter
        // case, such as "Tool.APP".
        const bool usable = fileRule && !QFileInfo(file->path()).isDir() &&
                            DQPath::pathExtension(file->path()).compare(QLatin1String("app"), Qt::CaseInsensitive) != 0;
        // An item that is off carries no submenu left from an earlier file.
        if (usable) {
            item->setMenu(openWithMenuItemForFile(file->path()));
        } else {
            item->setMenu(nullptr);
            if (m_openWithMenu)
                m_openWithMenu->deleteLater();
        }
        return usable;
    }
    case TagSelectAllCopiesInside:
    case TagKeepAllCopiesInside: {
        const bool shown = fileRule && !file->removeForbidden();
        // These two items disappear instead of turning grey, since their title names a path
        // element and is only filled in when they are shown.
        item->setVisible(shown);
        if (shown) {
            const QString key = item->data().toInt() == TagSelectAllCopiesInside
                                    ? QStringLiteral("MenuItemTitle_SelectAllCopiesInsideFolder")
                                    : QStringLiteral("MenuItemTitle_KeepAllCopiesInsideFolder");
            item->setText(DQLocalizedStrings::format(key, QStringLiteral("Localizable"),
                                                     m_marking.currentClickedPathComponent().title()));
        }
        return shown;
    }
    case TagRevealInPhotoLibrary: {
        const std::shared_ptr<DQNode> library = file ? file->rootFolder() : nullptr;
        // Shown just for files whose root folder is the current photo library. A true value
        // implies that file is not null, which is why the return below tests it before calling
        // wasRemovedOutside().
        const bool shown = library && library->type() == DQNodeTypeCurrentIPhotoLibrary;
        item->setVisible(shown);
        return shown && !file->wasRemovedOutside();
    }
    default:
        return false;
    }
}

// Builds a new submenu for the path and leaves attaching it to the caller. With no application
// found it shows a disabled "none" item; with a default, that one comes first and the others
// follow by name; with applications but no default, just the first one found is listed. The item
// for choosing another application closes the list in all three cases.
QMenu *DQResultsContextMenus::openWithMenuItemForFile(const QString &path)
{
    // The old submenu is still attached to the "open with" item until the caller sets the new one,
    // so it is deleted later and not at once.
    if (m_openWithMenu)
        m_openWithMenu->deleteLater();
    auto *menu = new QMenu(m_filesMenu);
    m_openWithMenu = menu;
    // Read back by openWithApplicationOtherSelected(), which reaches this submenu as the parent of
    // its item.
    menu->setProperty(kFilePath, path);

    const DQOpenWithApplications::Applications found = DQOpenWithApplications::applicationsForFile(path);
    // The reference to path is used only while this method runs. What the click needs later is
    // copied into the item's property, and the connected lambda captures just the item.
    auto addApplication = [this, menu, &path](const DQDesktopEntry &entry, const QString &title) {
        QAction *item = menu->addAction(menuIcon(entry), title);
        item->setData(int(TagOpenWithApplication));
        item->setProperty(kRepresentedObject, QVariantMap{{QStringLiteral("AppURL"), DQPath::fileURL(entry.path)},
                                                          {QStringLiteral("FilePath"), path}});
        connect(item, &QAction::triggered, this, [this, item] { openWithApplicationSelected(item); });
    };

    if (found.applications.isEmpty()) {
        menu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_None"), kSystemDefaultTable))
            ->setEnabled(false);
    } else if (found.defaultApplication) {
        const DQDesktopEntry &defaultEntry = *found.defaultApplication;
        addApplication(defaultEntry, DQLocalizedStrings::format(QStringLiteral("MenuItemTitle_DefaultApp"),
                                                                kSystemDefaultTable, displayName(defaultEntry)));
        // A default that is the sole application needs no line after it, as the separator before
        // the last item follows directly.
        if (found.applications.size() >= 2)
            menu->addSeparator();
        QList<DQDesktopEntry> others;
        for (const DQDesktopEntry &entry : found.applications) {
            // The default already heads the list, so it is left out here by its desktop id;
            // comparing names could also drop a different application with the same name.
            if (entry.desktopId != defaultEntry.desktopId)
                others.append(entry);
        }
        // Sorting ignores letter case, and the stable sort keeps entries with equal names in the
        // order they were found, which decides which of them gets the plain title below.
        std::stable_sort(others.begin(), others.end(), [](const DQDesktopEntry &a, const DQDesktopEntry &b) {
            return displayName(a).toLower() < displayName(b).toLower();
        });
        // Within the others, the first holder of a name gets it plain and later ones get a
        // distinction: two entries called "Viewer", the second with version 2.1, become "Viewer"
        // and "Viewer (2.1)".
        QStringList givenNames;
        for (const DQDesktopEntry &entry : std::as_const(others)) {
            const QString name = displayName(entry);
            addApplication(entry,
                           givenNames.contains(name) ? name + QStringLiteral(" (%1)").arg(distinction(entry)) : name);
            givenNames << name;
        }
    } else {
        addApplication(found.applications.first(), displayName(found.applications.first()));
    }

    menu->addSeparator();
    QAction *other = menu->addAction(
        DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_Other"), kSystemDefaultTable));
    other->setData(int(TagOpenWithOther));
    connect(other, &QAction::triggered, this, [this, other] { openWithApplicationOtherSelected(other); });
    return menu;
}

// Works from the map stored on the item, not from the clicked row, so it opens the file the
// submenu was built for. The entry is read from disk again, and if that fails the path is logged
// and nothing is launched.
void DQResultsContextMenus::openWithApplicationSelected(QAction *item)
{
    if (!item)
        return;
    const QVariantMap represented = item->property(kRepresentedObject).toMap();
    if (represented.isEmpty())
        return;
    const QString entryPath = DQPath::fromFileURL(represented.value(QStringLiteral("AppURL")).toUrl());
    const std::optional<DQDesktopEntry> entry = DQDesktopEntry::read(entryPath);
    if (!entry) {
        DQLog::format(QStringLiteral("Cannot read the application %@"), entryPath);
        return;
    }
    DQDesktopEntryLauncher::launch(*entry, {represented.value(QStringLiteral("FilePath")).toString()});
}

void DQResultsContextMenus::openWithApplicationOtherSelected(QAction *item)
{
    // An item outside a submenu, or a submenu without a stored path, yields an empty path and ends
    // the command.
    const QMenu *submenu = item ? qobject_cast<QMenu *>(item->parent()) : nullptr;
    const QString filePath = submenu ? submenu->property(kFilePath).toString() : QString();
    if (filePath.isEmpty() || !m_parent)
        return;
    // An empty list of application folders gives an empty string here, which is no directory, so
    // the dialog then starts in the system's folder.
    QString start = DQApplications::applicationFolders().value(0);
    if (!QFileInfo(start).isDir())
        start = QStringLiteral("/usr/share/applications");
    auto *dialog = new QFileDialog(
        m_parent->window(), localized(QStringLiteral("OpenPanelTitle_ChooseApplication")), start,
        QStringLiteral("%1 (*.desktop)").arg(localized(QStringLiteral("OpenPanelFilter_Applications"))));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself when closed, so no pointer to it is kept. open() returns at once
    // and the choice arrives through fileSelected; cancelling sends no such signal, and nothing is
    // launched.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The path is captured by value because the submenu it came from may be replaced while the
    // dialog is still open.
    connect(dialog, &QFileDialog::fileSelected, this, [filePath](const QString &entryPath) {
        const std::optional<DQDesktopEntry> entry = DQDesktopEntry::read(entryPath);
        if (!entry) {
            DQLog::format(QStringLiteral("Cannot read the application %@"), entryPath);
            return;
        }
        DQDesktopEntryLauncher::launch(*entry, {filePath});
    });
    dialog->open();
}

void DQResultsContextMenus::openMenuAction()
{
    const std::shared_ptr<DQFile> file = m_targets.clickedFile();
    if (!file)
        return;
    // The default application is looked up anew at the click, independently of the submenu, so
    // this works whether or not one was built. Without a default the command ends with a log
    // entry.
    const DQOpenWithApplications::Applications found = DQOpenWithApplications::applicationsForFile(file->path());
    if (!found.defaultApplication) {
        DQLog::format(QStringLiteral("No application opens %@"), file->path());
        return;
    }
    DQDesktopEntryLauncher::launch(*found.defaultApplication, {file->path()});
}

void DQResultsContextMenus::revealInFinderFromMenuAction()
{
    if (const std::shared_ptr<DQFile> file = m_targets.clickedFile())
        revealInFinder(file->path());
}

void DQResultsContextMenus::revealInFinder(const QString &path)
{
    // An empty path reveals nothing. Otherwise m_reveal is used when it is set, and the shared
    // instance when it is not.
    if (path.isEmpty())
        return;
    (m_reveal ? *m_reveal : DQFileManagerReveal::sharedInstance()).showItems({path});
}

void DQResultsContextMenus::revealInFinderAction(DQPathControl *sender)
{
    // Without a sender the file is null, and the call does nothing.
    revealPathElementOfFile(sender ? sender->objectValue() : nullptr);
}

// Combines the given file with the path element last clicked, which is kept by m_marking. The two
// must belong together, because for albums and artists the folder is worked out from the file's
// own path.
void DQResultsContextMenus::revealPathElementOfFile(const std::shared_ptr<DQFile> &file)
{
    if (!file)
        return;
    const QString path = file->path();
    const DQPathComponent &element = m_marking.currentClickedPathComponent();
    switch (element.kind()) {
    case 1: // a photo event: the photo itself
        revealInFinder(path);
        return;
    case 2:   // a music album: its folder, when the folder bears its name
    case 3: { // an artist: the folder above the album's
        // For "/Music/Artist/Album/01.mp3" an album leads to "/Music/Artist/Album" and an artist
        // to "/Music/Artist".
        QString folder = DQPath::deletingLastPathComponent(path);
        if (element.kind() == 3)
            folder = DQPath::deletingLastPathComponent(folder);
        // Titles need not match the folders on disk. A folder "Cafe" passes for the title "Café"
        // and is revealed; with any other name the file itself is revealed, so that an unrelated
        // folder is not shown.
        const bool named = withoutDiacritics(DQPath::lastPathComponent(folder)) == withoutDiacritics(element.title());
        revealInFinder(named ? folder : path);
        return;
    }
    default:
        revealInFinder(element.source());
        return;
    }
}

QString DQResultsContextMenus::revealInPhotoLibraryScript(const QString &path)
{
    // The template has no quotes around %1, so the literal has to bring them along with its
    // escaping. The single arg() call fills both places and does not expand a "%1" that occurs in
    // the path itself.
    const QString literal = DQScriptHost::stringLiteral(path);
    return QStringLiteral("tell application \"iPhoto\"\n"
                          "\twith timeout of 15 seconds\n"
                          "\t\tactivate\n"
                          "\t\treopen\n"
                          "\t\tset miniaturized of window \"iPhoto\" to false\n"
                          "\t\tselect photo library album\n"
                          "\t\tselect (first photo whose image path is %1 or original path is %1)\n"
                          "\tend timeout\n"
                          "end tell\n")
        .arg(literal);
}

void DQResultsContextMenus::revealIniPhotoFromMenuAction()
{
    const std::shared_ptr<DQFile> file = m_targets.clickedFile();
    if (!file)
        return;
    // The script is built before the job starts, so the job needs neither the clicked row nor this
    // object. Launching may block until the application is up, which is why it runs on the pool;
    // the script is sent only if the launcher reports success.
    const QString script = revealInPhotoLibraryScript(file->path());
    DQBackground::runOnGlobalPool([launcher = m_applicationLauncher, script] {
        if (!launcher || !launcher(kPhotoApplicationIdentifier, false))
            return;
        DQScriptHost::sharedHost().runScript(kPhotoApplication, script, [](const DQScriptHost::Answer &answer) {
            if (!answer.succeeded)
                DQLog::format(QStringLiteral("Error while revealing in iPhoto: %@"), answer.errorMessage);
        });
    });
}

// Adds the path to the ignore list first and then takes the file out of the results. Without a
// clicked file or a store, neither happens.
void DQResultsContextMenus::addToIgnoreListAction()
{
    const std::shared_ptr<DQFile> file = m_targets.clickedFile();
    const std::shared_ptr<DQDuplicatesController> store = m_targets.store();
    if (!file || !store)
        return;
    DQIgnoreList &ignoreList = m_ignoreList ? *m_ignoreList : DQIgnoreList::sharedIgnoreList();
    const QVariantMap record{{QStringLiteral("Value"), file->path()}, {QStringLiteral("Enabled"), true}};
    const bool isFolder = std::dynamic_pointer_cast<DQFolder>(file) != nullptr;
    // A plain folder goes to the excluded paths. A photo library is a folder on disk too, but goes
    // to the excluded files, like an ordinary file.
    if (isFolder && !DQNodeTypeGenerator::isIPhotoLibFileType(
                        DQNodeTypeGenerator::sharedGenerator().nodeTypeOfFolder(file->path())))
        ignoreList.addToExcludePathsList(record);
    else
        ignoreList.addToExcludeFilesList(record);
    // Saved now, so the exclusion holds even if the program does not end normally.
    ignoreList.synchronize();
    DQNotificationCenter::defaultCenter().post(itemsAddedToIgnoreListNotification);

    const std::shared_ptr<DQGroup> group = file->parentGroup();
    // Of two members just one would remain, which is no duplicate, so the whole group goes. With
    // three, two remain and only the file is removed.
    if (group && group->childrenCount() < 3) {
        removeGroupsFromResults({group});
        return;
    }
    // Unmarking comes before the queued removal, so that the file does not leave the results while
    // still marked.
    if (file->needToRemove())
        m_selecting->deselectItem(file);
    // The queued job holds the store weakly: if the results are gone by the time it runs, it does
    // nothing instead of keeping them alive. The file is held strongly, so it lasts until then.
    std::weak_ptr<DQDuplicatesController> weakStore = store;
    m_selecting->runOnQueue([weakStore, file] {
        if (const std::shared_ptr<DQDuplicatesController> store = weakStore.lock())
            store->removeFiles({file});
    });
}

void DQResultsContextMenus::removeGroupAction()
{
    removeGroupsFromResults(m_targets.clickedGroups());
}

// Shared by the remove command and by addToIgnoreListAction(), which passes a single group. An
// empty list or a missing store ends it before anything is unmarked.
void DQResultsContextMenus::removeGroupsFromResults(const QList<std::shared_ptr<DQGroup>> &groups)
{
    const std::shared_ptr<DQDuplicatesController> store = m_targets.store();
    if (groups.isEmpty() || !store)
        return;
    // Unmarked first, every member (also those gone from disk), so the marked totals drop them.
    for (const std::shared_ptr<DQGroup> &group : groups)
        m_selecting->deselectGroup(group);
    std::weak_ptr<DQDuplicatesController> weakStore = store;
    // The tables may be destroyed before the queued work gets round to them; these pointers then
    // turn null and are checked before use.
    QPointer<DQMenuTableView> filesTable = m_targets.tables().files;
    QPointer<DQMenuTableView> groupsTable = m_targets.tables().groups;
    m_selecting->runOnQueue([weakStore, groups, filesTable, groupsTable] {
        const std::shared_ptr<DQDuplicatesController> store = weakStore.lock();
        if (!store)
            return;
        store->removeGroupsLoud(groups);
        // Removing one group leaves the selection alone. After removing several, both tables are
        // cleared, and that goes back to the main thread because widgets may be touched only
        // there.
        if (groups.size() < 2)
            return;
        DQMainThread::runAsync([filesTable, groupsTable] {
            if (filesTable)
                filesTable->clearSelection();
            if (groupsTable)
                groupsTable->clearSelection();
        });
    });
}
