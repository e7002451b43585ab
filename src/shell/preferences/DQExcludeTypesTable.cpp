/*
 * Turns drags over the table into row-by-row questions to two callbacks that the owner hands in. A
 * move asks the first callback and the drop asks the second, each with the row under the pointer.
 * Off the rows, without a callback or on a no, the event is ignored. What becomes of the files is
 * decided outside this table.
 */
#include "shell/preferences/DQExcludeTypesTable.h"

#include <QDropEvent>
#include <QHeaderView>

DQExcludeTypesTable::DQExcludeTypesTable(QWidget *parent) : QTableWidget(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void DQExcludeTypesTable::setDropHandlers(ValidateDrop validate, AcceptDrop accept)
{
    m_validate = std::move(validate);
    m_accept = std::move(accept);
}

int DQExcludeTypesTable::rowUnder(const QPoint &inViewport) const
{
    // rowAt looks only at the height, so without the viewport check a point beside the table would
    // still name a row. The space below the last row gives -1 as well.
    return viewport()->rect().contains(inViewport) ? rowAt(inViewport.y()) : -1;
}

void DQExcludeTypesTable::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering anywhere is fine; whether it may land is asked row by row as it moves.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DQExcludeTypesTable::dragMoveEvent(QDragMoveEvent *event)
{
    const int row = rowUnder(event->position().toPoint());
    if (row >= 0 && m_validate && m_validate(row, event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DQExcludeTypesTable::dropEvent(QDropEvent *event)
{
    const int row = rowUnder(event->position().toPoint());
    if (row >= 0 && m_accept && m_accept(row, event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
