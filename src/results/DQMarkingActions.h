#pragma once

#include "engine/DQPathComponent.h"
#include "results/DQPathControlMouseActionDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DQFile;
class DQMenuTableView;
class DQResultsTargets;
class DQSelectingController;
class QWidget;

// Every marking gesture of the results browser, turned into a call on the selecting controller:
// the bulk commands over a category, the clicked or selected groups or the whole store (queued on
// the selecting controller's marking queue, never run on the main thread), the single-file toggle
// of the check box, Return and Ctrl-digit, the last-copy warning, and the path element (the folder,
// event, album or artist) that the folder-level commands act on.
//
// Main thread only; the selecting controller reports back on its queue, and the two delegate
// entry points below hop to the main thread themselves.
class DQMarkingActions : public QObject, public DQPathControlMouseActionDelegate
{
    Q_OBJECT

public:
    // `dialogParent` is the window the warning alert and the folder sheet belong to.
    DQMarkingActions(DQResultsTargets &targets, std::shared_ptr<DQSelectingController> selecting,
                     QWidget *dialogParent, QObject *parent = nullptr);
    ~DQMarkingActions() override;

    // Bulk marking.
    void autoselectAction();
    void autoselectAllAction();
    void autoselectFromMenuAction();
    void autoselectGroupFromMenuAction();
    void keepOldestFilesAction();
    void keepMostRecentFilesAction();
    void keepOldestFilesMetaGroupAction();
    void keepMostRecentFilesMetaGroupAction();
    void keepOldestFilesGroupAction();
    void keepMostRecentFilesGroupAction();
    void deselectFromMenuAction();
    void deselectAllAction();
    void deselectGroupFromMenuAction();
    // The folder-level selection control: 0 auto, 1 keep newest, 2 keep oldest, 3 keep any one.
    void manualSelectionAction(int segment);
    void autoselectFromListAction();
    void keepMostRecentFilesFromListAction();
    void keepOldestFromListAction();
    void keepOnlyOneCopy();
    void deselectGroupsFromListAction();

    // One file: the check box (sender: the row's check box, or none from the keyboard).
    void switchFileSelectionAction(QObject *sender);
    void selectAllButFileAction();
    // The copies inside the path element.
    void selectAllLikeRecordAction();
    void deselectLikePathComponentAction();
    // Asks for a folder (a sheet on the window) and marks the copies inside it.
    void openPathToCollectFiles();

    // The selecting controller's answers to a single mark (any thread).
    void selectingDidFailedForItem(const std::shared_ptr<DQFile> &item);
    void selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &item);

    // A path control element was clicked (DQPathControlMouseActionDelegate).
    void didPathComponentClicked(const DQPathComponent &component) override;
    // A right click on a row of one of the tables: keeps the path element up to date; false for a
    // grouping row of the files table (its own menu), true otherwise.
    bool tableView(DQMenuTableView *tableView, int didRightClickAtRowSuccessfully);

    const DQPathComponent &currentClickedPathComponent() const { return m_currentClickedPathComponent; }
    void setCurrentClickedPathComponent(const DQPathComponent &component) { m_currentClickedPathComponent = component; }
    bool deepestLevelCalled() const { return m_deepestLevelCalled; }

private:
    DQResultsTargets &m_targets;
    std::shared_ptr<DQSelectingController> m_selecting;
    QPointer<QWidget> m_dialogParent;
    DQPathComponent m_currentClickedPathComponent;
    bool m_deepestLevelCalled = false;
};
