#pragma once

#include "shell/preferences/DQPreferencesServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

class DQExcludeTypesTable;
class DQExtensionsTokenField;
class DQFilenamesDropView;
class DQPreferencesWindow;
class QAbstractButton;
class QMimeData;
class QTableWidgetItem;
class QWidget;

// The Exclude tab: the three kinds of exclusion on the left, the chosen kind's entries on the
// right (folders and files by path, extension groups as tokens), with add, remove and restore.
// The entries are those of the shared exclusion rules, read afresh whenever the list is shown;
// every edit goes into the rules and is saved at once, so a crash or a kill never loses it.
class DQExcludeTabController : public QObject
{
    Q_OBJECT

public:
    // Rows of the kind table, and the list each shows.
    static const QString PathsMode;  // "Paths"
    static const QString FilesMode;  // "Files"
    static const QString GroupsMode; // "ExtentionsGroups"
    static constexpr int kPathColumn = 1;

    DQExcludeTabController(const DQPreferencesServices &services, DQPreferencesWindow *window,
                           QObject *parent = nullptr);

    QWidget *excludeTabView() const { return m_tabView; }
    DQExcludeTypesTable *excludeTypesView() const { return m_typesTable; }
    DQFilenamesDropView *excludeItemsTable() const { return m_itemsTable; }
    QAbstractButton *addButton() const { return m_addButton; }
    QAbstractButton *removeButton() const { return m_removeButton; }
    QAbstractButton *restoreButton() const { return m_restoreButton; }
    // The rows of the kind table: {"Icon", "Name"}.
    QVariantList excludeCategories() const { return m_excludeCategories; }
    QString currentIgnoreMode() const { return m_currentIgnoreMode; }
    // The token field of an extension-group row (none for other rows).
    DQExtensionsTokenField *tokenFieldAt(int row) const;

    void refreshExcludeItemsFilter();
    void tableViewSelectionDidChange();

    void addExcludeItem();
    void removeExcludeItem();
    void resetExcludeItemsToDefaults();
    void resetExcludeItems();
    void openPanleAddScanExcludePath(bool folders);
    void addScanExcludeItems(const QList<QUrl> &urls);
    void createExtensionsGroupFromFiles(const QList<QUrl> &urls);
    void newExtentionAction();

    // A drop on row r of the kind table: may it land (and then the row is selected), and taking it.
    bool validateDrop(int row, const QMimeData *data);
    bool acceptDrop(int row, const QMimeData *data);
    // What was dropped on the entry table while this tab is shown.
    void itemsDroppedToTableView(const QList<QUrl> &urls);

private:
    void buildTabView();
    QVariantList currentList() const;
    void storeCurrentList(const QVariantList &list);
    void fillRow(int row, const QVariantMap &record);
    void entryEnabledChanged(QTableWidgetItem *item);
    void tokensEdited(DQExtensionsTokenField *field, const QStringList &tokens);
    int selectedTypeRow() const;
    static bool fitsRow(const QString &path, int row);
    static QList<QUrl> fittingUrls(const QMimeData *data, int row);

    DQPreferencesServices m_services;
    DQPreferencesWindow *m_window;
    QVariantList m_excludeCategories;
    QString m_currentIgnoreMode;
    bool m_filling = false;

    QWidget *m_tabView = nullptr;
    DQExcludeTypesTable *m_typesTable = nullptr;
    DQFilenamesDropView *m_itemsTable = nullptr;
    QAbstractButton *m_addButton = nullptr;
    QAbstractButton *m_removeButton = nullptr;
    QAbstractButton *m_restoreButton = nullptr;
};
