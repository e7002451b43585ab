#pragma once

#include "engine/DQMemberFilter.h"

#include <QString>

#include <functional>
#include <memory>

class DQDuplicatesController;
class DQSelectingController;
class QWidget;

// One shown result set's browser, as the scan window holds it. The results browser lives in a layer
// above the scan window, so the window builds it through DQScanWindowServices::makeResults and
// speaks to it only through this face. Main thread only.
class DQResultsSet
{
public:
    virtual ~DQResultsSet() = default;

    // The results view, slid into the window's content container in place of the scan view.
    virtual QWidget *view() const = 0;
    // The title above the files: the names of the scanned folders.
    virtual void setFolderNames(const QString &names) = 0;
    // The search field's filter; an empty text lists every group.
    virtual void setSearchFilter(const DQMemberFilter &filter) = 0;
    // Whether any group is selected in the groups table.
    virtual bool hasSelectedGroups() const = 0;
    // Clears the files table's selection, then the groups table's.
    virtual void clearTableSelections() = 0;
    // The name of the selected category ("" for none), and a callback for each change of it.
    virtual QString selectedMetaGroupName() const = 0;
    virtual void setSelectedMetaGroupNameChanged(std::function<void(const QString &name)> callback) = 0;
    // Keyboard focus to the categories table.
    virtual void focusCategories() = 0;

    // The application menu's marking commands.
    virtual void autoselectAction() = 0;    // auto-select the selected category's groups
    virtual void autoselectAllAction() = 0; // auto-select every group, whatever the search
    virtual void deselectFromMenuAction() = 0;
    virtual void deselectAllAction() = 0;   // unmark every group, whatever the search
    virtual void keepOldestFilesAction() = 0;
    virtual void keepMostRecentFilesAction() = 0;
    // Asks for a folder and marks every copy inside it.
    virtual void openPathToCollectFiles() = 0;
};

// Builds the browser of a result store; every mark it makes goes through the selecting controller.
using DQResultsSetFactory = std::function<std::unique_ptr<DQResultsSet>(
    const std::shared_ptr<DQDuplicatesController> &store, const std::shared_ptr<DQSelectingController> &selecting)>;
