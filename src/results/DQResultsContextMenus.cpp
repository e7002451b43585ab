#include "results/DQResultsContextMenus.h"

#include "results/DQMarkingActions.h"
#include "results/DQResultsTargets.h"
#include "selection/DQSelectingController.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <utility>

// Placeholder bodies: the menus are filled in next.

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
{
}

DQResultsContextMenus::~DQResultsContextMenus() = default;

void DQResultsContextMenus::validateMenu(QMenu *) {}

bool DQResultsContextMenus::validateMenuItem(QAction *)
{
    return false;
}

QMenu *DQResultsContextMenus::openWithMenuItemForFile(const QString &)
{
    return nullptr;
}

void DQResultsContextMenus::removeGroupAction() {}
void DQResultsContextMenus::addToIgnoreListAction() {}
void DQResultsContextMenus::revealInFinderAction(DQPathControl *) {}
void DQResultsContextMenus::revealInFinderFromMenuAction() {}
void DQResultsContextMenus::revealInFinder(const QString &) {}
void DQResultsContextMenus::revealIniPhotoFromMenuAction() {}
void DQResultsContextMenus::openMenuAction() {}
