#include "results/DQMarkingActions.h"

#include "engine/DQFile.h"
#include "results/DQMenuTableView.h"
#include "results/DQResultsTargets.h"
#include "selection/DQSelectingController.h"

#include <QWidget>

#include <utility>

// Placeholder bodies: the marking gestures are filled in next.

DQMarkingActions::DQMarkingActions(DQResultsTargets &targets, std::shared_ptr<DQSelectingController> selecting,
                                   QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_targets(targets), m_selecting(std::move(selecting)), m_dialogParent(dialogParent)
{
}

DQMarkingActions::~DQMarkingActions() = default;

void DQMarkingActions::autoselectAction() {}
void DQMarkingActions::autoselectAllAction() {}
void DQMarkingActions::autoselectFromMenuAction() {}
void DQMarkingActions::autoselectGroupFromMenuAction() {}
void DQMarkingActions::keepOldestFilesAction() {}
void DQMarkingActions::keepMostRecentFilesAction() {}
void DQMarkingActions::keepOldestFilesMetaGroupAction() {}
void DQMarkingActions::keepMostRecentFilesMetaGroupAction() {}
void DQMarkingActions::keepOldestFilesGroupAction() {}
void DQMarkingActions::keepMostRecentFilesGroupAction() {}
void DQMarkingActions::deselectFromMenuAction() {}
void DQMarkingActions::deselectAllAction() {}
void DQMarkingActions::deselectGroupFromMenuAction() {}
void DQMarkingActions::manualSelectionAction(int) {}
void DQMarkingActions::autoselectFromListAction() {}
void DQMarkingActions::keepMostRecentFilesFromListAction() {}
void DQMarkingActions::keepOldestFromListAction() {}
void DQMarkingActions::keepOnlyOneCopy() {}
void DQMarkingActions::deselectGroupsFromListAction() {}
void DQMarkingActions::switchFileSelectionAction(QObject *) {}
void DQMarkingActions::selectAllButFileAction() {}
void DQMarkingActions::selectAllLikeRecordAction() {}
void DQMarkingActions::deselectLikePathComponentAction() {}
void DQMarkingActions::openPathToCollectFiles() {}
void DQMarkingActions::selectingDidFailedForItem(const std::shared_ptr<DQFile> &) {}
void DQMarkingActions::selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &) {}
void DQMarkingActions::didPathComponentClicked(const DQPathComponent &) {}

bool DQMarkingActions::tableView(DQMenuTableView *, int)
{
    return true;
}
