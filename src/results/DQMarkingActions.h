#pragma once

#include "engine/DQPathComponent.h"
#include "results/DQPathControlMouseActionDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class DQFile;
class DQGroup;
class DQMenuTableView;
class DQResultsTargets;
class DQSelectingController;
class DQUserDefaults;
class QMessageBox;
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
    // Set to YES by the last-copy warning's suppression box; absent means NO.
    static const QString dontWarnAllFilesSelectionKey; // "DontWarnAllFilesSelection"
    // YES leaves out the flight of a marked file to the collector; absent means NO.
    static const QString removeHardAnimationsKey; // "RemoveHardAnimations"

    // `dialogParent` is the window the warning alert and the folder sheet belong to.
    DQMarkingActions(DQResultsTargets &targets, std::shared_ptr<DQSelectingController> selecting, QWidget *dialogParent,
                     QObject *parent = nullptr);
    ~DQMarkingActions() override;

    // The settings holding "DontWarnAllFilesSelection" and "RemoveHardAnimations"; the program's
    // own store unless set (tests give a private one). Not owned.
    void setUserDefaults(DQUserDefaults *defaults) { m_defaults = defaults; }
    // Where a marked file flies to, in the dialog parent's window coordinates (the collector's
    // frame). Without one the flight is left out.
    void setCollectorFrameProvider(std::function<QRectF()> provider) { m_collectorFrame = std::move(provider); }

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

    // One file: the check box (sender: the row's check box, or none from the keyboard). Alt held
    // keeps only this copy; otherwise the mark is toggled, which is refused while a marking run is
    // queued (the mark shown is about to change). Files that may not go are left alone.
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
    using Groups = QList<std::shared_ptr<DQGroup>>;
    using BulkOperation = void (DQSelectingController::*)(const Groups &);

    // Hands a non-empty target array to the selecting controller, which queues the run.
    void dispatch(const Groups &groups, BulkOperation operation);
    void trackEvent(const QString &action, const QString &label);
    // The auto-select event, labelled by the selected category.
    void trackAutoselectEvent();
    Groups clickedCategoryGroups() const;
    // The file a check box click or a key acts on.
    std::shared_ptr<DQFile> fileToSwitch(QObject *sender) const;
    DQUserDefaults &defaults() const;
    // On the main thread, for a mark the selecting controller refused.
    void warnAboutLastCopy(const std::shared_ptr<DQFile> &item);
    void forceSelect(const std::shared_ptr<DQFile> &item);
    // On the main thread, for a mark the selecting controller made.
    void flyItemToCollector(const std::shared_ptr<DQFile> &item);

    DQResultsTargets &m_targets;
    std::shared_ptr<DQSelectingController> m_selecting;
    QPointer<QWidget> m_dialogParent;
    DQUserDefaults *m_defaults = nullptr;
    std::function<QRectF()> m_collectorFrame;
    // One last-copy question at a time: refusals arriving while it is up are not asked again.
    QPointer<QMessageBox> m_lastCopyAlert;
    DQPathComponent m_currentClickedPathComponent;
    bool m_deepestLevelCalled = false;
};
