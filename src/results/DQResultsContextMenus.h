#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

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
// Main thread only.
class DQResultsContextMenus : public QObject
{
    Q_OBJECT

public:
    DQResultsContextMenus(DQResultsTargets &targets, DQMarkingActions &marking,
                          std::shared_ptr<DQSelectingController> selecting, QWidget *parent);
    ~DQResultsContextMenus() override;

    QMenu *categoriesMenu() const { return m_categoriesMenu; }
    QMenu *groupsMenu() const { return m_groupsMenu; }
    QMenu *filesMenu() const { return m_filesMenu; }
    QMenu *groupingRowMenu() const { return m_groupingRowMenu; }

    // Enables, hides and titles every item of the menu by its tag (the action's data), for the
    // targets as they are now. Call before the menu shows.
    void validateMenu(QMenu *menu);
    bool validateMenuItem(QAction *item);
    // The Open With submenu for a file path.
    QMenu *openWithMenuItemForFile(const QString &path);

    // Commands.
    void removeGroupAction();
    void addToIgnoreListAction();
    // A path control's element (double click): reveals what the element stands for.
    void revealInFinderAction(DQPathControl *sender);
    void revealInFinderFromMenuAction();
    void revealInFinder(const QString &path);
    void revealIniPhotoFromMenuAction();
    void openMenuAction();

private:
    DQResultsTargets &m_targets;
    DQMarkingActions &m_marking;
    std::shared_ptr<DQSelectingController> m_selecting;
    QPointer<QWidget> m_parent;
    QMenu *m_categoriesMenu = nullptr;
    QMenu *m_groupsMenu = nullptr;
    QMenu *m_filesMenu = nullptr;
    QMenu *m_groupingRowMenu = nullptr;
};
