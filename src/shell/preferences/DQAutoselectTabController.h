#pragma once

#include "selection/DQAutoselectListItem.h"
#include "shell/preferences/DQConflictAutoselectItemsContainer.h"
#include "shell/preferences/DQPreferencesServices.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

class DQAutoselectLists;
class DQFilenamesDropView;
class DQPreferencesWindow;
class QAbstractButton;
class QLabel;
class QTabBar;
class QTableWidgetItem;
class QWidget;

// The Auto-select tab: the always-select and never-select lists, one at a time, with add (files
// and folders from a panel or dropped), remove, switching entries on and off, and restore. A new
// entry that clashes with a stored one is held back and put to the user, one kind of clash per
// question, each question a sheet opened when the one before it has been answered. Entries
// without a clash go in before the first question. Every change is stored as it is made.
class DQAutoselectTabController : public QObject
{
    Q_OBJECT

public:
    DQAutoselectTabController(const DQPreferencesServices &services, DQPreferencesWindow *window,
                              QObject *parent = nullptr);
    ~DQAutoselectTabController() override;

    QWidget *autoSelectTabView() const { return m_tabView; }
    QTabBar *autoselectCategoriesTabView() const { return m_listSwitch; }
    DQFilenamesDropView *autoselectItemsTable() const { return m_itemsTable; }
    QAbstractButton *addAutoselectItemButton() const { return m_addButton; }
    QAbstractButton *removeAutoselectItemButton() const { return m_removeButton; }
    QAbstractButton *restoreButton() const { return m_restoreButton; }
    QLabel *autoselectInformativeTextField() const { return m_informativeText; }
    DQAutoselectLists &autoselectList() const { return *m_autoselectList; }

    // 0 the always-select list, 1 the never-select list.
    int currentAutoselectListIndex() const;
    // The entries of the list shown, in their stored order.
    QList<DQAutoselectListItem> shownItems() const;

    void refreshAutoselectItemsFilter();
    void addAutoSelectItemAction();
    void addAutoselectItemsURLs(const QList<QUrl> &urls);
    void addAutoselectItem(const DQAutoselectListItem &item);
    void replaceItem(const DQAutoselectListItem &item);
    void removeAutoselectItem();
    void enabledChanged(int row, bool enabled);
    void resetAutoselectItemsToDefaults();

    void showAlertsWithConflictItems(std::shared_ptr<DQConflictAutoselectItemsContainer> container);

private:
    void buildTabView();
    void showAlertAlreadyInAnotherListItems(std::shared_ptr<DQConflictAutoselectItemsContainer> container);
    void showAlertSuperPathsInNeverSelectList(std::shared_ptr<DQConflictAutoselectItemsContainer> container);
    void showAlertSubPathsInPrefferedList(std::shared_ptr<DQConflictAutoselectItemsContainer> container);
    // Shows one clash question; after the answer the kind is emptied and the next kind is asked.
    void askAboutClashes(std::shared_ptr<DQConflictAutoselectItemsContainer> container,
                         DQConflictAutoselectItemsContainer::Clashes &(DQConflictAutoselectItemsContainer::*kind)(),
                         const QString &message, const QString &informativeText, const QString &defaultButton,
                         const QString &alternateButton, int actingReturnCode,
                         std::function<void(const DQConflictAutoselectItemsContainer::Clashes &)> act);
    void itemChanged(QTableWidgetItem *item);
    QString listName(bool otherList) const;
    void trackAutoselectEvent(const QString &label) const;

    DQPreferencesServices m_services;
    DQPreferencesWindow *m_window;
    std::unique_ptr<DQAutoselectLists> m_autoselectList;
    bool m_filling = false;

    QWidget *m_tabView = nullptr;
    QTabBar *m_listSwitch = nullptr;
    DQFilenamesDropView *m_itemsTable = nullptr;
    QAbstractButton *m_addButton = nullptr;
    QAbstractButton *m_removeButton = nullptr;
    QAbstractButton *m_restoreButton = nullptr;
    QLabel *m_informativeText = nullptr;
};
