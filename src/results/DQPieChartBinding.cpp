/*
 * Copies table rows into the diagram, carries the table's selection to it, and turns its clicks
 * into table selections. A click does not light its wedge directly: selectClicked changes the
 * table's selection, whose selectionChanged signal runs followSelection, which tells the chart.
 * The loop ends there, because setListSelection emits nothing. List positions and row numbers are
 * the same thing throughout, so the order given by categoriesOf must stay the model's order.
 */
#include "results/DQPieChartBinding.h"

#include "results/DQMetaGroupsModel.h"

#include <QItemSelectionModel>

#include <algorithm>

DQPieChartBinding *DQPieChartBinding::bind(DQPieChartView *chart, DQMetaGroupsModel *model,
                                           QItemSelectionModel *selection)
{
    return new DQPieChartBinding(chart, model, selection);
}

DQPieChartBinding::DQPieChartBinding(DQPieChartView *chart, DQMetaGroupsModel *model, QItemSelectionModel *selection)
    : QObject(chart), m_chart(chart), m_model(model), m_selection(selection)
{
    // Whatever the change, the whole list is read again, so one slot serves all five signals and
    // none of their arguments are needed.
    connect(model, &QAbstractItemModel::modelReset, this, &DQPieChartBinding::reloadCategories);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DQPieChartBinding::reloadCategories);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DQPieChartBinding::reloadCategories);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DQPieChartBinding::reloadCategories);
    connect(model, &QAbstractItemModel::dataChanged, this, &DQPieChartBinding::reloadCategories);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &DQPieChartBinding::followSelection);
    connect(chart, &DQPieChartView::metaGroupClicked, this, &DQPieChartBinding::selectClicked);
    reloadCategories();
}

QList<DQPieChartView::Category> DQPieChartBinding::categoriesOf(const DQMetaGroupsModel &model)
{
    QList<DQPieChartView::Category> categories;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        categories.append({index.data(DQMetaGroupsModel::GroupIDRole).toInt(), index.data(Qt::DisplayRole).toString(),
                           index.data(DQMetaGroupsModel::SizeRole).toULongLong(),
                           index.data(DQMetaGroupsModel::FilesCountRole).toULongLong(),
                           index.data(DQMetaGroupsModel::ColorRole).value<QColor>()});
    }
    return categories;
}

void DQPieChartBinding::reloadCategories()
{
    // Model and selection are held by QPointer because they may die before the chart; the chart is
    // this object's parent, so a plain pointer to it is enough.
    if (!m_model)
        return;
    m_chart->setMetaGroups(categoriesOf(*m_model));
    // A reset drops the selection without a signal; whatever the table restores comes after.
    followSelection();
}

void DQPieChartBinding::followSelection()
{
    if (!m_selection)
        return;
    const QModelIndexList rows = m_selection->selectedRows();
    // The topmost selected row wins, whatever order the rows come in: rows 4 and 2 give 2. With no
    // selection -1 goes through, which the chart takes as all files.
    int first = -1;
    for (const QModelIndex &index : rows)
        first = first < 0 ? index.row() : std::min(first, index.row());
    m_chart->setListSelection(first);
}

void DQPieChartBinding::selectClicked(int index)
{
    if (!m_model || !m_selection || index < 0 || index >= m_model->rowCount())
        return;
    const QModelIndex row = m_model->index(index, 0);
    // Selecting whole rows matters: selectedRows() in followSelection reports a row only when all
    // its columns are selected.
    m_selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
