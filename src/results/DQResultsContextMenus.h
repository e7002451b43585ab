#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DQFileManagerReveal;
class DQGroup;
class DQIgnoreList;
class DQFile;
class DQMarkingActions;
class DQPathControl;
class DQResultsTargets;
class DQSelectingController;
class QAction;
class QMenu;
class QWidget;

// The results tables' context menus (categories, groups, files and the files table's grouping-row
// menu), validated by tag each time one opens, and the commands they carry that are not marking:
// Open With, opening, revealing in the file manager (or the photo library), adding an item to the
// exclusion rules and taking groups out of the results. The marking items call DQMarkingActions.
//
// Taking groups or files out of the results goes through the selecting controller's marking queue,
// behind the unmarking of their files, so the marked totals never keep a file the results no longer
// hold and no marking run reads a group while it goes. Main thread only.
class DQResultsContextMenus : public QObject
{
    Q_OBJECT

public:
    // Item tags. The category, group and plain file commands share one enabling rule per set.
    enum Tag {
        TagAutoselectCategory = 101,
        TagDeselectCategory = 102,
        TagKeepOldestCategory = 1011,
        TagKeepMostRecentCategory = 1012,
        TagAutoselectGroup = 111,
        TagDeselectGroup = 112,
        TagRemoveGroup = 113,
        TagKeepOldestGroup = 1111,
        TagKeepMostRecentGroup = 1112,
        TagSelectAllButFile = 121,
        TagMarkFile = 122,
        TagUnmarkFile = 123,
        TagOpen = 124,
        TagOpenWith = 125,
        TagRevealInFileManager = 126,
        TagSelectAllCopiesInside = 127,
        TagKeepAllCopiesInside = 128,
        TagAddToIgnoreList = 129,
        TagOpenWithApplication = 1210,
        TagRevealInPhotoLibrary = 1211,
        TagOpenWithOther = 1212,
    };

    // Posted (no object) once an item joined the exclusion rules.
    static const QString itemsAddedToIgnoreListNotification; // "com.orvane.Dupliqa.itemsAddedToIgnoreList"

    DQResultsContextMenus(DQResultsTargets &targets, DQMarkingActions &marking,
                          std::shared_ptr<DQSelectingController> selecting, QWidget *parent);
    ~DQResultsContextMenus() override;

    QMenu *categoriesMenu() const { return m_categoriesMenu; }
    QMenu *groupsMenu() const { return m_groupsMenu; }
    QMenu *filesMenu() const { return m_filesMenu; }
    QMenu *groupingRowMenu() const { return m_groupingRowMenu; }

    // Gives the targets' three tables their menus and validates each menu as it opens.
    void installMenus();

    // Enables, hides and titles every item of the menu by its tag (the action's data), for the
    // targets as they are now. Call before the menu shows.
    void validateMenu(QMenu *menu);
    bool validateMenuItem(QAction *item);
    // The Open With submenu for a file path (owned by the files menu).
    QMenu *openWithMenuItemForFile(const QString &path);

    // Commands.
    void removeGroupAction();
    void addToIgnoreListAction();
    // A path control's element (double click): reveals what the element stands for.
    void revealInFinderAction(DQPathControl *sender);
    // The same for a file row whose path the browser paints itself: the clicked path element, as
    // it stands for that file.
    void revealPathElementOfFile(const std::shared_ptr<DQFile> &file);
    void revealInFinderFromMenuAction();
    void revealInFinder(const QString &path);
    void revealIniPhotoFromMenuAction();
    void openMenuAction();
    // An application item of the Open With submenu, and its "Other…" item (a dialog on the window).
    void openWithApplicationSelected(QAction *item);
    void openWithApplicationOtherSelected(QAction *item);

    // The script that shows the file in the photo library application.
    static QString revealInPhotoLibraryScript(const QString &path);

    // Where the commands reach the desktop; tests put their own in. None: the shared ones.
    void setIgnoreList(DQIgnoreList *ignoreList) { m_ignoreList = ignoreList; }
    void setFileManagerReveal(DQFileManagerReveal *reveal) { m_reveal = reveal; }
    // Starts an application by identifier (in the foreground unless asked); called off the main thread.
    using ApplicationLauncher = std::function<bool(const QString &bundleIdentifier, bool inBackground)>;
    void setApplicationLauncher(ApplicationLauncher launcher) { m_applicationLauncher = std::move(launcher); }

private:
    QAction *addItem(QMenu *menu, int tag, const QString &titleKey, std::function<void()> command);
    void buildMenus();
    void addGroupItems(QMenu *menu);
    void removeGroupsFromResults(const QList<std::shared_ptr<DQGroup>> &groups);

    DQResultsTargets &m_targets;
    DQMarkingActions &m_marking;
    std::shared_ptr<DQSelectingController> m_selecting;
    QPointer<QWidget> m_parent;
    QMenu *m_categoriesMenu = nullptr;
    QMenu *m_groupsMenu = nullptr;
    QMenu *m_filesMenu = nullptr;
    QMenu *m_groupingRowMenu = nullptr;
    QPointer<QMenu> m_openWithMenu;
    DQIgnoreList *m_ignoreList = nullptr;
    DQFileManagerReveal *m_reveal = nullptr;
    ApplicationLauncher m_applicationLauncher;
};
