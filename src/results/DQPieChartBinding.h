#pragma once

#include "results/DQPieChartView.h"

#include <QObject>
#include <QPointer>

class DQMetaGroupsModel;
class QItemSelectionModel;

// Keeps a category diagram in step with the categories table: the model's rows become the
// wedges whenever the model changes, the table's selection lights its wedge, and a click on the
// diagram selects that row in the table (the row whose selection then comes back to light it).
// The binding lives as long as the diagram, which owns it. Main thread only.
class DQPieChartBinding : public QObject
{
    Q_OBJECT

public:
    // Plugs the diagram into the table's model and selection.
    static DQPieChartBinding *bind(DQPieChartView *chart, DQMetaGroupsModel *model, QItemSelectionModel *selection);

    // The model's rows as the diagram takes them.
    static QList<DQPieChartView::Category> categoriesOf(const DQMetaGroupsModel &model);

private:
    DQPieChartBinding(DQPieChartView *chart, DQMetaGroupsModel *model, QItemSelectionModel *selection);

    void reloadCategories();
    void followSelection();
    void selectClicked(int index);

    DQPieChartView *m_chart;
    QPointer<DQMetaGroupsModel> m_model;
    QPointer<QItemSelectionModel> m_selection;
};
