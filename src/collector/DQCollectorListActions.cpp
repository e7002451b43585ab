/*
 * Carries out what the user does with the two file tables, working through the collector's
 * overlay, models and services. Putting one file back has two halves: removeFileFromCollector()
 * notes the row and asks for the file to be unmarked, and marksChanged() later reads the list
 * again, moves the selection and closes the collector when the list is empty. The context menu
 * actions find their file by the table's clicked row, so that row has to be set before a menu
 * opens.
 */
#include "collector/DQCollectorListActions.h"

#include "collector/DQCleanupSummary.h"
#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorOverlay.h"
#include "collector/DQCollectorRemoval.h"
#include "collector/DQCollectorTexts.h"
#include "collector/DQCollectorViewController.h"
#include "collector/DQOutlineView.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQFile.h"
#include "platform/DQLocalizedStrings.h"
#include "scan-window/DQMainWindow.h"
#include "selection/DQSelectingController.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

DQCollectorListActions::DQCollectorListActions(DQCollectorViewController *collector)
    : QObject(collector), m_collector(collector)
{
    // The collector's overlay must exist by now, as its two tables become the menus' parents.
    buildMenus();
}

void DQCollectorListActions::buildMenus()
{
    // Both tables share this wiring: store the clicked row, validate the actions against it, then
    // show the menu. The order matters because validateMenuItem() reads the stored row.
    const auto popupFor = [this](DQOutlineView *table, QMenu *menu) {
        connect(table, &QWidget::customContextMenuRequested, this, [this, table, menu](const QPoint &position) {
            const QModelIndex index = table->indexAt(position);
            // A click below the last row stores -1, for which fileAt() gives null, so the keep and
            // reveal actions do nothing.
            table->setClickedRow(index.isValid() ? index.row() : -1);
            for (QAction *action : menu->actions()) {
                bool hidden = false;
                action->setEnabled(
                    validateMenuItem(action->objectName() == QStringLiteral("dontShowAdAgain"), &hidden));
                action->setVisible(!hidden);
            }
            table->drawContextMenuHighlightForRow(table->clickedRow());
            menu->popup(table->viewport()->mapToGlobal(position));
        });
        // popup() returns at once, so the highlight can only come off when the menu hides. The
        // clicked row is not reset here, because the chosen action still has to read it.
        connect(menu, &QMenu::aboutToHide, table, [table] { table->drawContextMenuHighlightForRow(-1); });
    };
    m_listMenu = new QMenu(m_collector->overlay()->filesToRemoveTable());
    m_listMenu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_KeepFile")), this,
                          [this] { keepFile(); });
    m_listMenu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_ShowInFileManager")), this,
                          [this] { revealInFinder(); });
    popupFor(m_collector->overlay()->filesToRemoveTable(), m_listMenu);
    m_failedMenu = new QMenu(m_collector->overlay()->failedFilesTable());
    m_failedMenu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("MenuItemTitle_ShowInFileManager")),
                            this, [this] { revealInFinderFailed(); });
    popupFor(m_collector->overlay()->failedFilesTable(), m_failedMenu);
}

void DQCollectorListActions::removeFileFromCollector(int row)
{
    DQCollectorTexts::track("Deletion Summary", "Remove File from List");
    const std::shared_ptr<DQFile> file = m_collector->listModel()->fileAt(row);
    if (!file || !m_collector->selectingController())
        return;
    const QModelIndex current = m_collector->overlay()->filesToRemoveTable()->currentIndex();
    const bool selected =
        m_collector->overlay()->filesToRemoveTable()->selectionModel()->isRowSelected(row, QModelIndex());
    // Stored before the unmarking is asked for, since marksChanged() picks it up. A row counts as
    // selected if it is either in the selection or the current one.
    m_pendingPutBack = PendingPutBack{row, selected || (current.isValid() && current.row() == row), file};
    // The mark changes on the marking queue; the list follows when the totals hear of it.
    m_collector->selectingController()->deselectItem(file);
}

void DQCollectorListActions::marksChanged()
{
    // The list stays as it is while the collector is closed, a removal runs, or the summary or the
    // failed list is on show.
    if (!m_collector->collectorExpanded() || m_collector->removal()->shredInProgress() ||
        m_collector->summary()->panelShown() || !m_collector->overlay()->errorsList()->isHidden())
        return;
    DQOutlineView *table = m_collector->overlay()->filesToRemoveTable();
    // Kept as a file and not as a row: the model reset below drops the view's current index, and
    // the file may come back at another row. With no current index the row is -1 and the file
    // null.
    const std::shared_ptr<DQFile> selectedBefore = m_collector->listModel()->fileAt(table->currentIndex().row());
    m_collector->listModel()->rearrangeObjects();
    // Taken out as it is read, so one put-back steers the selection once and not again at the next
    // change of marks.
    const std::optional<PendingPutBack> pending = std::exchange(m_pendingPutBack, std::nullopt);
    if (m_collector->count() == 0 || m_collector->listModel()->rowCount() == 0) {
        // Nothing left to show: the overlay closes instead of showing an empty list.
        if (!m_collector->animationInProgress())
            m_collector->showHideCollector(nullptr);
        return;
    }
    m_collector->countDuplicates();
    // Gives -1 if nothing was current or the file has left the list. With rows A, B, C and the
    // selected B put back from row 1, C is now at row 1 and gets selected. If C is put back from
    // row 2 instead, only 2 rows are left, 2 < 2 fails and nothing is selected.
    int row = m_collector->listModel()->rowOf(selectedBefore);
    // The file that moves up into the put-back file's place takes over its selection.
    if (pending && pending->wasSelected && m_collector->listModel()->rowOf(pending->file) == -1)
        row = pending->row < m_collector->listModel()->rowCount() ? pending->row : -1;
    if (row >= 0) {
        // Both are set because both are read later: the current index by this method, the selected
        // row by removeFileFromCollector().
        table->setCurrentIndex(m_collector->listModel()->index(row, DQCollectorListModel::NameColumn));
        table->selectionModel()->select(m_collector->listModel()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

std::shared_ptr<DQFile> DQCollectorListActions::clickedFile(bool failedList) const
{
    DQOutlineView *table =
        failedList ? m_collector->overlay()->failedFilesTable() : m_collector->overlay()->filesToRemoveTable();
    DQCollectorListModel *model = failedList ? m_collector->failedModel() : m_collector->listModel();
    return model->fileAt(table->clickedRow());
}

void DQCollectorListActions::keepFile()
{
    const int row = m_collector->overlay()->filesToRemoveTable()->clickedRow();
    // Checked here as well, because removeFileFromCollector() records its tracking event before it
    // looks up the file.
    if (m_collector->listModel()->fileAt(row))
        removeFileFromCollector(row);
}

void DQCollectorListActions::revealInFinder()
{
    if (const std::shared_ptr<DQFile> file = clickedFile(false); file && m_collector->services().revealInFileManager)
        m_collector->services().revealInFileManager(file->path());
}

void DQCollectorListActions::revealInFinderFailed()
{
    if (const std::shared_ptr<DQFile> file = clickedFile(true); file && m_collector->services().revealInFileManager)
        m_collector->services().revealInFileManager(file->path());
}

void DQCollectorListActions::revealInFinderAction(int row)
{
    // Works on the row it is given and leaves the table's clicked row out of it, unlike the two
    // menu versions. An unset reveal service makes it do nothing.
    if (const std::shared_ptr<DQFile> file = m_collector->listModel()->fileAt(row);
        file && m_collector->services().revealInFileManager)
        m_collector->services().revealInFileManager(file->path());
}

bool DQCollectorListActions::validateMenuItem(bool isDontShowAdAgain, bool *hidden) const
{
    if (isDontShowAdAgain) {
        if (hidden)
            *hidden = m_collector->removal()->iPhotoWasLaunched();
        return !m_collector->removal()->iPhotoWasLaunched();
    }
    if (hidden)
        *hidden = false;
    const auto valid = [](const DQOutlineView *table, const DQCollectorListModel *model) {
        return table->clickedRow() >= 0 && table->clickedRow() < model->rowCount();
    };
    // A clicked row counts when it lies from 0 to rowCount() - 1, and one such row in either table
    // is enough. The test runs at each opening because a stored row can fall past the end once the
    // list shrinks.
    return valid(m_collector->overlay()->filesToRemoveTable(), m_collector->listModel()) ||
           valid(m_collector->overlay()->failedFilesTable(), m_collector->failedModel());
}

void DQCollectorListActions::putBack()
{
    // One question at a time. The alert deletes itself on closing, which sets this QPointer back
    // to null and lets the question be asked again.
    if (m_putBackAlert)
        return;
    QWidget *parent =
        m_collector->window() ? static_cast<QWidget *>(m_collector->window()) : m_collector->overlay()->hostView();
    auto *alert = new QMessageBox(parent);
    alert->setObjectName(QStringLiteral("putBackAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setText(
        DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_DeselectAllDuplicatesQuestion")));
    QPushButton *deselect =
        alert->addButton(DQCollectorTexts::buttonText("ButtonTitle_DeselectAll"), QMessageBox::AcceptRole);
    alert->addButton(DQCollectorTexts::buttonText("ButtonTitle_Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(deselect);
    m_putBackAlert = alert;
    connect(alert, &QMessageBox::finished, this, [this, alert, deselect] {
        // Closing the alert in some other way than the deselect button, by Cancel or Escape,
        // changes no marks and is tracked as closed.
        if (alert->clickedButton() != deselect) {
            DQCollectorTexts::track("Deletion Summary", "Put All Back", QStringLiteral("Closed"));
            return;
        }
        if (const std::shared_ptr<DQDuplicatesController> store = m_collector->duplicatesController();
            store && m_collector->selectingController())
            m_collector->selectingController()->deselectGroupsInArray(store->allDuplicatesGroups());
        // From the menu the collector may be closed; putting back never opens it.
        if (m_collector->collectorExpanded())
            m_collector->showHideCollector(nullptr);
        DQCollectorTexts::track("Deletion Summary", "Put All Back", QStringLiteral("Put Back"));
    });
    // open() returns without waiting, so the answer is handled in the finished handler connected
    // above.
    alert->open();
}
